// Writes a syntax tree back as canonical Jet SQL: keywords in upper case,
// names in brackets only where they need them ([eabl 2023], [Order]),
// strings in single quotes with inner ones doubled ('O''Brien'), one blank
// around binary operators, the author's parentheses kept and more added only
// where the tree's grouping needs them. Printing what this printer wrote and
// the parser read gives the same text again.
#pragma once

#include "jetsql/SqlTree.h"

#include <string>
#include <string_view>

namespace pellmor::jetsql {

std::string printSql(const ParsedStatement& statement);
std::string printSql(const Query& query);
std::string printSql(const Expr& expr);

// ANLAGE stays ANLAGE; eabl 2023 becomes [eabl 2023], Order becomes [Order].
std::string sqlName(std::string_view name);

} // namespace pellmor::jetsql
