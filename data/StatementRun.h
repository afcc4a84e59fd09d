// Every command text, the program's own and the auditors', is Jet SQL. It
// reaches the engine through here: read into a tree, given to the engine in
// the engine's own SQL, a crosstab in its two steps (the pivot values, then
// one column per value). A text the reader cannot read is refused before
// anything runs; nothing is ever sent half-translated.
#pragma once

#include "engines/DbError.h"
#include "engines/Snapshot.h"

#include <functional>
#include <memory>
#include <string>

namespace pellmor::data {

class Engine;

// A command text the reader refused, with where it stopped.
class QueryTextError : public DbError {
public:
    QueryTextError(int line, int column, const std::string& reason, std::string text);
    int line() const noexcept { return line_; }
    int column() const noexcept { return column_; }
    const std::string& reason() const noexcept { return reason_; }

private:
    int line_;
    int column_;
    std::string reason_;
};

// Runs one Jet statement as Engine::run does (whole result, at most rowLimit
// rows kept, null for a statement without a row set). onSend, when given,
// sees each statement in the engine's SQL before it runs. Throws
// QueryTextError for an unreadable text, DbError for what the engine refuses.
std::unique_ptr<Snapshot> runJetStatement(Engine& engine, const std::string& text, int rowLimit = -1,
                                         const std::function<void(const std::string&)>& onSend = {});

} // namespace pellmor::data
