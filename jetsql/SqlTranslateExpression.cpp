// Translation of expressions. Every operand that is not a primary goes into
// parentheses: SQLite binds || tighter than * and NOT looser than =, Jet the
// other way round, and parentheses make the tree's grouping hold in both.
#include "jetsql/LikePattern.h"
#include "jetsql/SqlError.h"
#include "jetsql/SqlToken.h"
#include "jetsql/SqlTranslateCore.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace pellmor::jetsql {

namespace {

// Jet compares text without regard to case; a literal with letters asks for
// that. '01' has none and stays a plain comparison, so that an index on the
// column still serves WHERE ABLESTYP = '01'.
bool isLetteredText(const Expr& e)
{
    const auto* literal = std::get_if<Literal>(&e.node);
    if (!literal || (literal->kind != LiteralKind::SingleQuoted && literal->kind != LiteralKind::DoubleQuoted))
        return false;
    return std::any_of(literal->value.begin(), literal->value.end(),
                       [](char c) {
                           // Any byte beyond ASCII may be part of a letter ('Ä').
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
                       });
}

// A * or ? that stands for itself in a pattern with neither % nor _: the
// auditor wrote Access's own wildcards, which here match only themselves,
// and the pattern would silently match nothing it was meant to.
std::optional<char32_t> accessWildcardAlone(const std::vector<LikeStep>& steps)
{
    std::optional<char32_t> found;
    for (const LikeStep& step : steps) {
        if (step.kind == LikeStep::Kind::AnyRun || step.kind == LikeStep::Kind::OneChar)
            return std::nullopt;
        if (step.kind == LikeStep::Kind::Character && (step.character == U'*' || step.character == U'?') && !found)
            found = step.character;
    }
    return found;
}

std::string accessWildcardReason(char32_t wildcard)
{
    const std::string c(1, static_cast<char>(wildcard));
    return "here % and _ are the wildcards; [" + c + "] matches a " + c;
}

// A written pattern Access would refuse is refused here, where the text can
// show its place, before any engine runs it, also over a table without rows.
// A range between ASCII characters is judged here too: their case folds
// alike on every engine; the engines judge the others. A pattern without [
// is plain: %, _ and every other character itself, which each engine's own
// LIKE matches.
bool isPlainLikePattern(const Expr& pattern)
{
    const auto* literal = std::get_if<Literal>(&pattern.node);
    if (!literal || (literal->kind != LiteralKind::SingleQuoted && literal->kind != LiteralKind::DoubleQuoted))
        return false;
    std::u32string text = codePoints(literal->value);
    for (char32_t& c : text)
        if (c >= U'A' && c <= U'Z')
            c += U'a' - U'A';
    try {
        const std::vector<LikeStep> steps = readLikePattern(text);
        for (const LikeStep& step : steps)
            for (const LikeRange& range : step.ranges)
                if (range.low < 0x80 && range.high < 0x80 && range.low > range.high)
                    throw LikePatternError(backwardsRangeReason(range));
        if (const std::optional<char32_t> access = accessWildcardAlone(steps))
            throw LikePatternError(accessWildcardReason(*access));
    } catch (const LikePatternError& error) {
        throw SqlSyntaxError(pattern.at.line, pattern.at.column, invalidLikePattern(literal->value, error.what()));
    }
    return literal->value.find('[') == std::string::npos;
}

// Jet's Mod and \ round both sides to whole numbers first, half to even as
// Jet's Round: 7.6 Mod 2 is 0, 2.5 \ 1 is 2.
std::string whole(const SqlTarget& target, const std::string& operand)
{
    return "CAST(" + target.functionName("Round") + "(" + operand + ") AS INTEGER)";
}

} // namespace

bool isTruthValue(const Expr& e)
{
    if (const auto* binary = std::get_if<Binary>(&e.node))
        return isComparison(binary->op) || binary->op == BinaryOp::Like || binary->op == BinaryOp::NotLike
               || binary->op == BinaryOp::And || binary->op == BinaryOp::Or;
    if (const auto* unary = std::get_if<Unary>(&e.node))
        return unary->op == UnaryOp::Not;
    if (const auto* paren = std::get_if<Paren>(&e.node))
        return isTruthValue(*paren->inner);
    return std::holds_alternative<Between>(e.node) || std::holds_alternative<InList>(e.node)
           || std::holds_alternative<IsNull>(e.node) || std::holds_alternative<Exists>(e.node);
}

std::string SqlTranslator::expr(const Expr& e)
{
    std::string text = translated(e);
    return isGroupKey(e, text) ? caseless(e, text) : text;
}

std::string SqlTranslator::translated(const Expr& e)
{
    // A date that is none is refused where it stands in the text.
    if (const auto* literal = std::get_if<Literal>(&e.node); literal && literal->kind == LiteralKind::Date)
        return target_.date(literal->value, e.at);
    return std::visit([this](const auto& node) { return emit(node); }, e.node);
}

std::string SqlTranslator::operand(const Expr& e)
{
    const std::string text = expr(e);
    return precedence(e) < 12 ? '(' + text + ')' : text;
}

std::string SqlTranslator::condition(const Expr& e)
{
    if (!target_.conditionsAreTruthValues() || isTruthValue(e))
        return expr(e);
    // Appended rather than "(" + text + ") <> 0", which GCC 12 at -O3 warns about wrongly.
    std::string out(1, '(');
    out += expr(e);
    return out += ") <> 0";
}

std::string SqlTranslator::value(const Expr& e)
{
    return isTruthValue(e) ? target_.truthAsNumber(expr(e)) : expr(e);
}

std::string SqlTranslator::list(const std::vector<ExprPtr>& items)
{
    std::string out;
    for (const ExprPtr& item : items)
        out += (out.empty() ? "" : ", ") + expr(*item);
    return out;
}

std::string SqlTranslator::emit(const Literal& l)
{
    switch (l.kind) {
    case LiteralKind::Number: return l.value;
    case LiteralKind::SingleQuoted:
    case LiteralKind::DoubleQuoted: return sqlQuoted(l.value);
    case LiteralKind::Date: return target_.date(l.value, {});
    case LiteralKind::True: return "-1";
    case LiteralKind::False: return "0";
    case LiteralKind::Null: return "NULL";
    }
    return "NULL";
}

std::string SqlTranslator::emit(const ColumnRef& c)
{
    return (c.table.empty() ? std::string() : target_.name(c.table) + '.') + target_.name(c.column);
}

std::string SqlTranslator::emit(const FunctionCall& f)
{
    // CStr writes a value as & does.
    if (equalsIgnoringCase(f.name, "CStr") && f.args.size() == 1 && !f.distinct)
        return textOf(*f.args[0], value(*f.args[0]));
    std::string out = target_.functionName(f.name) + '(';
    if (f.distinct)
        out += "DISTINCT ";
    if (f.star)
        return out + "*)";
    // The conditions of IIf and Switch stay truth values; every other
    // argument is a value.
    const bool iif = equalsIgnoringCase(f.name, "IIf");
    const bool choice = equalsIgnoringCase(f.name, "Switch");
    // Min and Max of text pick by Jet's order, without regard to case.
    const bool extreme = (equalsIgnoringCase(f.name, "Min") || equalsIgnoringCase(f.name, "Max")) && f.args.size() == 1;
    if (extreme && ignoresCase(*f.args[0]))
        return out + caseless(*f.args[0], value(*f.args[0])) + ')';
    for (std::size_t i = 0; i < f.args.size(); ++i) {
        const bool isCondition = (iif && i == 0) || (choice && i % 2 == 0);
        out += (i ? ", " : "") + (isCondition ? expr(*f.args[i]) : argument(*f.args[i], value(*f.args[i])));
    }
    return out + ')';
}

std::string SqlTranslator::emit(const Unary& u)
{
    // Appended rather than "NOT " + text, which GCC 12 at -O3 warns about wrongly.
    std::string out;
    switch (u.op) {
    case UnaryOp::Not: out = "NOT "; break;
    case UnaryOp::Minus: out = "-"; break;
    case UnaryOp::Plus: out = "+"; break;
    }
    if (u.op == UnaryOp::Not && target_.conditionsAreTruthValues() && !isTruthValue(*u.operand))
        return out += '(' + condition(*u.operand) + ')';
    if (u.op != UnaryOp::Not && isTruthValue(*u.operand))
        return out += '(' + value(*u.operand) + ')';
    return out += operand(*u.operand);
}

std::string SqlTranslator::emit(const Binary& b)
{
    const bool logical = b.op == BinaryOp::And || b.op == BinaryOp::Or;
    const bool arithmetic = !logical && !isComparison(b.op) && b.op != BinaryOp::Like && b.op != BinaryOp::NotLike;
    const auto side = [&](const Expr& e) {
        if (logical && target_.conditionsAreTruthValues() && !isTruthValue(e))
            return '(' + condition(e) + ')';
        if (arithmetic && isTruthValue(e))
            return '(' + value(e) + ')';
        return operand(e);
    };
    std::string left = side(*b.left);
    std::string right = side(*b.right);
    if (isComparison(b.op))
        compareCodes(*b.left, *b.right, left, right);
    switch (b.op) {
    case BinaryOp::Ampersand:
        // 'a' & NULL is 'a' in Jet, NULL & NULL is NULL.
        return "CASE WHEN " + left + " IS NULL AND " + right + " IS NULL THEN NULL ELSE coalesce("
               + textOf(*b.left, left) + ", '') || coalesce(" + textOf(*b.right, right) + ", '') END";
    case BinaryOp::Add: {
        // Jet's + joins two texts and adds a number to a text; numbers alone
        // keep the engine's own +, and dates too, which Jet counts in days.
        const ValueKind leftKind = kindOf(*b.left), rightKind = kindOf(*b.right);
        if (leftKind == ValueKind::Null || rightKind == ValueKind::Null)
            return "NULL";
        if (leftKind == ValueKind::Text && rightKind == ValueKind::Text)
            return left + " || " + right;
        if ((leftKind == ValueKind::Number && rightKind == ValueKind::Number) || leftKind == ValueKind::Date
            || rightKind == ValueKind::Date)
            break;
        // A quoted text goes typed, for the server to pick by the values' types.
        const auto typed = [this](ValueKind kind, const std::string& side) {
            return kind == ValueKind::Text ? "CAST(" + side + " AS " + target_.castType("Text") + ')' : side;
        };
        return target_.plus(typed(leftKind, left), typed(rightKind, right));
    }
    case BinaryOp::Mod: return '(' + whole(target_, left) + " % " + whole(target_, right) + ')';
    case BinaryOp::IntDivide: return '(' + whole(target_, left) + " / " + whole(target_, right) + ')';
    // Jet's / always divides exactly: 7 / 2 is 3.5, where SQLite gives 3.
    case BinaryOp::Divide: return "(CAST(" + left + " AS " + target_.castType("Double") + ") / " + right + ')';
    case BinaryOp::Power: return "pow(" + left + ", " + right + ')';
    default: break;
    }
    if (b.op == BinaryOp::Like || b.op == BinaryOp::NotLike)
        return target_.like(argument(*b.left, left), argument(*b.right, right), b.op == BinaryOp::NotLike, isPlainLikePattern(*b.right));
    std::string out = left + ' ' + std::string(operatorText(b.op)) + ' ' + right;
    if (isComparison(b.op) && (isLetteredText(*b.left) || isLetteredText(*b.right)))
        out += target_.ignoringCase();
    return out;
}

std::string SqlTranslator::textOf(const Expr& e, const std::string& translated)
{
    switch (const ValueKind kind = kindOf(e)) {
    case ValueKind::Text: return translated;
    // A NULL of no type would leave the server to guess the function.
    case ValueKind::Null: return "CAST(NULL AS " + target_.castType("Text") + ')';
    default: return target_.asText(translated, kind);
    }
}

std::string SqlTranslator::emit(const Between& b)
{
    std::string value = operand(*b.value);
    // The collation of the tested value decides for both bounds.
    if (isLetteredText(*b.low) || isLetteredText(*b.high))
        value += target_.ignoringCase();
    return value + (b.negated ? " NOT BETWEEN " : " BETWEEN ") + operand(*b.low) + " AND " + operand(*b.high);
}

std::string SqlTranslator::emit(const InList& in)
{
    std::string value = operand(*in.value);
    if (std::any_of(in.items.begin(), in.items.end(), [](const ExprPtr& item) { return isLetteredText(*item); }))
        value += target_.ignoringCase();
    return value + (in.negated ? " NOT IN (" : " IN (") + (in.subquery ? nestedQuery(*in.subquery) : list(in.items))
           + ')';
}

std::string SqlTranslator::emit(const IsNull& n)
{
    return operand(*n.value) + (n.negated ? " IS NOT NULL" : " IS NULL");
}

std::string SqlTranslator::emit(const CaseExpr& c)
{
    std::string out = "CASE";
    if (c.operand)
        out += ' ' + expr(*c.operand);
    for (const WhenThen& branch : c.branches)
        out += " WHEN " + (c.operand ? expr(*branch.when) : condition(*branch.when)) + " THEN " + expr(*branch.then);
    if (c.elseValue)
        out += " ELSE " + expr(*c.elseValue);
    return out + " END";
}

std::string SqlTranslator::emit(const Cast& c) { return "CAST(" + expr(*c.value) + " AS " + target_.castType(c.type) + ')'; }

std::string SqlTranslator::emit(const Exists& e) { return "EXISTS (" + nestedQuery(*e.query) + ')'; }

std::string SqlTranslator::emit(const Subquery& s) { return '(' + nestedQuery(*s.query) + ')'; }

std::string SqlTranslator::emit(const Paren& p) { return '(' + expr(*p.inner) + ')'; }

} // namespace pellmor::jetsql
