// The syntax tree of one Jet SQL statement. Every node owns its children
// (std::unique_ptr) and keeps the line and column where it starts, so that a
// translator that walks the tree can still point at the text.
//
// Names are held without brackets ([eabl 2023] is "eabl 2023"); strings are
// held decoded ('O''Brien' is O'Brien); numbers and dates as written.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pellmor::jetsql {

struct Position {
    int line = 1;
    int column = 1;
};

struct Expr;
struct Query;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::unique_ptr<Query>;

// ---- expressions

enum class LiteralKind { Number, SingleQuoted, DoubleQuoted, Date, True, False, Null };

struct Literal {
    LiteralKind kind;
    std::string value;
};

struct ColumnRef {
    std::string table; // empty when not qualified
    std::string column;
};

struct FunctionCall {
    std::string name; // as written: Count, Nz, Left
    bool distinct = false;
    bool star = false; // Count(*)
    std::vector<ExprPtr> args;
};

enum class UnaryOp { Minus, Plus, Not };

struct Unary {
    UnaryOp op;
    ExprPtr operand;
};

enum class BinaryOp {
    Power,      // ^
    Multiply,   // *
    Divide,     // /
    IntDivide,  // \   (integer division)
    Mod,        // Mod
    Add,        // +
    Subtract,   // -
    Ampersand,  // &   (concatenation, Null taken as empty)
    Concat,     // ||
    Equal,      // =
    NotEqual,   // <> (also written !=)
    Less,       // <
    LessEqual,  // <=
    Greater,    // >
    GreaterEqual, // >=
    Like,
    NotLike,
    And,
    Or,
};

struct Binary {
    BinaryOp op;
    ExprPtr left;
    ExprPtr right;
};

struct Between {
    ExprPtr value;
    ExprPtr low;
    ExprPtr high;
    bool negated = false;
};

// x IN (1, 2) holds items; x IN (SELECT …) holds subquery.
struct InList {
    ExprPtr value;
    std::vector<ExprPtr> items;
    QueryPtr subquery;
    bool negated = false;
};

struct IsNull {
    ExprPtr value;
    bool negated = false;
};

struct WhenThen {
    ExprPtr when;
    ExprPtr then;
};

// CASE x WHEN … (simple, operand set) or CASE WHEN … (searched).
struct CaseExpr {
    ExprPtr operand;
    std::vector<WhenThen> branches;
    ExprPtr elseValue;
};

struct Cast {
    ExprPtr value;
    std::string type; // as written, arguments tidied: "varchar(20)", "decimal(10, 2)"
};

struct Exists {
    QueryPtr query;
};

struct Subquery {
    QueryPtr query;
};

// Parentheses as the author wrote them; Access writes many.
struct Paren {
    ExprPtr inner;
};

struct Expr {
    using Node = std::variant<Literal, ColumnRef, FunctionCall, Unary, Binary, Between, InList, IsNull, CaseExpr,
                              Cast, Exists, Subquery, Paren>;
    Node node;
    Position at;
};

template <typename T> ExprPtr makeExpr(T node, Position at = {})
{
    return std::make_unique<Expr>(Expr{Expr::Node(std::move(node)), at});
}

// How tightly an expression binds, the larger the tighter: OR 1, AND 2, NOT 3,
// comparisons 4, & and || 5, + - 6, Mod 7, \ 8, * / 9, unary - + 10, ^ 11,
// everything else 12.
int precedence(const Expr& expr);
int precedence(BinaryOp op);
// The expression inside any parentheses the author put around it.
const Expr& withoutParentheses(const Expr& expr);
// = <> < <= > >= LIKE NOT LIKE
bool isComparison(BinaryOp op);

// How the printer and the translator write an operator and a join: "<>",
// "NOT LIKE", "MOD", "LEFT JOIN". Operators SQLite lacks (\ ^ & Mod) the
// translator writes otherwise before it gets here.
std::string_view operatorText(BinaryOp op);

// ---- tables

struct TableRef;
using TableRefPtr = std::unique_ptr<TableRef>;

struct NamedTable {
    std::string name;
    std::string alias; // empty when none
};

struct DerivedTable {
    QueryPtr query;
    std::string alias;
};

enum class JoinKind { Inner, Left, Right, Full, Cross };

// "LEFT JOIN", as the printer and the translator write it.
std::string_view joinText(JoinKind kind);

struct Join {
    JoinKind kind;
    TableRefPtr left;
    TableRefPtr right;
    ExprPtr on; // null for CROSS JOIN
};

// FROM ((a LEFT JOIN b ON …) LEFT JOIN c ON …): Access nests every join so.
struct ParenTable {
    TableRefPtr inner;
};

struct TableRef {
    using Node = std::variant<NamedTable, DerivedTable, Join, ParenTable>;
    Node node;
    Position at;
};

// ---- queries

enum class SetQuantifier { None, Distinct, DistinctRow };

struct Top {
    std::string count; // as written: 5, 2.5
    bool percent = false;
};

// expr [AS alias], *, or t.*
struct SelectItem {
    ExprPtr expr;        // null for * and t.*
    std::string alias;   // empty when none
    std::string starTable; // t of t.*
    Position at;
};

enum class SortOrder { None, Asc, Desc }; // None: not written, the engine sorts ascending

struct OrderItem {
    ExprPtr expr;
    SortOrder order = SortOrder::None;
};

struct Select {
    SetQuantifier quantifier = SetQuantifier::None;
    std::optional<Top> top;
    std::vector<SelectItem> items;
    std::vector<TableRefPtr> from; // comma-separated; empty without FROM
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    Position at;
};

// One SELECT, or several joined by UNION [ALL]; the ORDER BY sorts the whole.
struct Query {
    Select first;
    std::vector<std::pair<bool, Select>> unions; // bool: UNION ALL
    std::vector<OrderItem> orderBy;
    Position at;
};

// ---- statements

// TRANSFORM value [AS alias] select PIVOT pivot [IN (values)]
struct Crosstab {
    ExprPtr value;
    std::string valueAlias;
    Query select;
    ExprPtr pivot;
    std::vector<ExprPtr> pivotValues; // empty without IN
    Position at;
};

// DROP TABLE TMP1, CREATE TABLE TMP1 (ANLAGE varchar(20)): carried as written
// (without the final ";"), for the translator to pass on or rewrite.
struct Passthrough {
    std::string text;
    Position at;
};

struct ParsedStatement {
    std::variant<Query, Crosstab, Passthrough> body;
};

} // namespace pellmor::jetsql
