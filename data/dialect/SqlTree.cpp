// Binding strength of expressions, shared by the parser's levels and the
// printer's parentheses.
#include "data/dialect/SqlTree.h"

namespace pellmor::data::dialect {

// Higher binds tighter: Power 11, Multiply and Divide 9, IntDivide 8, Mod 7, Add and Subtract 6,
// both concatenations 5, comparisons and LIKE 4, And 2, Or 1.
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
    // An operator the switch does not list ranks with atoms, above every operator.
    return 12;
}

int precedence(const Expr& expr)
{
    if (const auto* binary = std::get_if<Binary>(&expr.node))
        return precedence(binary->op);
    if (const auto* unary = std::get_if<Unary>(&expr.node))
        return unary->op == UnaryOp::Not ? 3 : 10;
    // BETWEEN, IN and IS NULL rank with the comparisons at 4.
    if (std::holds_alternative<Between>(expr.node) || std::holds_alternative<InList>(expr.node)
        || std::holds_alternative<IsNull>(expr.node))
        return 4;
    // Every other node is an atom at 12.
    return 12;
}

} // namespace pellmor::data::dialect
