// The printer behind printSql, one member per kind of node: expressions in
// SqlPrintExpression.cpp, tables, queries and statements in SqlPrinter.cpp.
// Internal to jetsql/.
#pragma once

#include "jetsql/SqlTree.h"

#include <string>
#include <vector>

namespace pellmor::jetsql {

class SqlPrinterCore {
public:
    std::string out;

    // Prints e, in parentheses when it binds looser than minimum (see precedence()).
    void expr(const Expr& e, int minimum = 0);
    void query(const Query& q);
    void table(const TableRef& t);

    void print(const Literal& l);
    void print(const ColumnRef& c);
    void print(const FunctionCall& f);
    void print(const Unary& u);
    void print(const Binary& b);
    void print(const Between& b);
    void print(const InList& in);
    void print(const IsNull& n);
    void print(const CaseExpr& c);
    void print(const Cast& c);
    void print(const Exists& e);
    void print(const Subquery& s);
    void print(const Paren& p);

    void print(const NamedTable& t);
    void print(const DerivedTable& t);
    void print(const Join& j);
    void print(const ParenTable& p);

    void print(const Query& q);
    void print(const Crosstab& c);
    void print(const Passthrough& p);

private:
    void list(const std::vector<ExprPtr>& items);
    void alias(const std::string& name);
    void select(const Select& s);
};

} // namespace pellmor::jetsql
