// Printing of expressions. A double-quoted Jet string is written
// single-quoted: both are strings to Jet, and the tree still tells them apart
// for the translator.
#include "jetsql/SqlPrinter.h"
#include "jetsql/SqlPrinterCore.h"
#include "jetsql/SqlText.h"

namespace pellmor::jetsql {

namespace {

// -x, - -x, +x: what the parser reads after ^ without parentheses.
bool isSignedPrimary(const Expr& e)
{
    // Strips each leading + or -; a NOT anywhere in the chain makes the answer false.
    const Expr* at = &e;
    bool signed_ = false;
    while (const auto* unary = std::get_if<Unary>(&at->node)) {
        if (unary->op == UnaryOp::Not)
            return false;
        signed_ = true;
        at = unary->operand.get();
    }
    // Requires at least one sign, and that the operand under the signs has precedence 12.
    return signed_ && precedence(*at) == 12;
}

} // namespace

void SqlPrinterCore::expr(const Expr& e, int minimum)
{
    // Parentheses the author wrote are Paren nodes, printed by print(Paren); this adds only the
    // parentheses the tree's grouping needs.
    const bool wrap = precedence(e) < minimum;
    if (wrap)
        out += '(';
    std::visit([this](const auto& node) { print(node); }, e.node);
    if (wrap)
        out += ')';
}

void SqlPrinterCore::list(const std::vector<ExprPtr>& items)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ", ";
        expr(*items[i]);
    }
}

void SqlPrinterCore::print(const Literal& l)
{
    switch (l.kind) {
    case LiteralKind::Number: out += l.value; break;
    case LiteralKind::SingleQuoted:
    case LiteralKind::DoubleQuoted: out += sqlQuoted(l.value); break;
    // The date is stored without its # delimiters, and they are written back here.
    case LiteralKind::Date: out += '#' + l.value + '#'; break;
    case LiteralKind::True: out += "TRUE"; break;
    case LiteralKind::False: out += "FALSE"; break;
    case LiteralKind::Null: out += "NULL"; break;
    }
}

void SqlPrinterCore::print(const ColumnRef& c)
{
    if (!c.table.empty())
        out += sqlName(c.table) + '.';
    out += sqlName(c.column);
}

void SqlPrinterCore::print(const FunctionCall& f)
{
    // The function name is written exactly as stored, never bracketed by sqlName.
    out += f.name + '(';
    if (f.star)
        out += '*';
    if (f.distinct)
        out += "DISTINCT ";
    list(f.args);
    out += ')';
}

void SqlPrinterCore::print(const Unary& u)
{
    if (u.op == UnaryOp::Not) {
        out += "NOT ";
        // An operand that binds looser than level 3 is put in parentheses, so NOT over an OR
        // prints as "NOT (a OR b)".
        expr(*u.operand, 3);
        return;
    }
    out += u.op == UnaryOp::Minus ? '-' : '+';
    // "- -1", never "--1", which would start a comment.
    const std::size_t mark = out.size();
    expr(*u.operand, 10);
    if (mark < out.size() && (out[mark] == '-' || out[mark] == '+'))
        out.insert(mark, 1, ' ');
}

void SqlPrinterCore::print(const Binary& b)
{
    const int level = precedence(b.op);
    // The left side is printed at the operator's own level and the right at one higher, so "a - (b
    // - c)" keeps its parentheses while "(a - b) - c" prints as "a - b - c".
    expr(*b.left, level);
    out += ' ';
    out += operatorText(b.op);
    out += ' ';
    // 2 ^ -1 reads back as written; elsewhere the right operand of a
    // left-associative chain needs parentheses at the same level.
    if (b.op == BinaryOp::Power && isSignedPrimary(*b.right))
        expr(*b.right);
    else
        expr(*b.right, level + 1);
}

void SqlPrinterCore::print(const Between& b)
{
    expr(*b.value, 4);
    out += b.negated ? " NOT BETWEEN " : " BETWEEN ";
    // The bounds are printed at level 5, the level the parser starts from for PIVOT, so a looser
    // bound such as an AND is wrapped and the BETWEEN's own " AND " stays unambiguous.
    expr(*b.low, 5);
    out += " AND ";
    expr(*b.high, 5);
}

void SqlPrinterCore::print(const InList& in)
{
    expr(*in.value, 4);
    out += in.negated ? " NOT IN (" : " IN (";
    // A subquery is printed in preference to the item list.
    if (in.subquery)
        query(*in.subquery);
    else
        list(in.items);
    out += ')';
}

void SqlPrinterCore::print(const IsNull& n)
{
    expr(*n.value, 4);
    out += n.negated ? " IS NOT NULL" : " IS NULL";
}

void SqlPrinterCore::print(const CaseExpr& c)
{
    out += "CASE";
    if (c.operand) {
        out += ' ';
        expr(*c.operand);
    }
    for (const WhenThen& branch : c.branches) {
        out += " WHEN ";
        expr(*branch.when);
        out += " THEN ";
        expr(*branch.then);
    }
    if (c.elseValue) {
        out += " ELSE ";
        expr(*c.elseValue);
    }
    out += " END";
}

void SqlPrinterCore::print(const Cast& c)
{
    out += "CAST(";
    expr(*c.value);
    out += " AS " + c.type + ')';
}

void SqlPrinterCore::print(const Exists& e)
{
    out += "EXISTS (";
    query(*e.query);
    out += ')';
}

void SqlPrinterCore::print(const Subquery& s)
{
    out += '(';
    query(*s.query);
    out += ')';
}

void SqlPrinterCore::print(const Paren& p)
{
    out += '(';
    expr(*p.inner);
    out += ')';
}

} // namespace pellmor::jetsql
