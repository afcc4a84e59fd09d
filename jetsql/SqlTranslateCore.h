// The translator behind translateFor, one member per kind of node:
// expressions in SqlTranslateExpression.cpp, tables and queries in
// SqlTranslateQuery.cpp, Jet's TOP in SqlTranslateTop.cpp, date
// literals and the kinds of CAST types in SqlTranslateText.cpp, code columns
// declared as numbers in SqlTranslateCodes.cpp, what an expression yields for
// Jet's conversions between text and numbers in SqlValueKinds.cpp, text told
// apart without regard to case in SqlTranslateCase.cpp; what each
// engine writes its own way comes from the target. Internal to jetsql/.
#pragma once

#include "jetsql/SqlTarget.h"
#include "jetsql/SqlText.h"
#include "jetsql/SqlTree.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellmor::jetsql {

class SqlTranslator {
public:
    explicit SqlTranslator(const SqlTarget& target) : target_(target) {}
    const SqlTarget& target() const { return target_; }

    std::string expr(const Expr& e);
    // e as an operand of an operator: in parentheses unless it is a primary,
    // since SQLite ranks ||, NOT and the comparisons unlike Jet.
    std::string operand(const Expr& e);
    // e where a truth value is asked for (WHERE, ON, HAVING, WHEN, the sides
    // of AND and OR, NOT): Jet takes any number there, 0 as false.
    std::string condition(const Expr& e);
    // e where a value is asked for (a result column, an argument, a side of
    // arithmetic): a truth value there is Jet's number, True being -1.
    std::string value(const Expr& e);
    std::string query(const Query& q);
    std::string table(const TableRef& t);
    // `apart`: the select tells rows apart by their values beyond DISTINCT,
    // as the parts of a UNION do.
    std::string select(const Select& s, bool apart = false);
    // FROM … WHERE … GROUP BY … HAVING … of s.
    std::string tail(const Select& s);
    // `byResultColumns`: the keys name the result's columns (after a UNION),
    // which carry their collation already.
    std::string orderBy(const std::vector<OrderItem>& items, bool byResultColumns = false);
    // e as a key of ORDER BY: text without regard to case.
    std::string sortKey(const Expr& e);
    // A result column with the name it shows; text that a group or `apart`
    // tells apart goes under the collation that ignores case.
    std::string resultColumn(const SelectItem& item, bool apart);
    // The value of a result column as resultColumn gives it; plain receives
    // it without the collation.
    std::string resultValue(const Expr& e, bool apart, std::string& plain);
    // Whether what is translated next may name the grouped expressions of
    // the innermost select (its result columns, HAVING, ORDER BY), not its
    // FROM and WHERE.
    void grouping(bool on);

    std::string emit(const Literal& l);
    std::string emit(const ColumnRef& c);
    std::string emit(const FunctionCall& f);
    std::string emit(const Unary& u);
    std::string emit(const Binary& b);
    std::string emit(const Between& b);
    std::string emit(const InList& in);
    std::string emit(const IsNull& n);
    std::string emit(const CaseExpr& c);
    std::string emit(const Cast& c);
    std::string emit(const Exists& e);
    std::string emit(const Subquery& s);
    std::string emit(const Paren& p);

    std::string emit(const NamedTable& t);
    std::string emit(const DerivedTable& t);
    std::string emit(const Join& j);
    std::string emit(const ParenTable& p);

    // While it lives, the columns that expressions name are looked for in
    // the tables of s's FROM first; a query inside s opens its own.
    class Scope {
    public:
        Scope(SqlTranslator& translator, const Select& s);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SqlTranslator& translator_;
        bool opened_ = false;
    };

    // The sides of a comparison of a and b as translated, rewritten where a
    // code column its table declares as a number meets text.
    void compareCodes(const Expr& a, const Expr& b, std::string& left, std::string& right);

    // The name of a result column: labelled as written for the statement's
    // own result, the engine's name inside a derived table or subquery,
    // where the outer query refers to it by name.
    std::string resultName(std::string_view written) const;

    // Whether e yields a number, text or a date, as far as its literals, its
    // functions and the declared types of its columns tell.
    ValueKind kindOf(const Expr& e);

private:
    // e translated, the grouped expressions in it under their collation but
    // e itself as it is.
    std::string translated(const Expr& e);
    // Whether Jet would compare e's values without regard to case: text
    // other than the program's code columns, and on a target that allows
    // it, a value whose kind cannot be told.
    bool ignoresCase(const Expr& e);
    // The translation of e under the collation that ignores case.
    std::string caseless(const Expr& e, const std::string& text) const;
    // The translation of e, a grouped text, as an argument of a function or
    // of LIKE.
    std::string argument(const Expr& e, const std::string& text);
    // What a grouped expression is known by: a column by its name alone.
    std::string groupKeyOf(const Expr& e, const std::string& text) const;
    bool isGroupKey(const Expr& e, const std::string& text) const;
    // Notes the grouped expressions of s that ignore case.
    void openGroups(const Select& s);

    // A query inside another (derived table, subquery, EXISTS, IN).
    std::string nestedQuery(const Query& q);

    // Whether e is a column that its table declares as a number.
    bool isNumberColumn(const Expr& e);
    // The tables that may hold the column: the one its qualifier names, else
    // every table of the innermost FROM; "" for a derived table.
    std::vector<std::string> tablesOf(const ColumnRef& column) const;
    // e & text or e + text: e as Jet's text, unless it is text already.
    std::string textOf(const Expr& e, const std::string& translated);

    struct TableScope {
        const Select* select;
        // Each table as the query names it (its alias, else its name) and the
        // table itself; empty for a derived table.
        std::vector<std::pair<std::string, std::string>> tables;
        // The grouped expressions under the collation (groupKeyOf), and
        // whether they are named under it now.
        std::vector<std::string> groupKeys;
        bool grouping = false;
    };

    const SqlTarget& target_;
    int nested_ = 0;
    std::vector<TableScope> scopes_;
    // What the target said of (table, column), asked once per translation.
    std::map<std::pair<std::string, std::string>, ValueKind> columnKinds_;
    ValueKind declaredKind(const std::string& table, const std::string& column);
    std::string list(const std::vector<ExprPtr>& items);
    // A query whose first SELECT carries TOP.
    std::string topQuery(const Query& q);
};

// Whether e gives a truth value by itself: a comparison, a test, a logical
// operator. Anything else in a condition is a number that is true unless 0.
bool isTruthValue(const Expr& e);

// Whether s removes rows that repeat: DISTINCT, or DISTINCTROW over a join.
bool removesDuplicates(const Select& s);

} // namespace pellmor::jetsql
