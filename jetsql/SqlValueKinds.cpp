// What an expression yields, for the operators where Jet converts between
// text and numbers: & writes a number as Jet's text, and + joins two texts
// but adds a number to a text that reads as one. Literals, Jet's functions
// and the operators tell their kind; a column tells it by the type its table
// declares, as the target finds it. What cannot be told is Unknown, and the
// engine then decides by the value's own type at run time.
#include "jetsql/SqlToken.h"
#include "jetsql/SqlTranslateCore.h"

#include <algorithm>
#include <string_view>

namespace pellmor::jetsql {

namespace {

bool named(const FunctionCall& call, std::initializer_list<std::string_view> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view name) { return equalsIgnoringCase(call.name, name); });
}

// One kind for values that may come from either of two expressions; a NULL
// takes the other's kind.
ValueKind either(ValueKind a, ValueKind b)
{
    if (a == ValueKind::Null)
        return b;
    if (b == ValueKind::Null || a == b)
        return a;
    return ValueKind::Unknown;
}

ValueKind ofLiteral(const Literal& literal)
{
    switch (literal.kind) {
    case LiteralKind::Number:
    case LiteralKind::True:
    case LiteralKind::False: return ValueKind::Number;
    case LiteralKind::SingleQuoted:
    case LiteralKind::DoubleQuoted: return ValueKind::Text;
    case LiteralKind::Date: return ValueKind::Date;
    case LiteralKind::Null: return ValueKind::Null;
    }
    return ValueKind::Unknown;
}

ValueKind ofCast(const Cast& cast)
{
    switch (castKind(cast.type)) {
    case CastKind::Text: return ValueKind::Text;
    case CastKind::Integer:
    case CastKind::Real:
    case CastKind::Decimal: return ValueKind::Number;
    case CastKind::Other: break;
    }
    return ValueKind::Unknown;
}

} // namespace

ValueKind SqlTranslator::declaredKind(const std::string& table, const std::string& column)
{
    const auto key = std::make_pair(table, column);
    auto known = columnKinds_.find(key);
    if (known == columnKinds_.end())
        known = columnKinds_.emplace(key, target_.declaredKind(table, column)).first;
    return known->second;
}

ValueKind SqlTranslator::kindOf(const Expr& e)
{
    if (const auto* literal = std::get_if<Literal>(&e.node))
        return ofLiteral(*literal);
    if (const auto* paren = std::get_if<Paren>(&e.node))
        return kindOf(*paren->inner);
    if (const auto* cast = std::get_if<Cast>(&e.node))
        return ofCast(*cast);
    if (const auto* column = std::get_if<ColumnRef>(&e.node)) {
        ValueKind found = ValueKind::Null;
        for (const std::string& table : tablesOf(*column)) {
            if (table.empty())
                return ValueKind::Unknown;
            // The column is in one of the tables; they must agree to tell.
            const ValueKind declared = declaredKind(table, column->column);
            if (declared != ValueKind::Unknown)
                found = either(found, declared);
        }
        return found == ValueKind::Null ? ValueKind::Unknown : found;
    }
    if (const auto* call = std::get_if<FunctionCall>(&e.node)) {
        if (named(*call, {"Format", "Left", "Mid", "Right", "Trim", "LTrim", "RTrim", "UCase", "LCase", "Replace",
                          "Space", "String", "StrReverse", "CStr", "Str"}))
            return ValueKind::Text;
        if (named(*call, {"Len", "InStr", "Val", "CLng", "CInt", "CDbl", "Int", "Fix", "Round", "Abs", "Sgn", "Sqr",
                          "IsNumeric", "IsNull", "IsDate", "Year", "Month", "Day", "Hour", "Minute", "Second",
                          "Weekday", "DatePart", "DateDiff", "Count", "Sum", "Avg", "StDev", "StDevP", "Var",
                          "VarP"}))
            return ValueKind::Number;
        if (named(*call, {"DateAdd", "DateSerial", "DateValue", "CDate", "Date", "Now"}))
            return ValueKind::Date;
        // These give one of their arguments back.
        if (named(*call, {"Nz", "Min", "Max", "First", "Last"}) && !call->args.empty())
            return call->args.size() == 2 ? either(kindOf(*call->args[0]), kindOf(*call->args[1]))
                                          : kindOf(*call->args[0]);
        if (named(*call, {"IIf"}) && call->args.size() == 3)
            return either(kindOf(*call->args[1]), kindOf(*call->args[2]));
        return ValueKind::Unknown;
    }
    if (const auto* binary = std::get_if<Binary>(&e.node)) {
        if (binary->op == BinaryOp::Ampersand || binary->op == BinaryOp::Concat)
            return ValueKind::Text;
        if (binary->op == BinaryOp::Add) {
            const ValueKind left = kindOf(*binary->left), right = kindOf(*binary->right);
            if (left == ValueKind::Text && right == ValueKind::Text)
                return ValueKind::Text;
            // A number with a text adds, or fails the statement.
            if ((left == ValueKind::Number && (right == ValueKind::Number || right == ValueKind::Text))
                || (right == ValueKind::Number && left == ValueKind::Text))
                return ValueKind::Number;
            return ValueKind::Unknown;
        }
        if (binary->op == BinaryOp::Subtract) {
            const ValueKind left = kindOf(*binary->left), right = kindOf(*binary->right);
            return left == ValueKind::Number && right == ValueKind::Number ? ValueKind::Number : ValueKind::Unknown;
        }
        // The other arithmetic gives numbers, a comparison or a logical
        // operator Jet's truth values -1 and 0.
        return ValueKind::Number;
    }
    if (std::holds_alternative<Unary>(e.node))
        return ValueKind::Number;
    if (const auto* choice = std::get_if<CaseExpr>(&e.node)) {
        ValueKind kind = choice->elseValue ? kindOf(*choice->elseValue) : ValueKind::Null;
        for (const WhenThen& branch : choice->branches)
            kind = either(kind, kindOf(*branch.then));
        return kind == ValueKind::Null ? ValueKind::Unknown : kind;
    }
    if (std::holds_alternative<Between>(e.node) || std::holds_alternative<InList>(e.node)
        || std::holds_alternative<IsNull>(e.node) || std::holds_alternative<Exists>(e.node))
        return ValueKind::Number;
    return ValueKind::Unknown;
}

} // namespace pellmor::jetsql
