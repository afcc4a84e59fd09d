// Binding strength of expressions, shared by the parser's levels and the
// printer's parentheses.
#include "jetsql/SqlTree.h"

namespace pellmor::jetsql {

// Binding strength of each binary operator, larger binding tighter. The parser and the printer
// both compare these numbers, so changing one moves both how text is grouped and where parentheses
// get written. With unary minus at 10 below ^ at 11, -2^2 groups as -(2^2).
int precedence(BinaryOp op)
{
    switch (op) {
    case BinaryOp::Power:
        return 11;
    case BinaryOp::Multiply:
    case BinaryOp::Divide:
        return 9;
    case BinaryOp::IntDivide:
        return 8;
    case BinaryOp::Mod:
        return 7;
    case BinaryOp::Add:
    case BinaryOp::Subtract:
        return 6;
    case BinaryOp::Ampersand:
    case BinaryOp::Concat:
        return 5;
    case BinaryOp::Equal:
    case BinaryOp::NotEqual:
    case BinaryOp::Less:
    case BinaryOp::LessEqual:
    case BinaryOp::Greater:
    case BinaryOp::GreaterEqual:
    case BinaryOp::Like:
    case BinaryOp::NotLike:
        return 4;
    case BinaryOp::And:
        return 2;
    case BinaryOp::Or:
        return 1;
    }
    // Reached only when op holds a value that no case names; 12 ranks it like an atom.
    return 12;
}

const Expr& withoutParentheses(const Expr& expr)
{
    const Expr* inner = &expr;
    // Loops so that nested parentheses such as ((x)) are all stripped. An expression that is not a
    // Paren comes back as the argument itself.
    while (const auto* paren = std::get_if<Paren>(&inner->node))
        inner = paren->inner.get();
    return *inner;
}

// A Paren is not matched here and falls to 12, so an author's parentheses bind like an atom.
// Callers wanting the strength of what is inside strip them first with withoutParentheses.
int precedence(const Expr& expr)
{
    if (const auto* binary = std::get_if<Binary>(&expr.node))
        return precedence(binary->op);
    if (const auto* unary = std::get_if<Unary>(&expr.node))
        return unary->op == UnaryOp::Not ? 3 : 10;
    // BETWEEN, IN and IS NULL rank with the comparison operators at 4.
    if (std::holds_alternative<Between>(expr.node) || std::holds_alternative<InList>(expr.node)
        || std::holds_alternative<IsNull>(expr.node))
        return 4;
    return 12;
}

// True for exactly the operators ranked 4; giving any other operator 4 in precedence would make it
// a comparison here too.
bool isComparison(BinaryOp op) { return precedence(op) == 4; }

std::string_view operatorText(BinaryOp op)
{
    switch (op) {
    case BinaryOp::Power: return "^";
    case BinaryOp::Multiply: return "*";
    case BinaryOp::Divide: return "/";
    // The escaped literal is a single backslash character.
    case BinaryOp::IntDivide: return "\\";
    case BinaryOp::Mod: return "MOD";
    case BinaryOp::Add: return "+";
    case BinaryOp::Subtract: return "-";
    case BinaryOp::Ampersand: return "&";
    case BinaryOp::Concat: return "||";
    case BinaryOp::Equal: return "=";
    case BinaryOp::NotEqual: return "<>";
    case BinaryOp::Less: return "<";
    case BinaryOp::LessEqual: return "<=";
    case BinaryOp::Greater: return ">";
    case BinaryOp::GreaterEqual: return ">=";
    case BinaryOp::Like: return "LIKE";
    case BinaryOp::NotLike: return "NOT LIKE";
    case BinaryOp::And: return "AND";
    case BinaryOp::Or: return "OR";
    }
    // Reached only for a value outside the enumeration.
    return "?";
}

std::string_view joinText(JoinKind kind)
{
    switch (kind) {
    case JoinKind::Inner: return "INNER JOIN";
    case JoinKind::Left: return "LEFT JOIN";
    case JoinKind::Right: return "RIGHT JOIN";
    case JoinKind::Full: return "FULL JOIN";
    case JoinKind::Cross: return "CROSS JOIN";
    }
    return "?";
}

} // namespace pellmor::jetsql
