// The expression rules, from the loosest binding to the tightest:
//   OR, AND, NOT, comparison (= <> < > <= >= LIKE BETWEEN IN IS), & ||,
//   + -, Mod, \, * /, unary - +, ^, primary.
// So -2^2 is -(2^2) and 2^-1 is 2^(-1), as in Jet; chains of one level
// associate to the left: 8 \ 2 \ 2 is (8 \ 2) \ 2.
#include "jetsql/SqlParser.h"
#include "jetsql/SqlParserCore.h"

namespace pellmor::jetsql {

namespace {

// The binary operator at token for one of the levels 5 to 9, if any.
std::optional<BinaryOp> binaryOpAt(const Token& token, int level)
{
    // Mod is a keyword rather than a symbol, so it is tested before the symbol check; it belongs
    // to level 7 only.
    if (token.is(Keyword::Mod))
        return level == 7 ? std::optional(BinaryOp::Mod) : std::nullopt;
    if (token.kind != TokenKind::Symbol)
        return std::nullopt;
    const std::string& s = token.text;
    // Level 5 is concatenation, 6 addition, 8 integer division and 9 multiplication. Level 7 has
    // no symbol case, so only Mod matches there, and an operator asked for at the wrong level
    // yields nullopt.
    switch (level) {
    case 5:
        if (s == "&")
            return BinaryOp::Ampersand;
        if (s == "||")
            return BinaryOp::Concat;
        break;
    case 6:
        if (s == "+")
            return BinaryOp::Add;
        if (s == "-")
            return BinaryOp::Subtract;
        break;
    case 8:
        if (s == "\\")
            return BinaryOp::IntDivide;
        break;
    case 9:
        if (s == "*")
            return BinaryOp::Multiply;
        if (s == "/")
            return BinaryOp::Divide;
        break;
    }
    return std::nullopt;
}

std::optional<BinaryOp> comparisonAt(const Token& token)
{
    if (token.kind != TokenKind::Symbol)
        return std::nullopt;
    const std::string& s = token.text;
    if (s == "=")
        return BinaryOp::Equal;
    // != is accepted as another spelling of <>.
    if (s == "<>" || s == "!=")
        return BinaryOp::NotEqual;
    if (s == "<")
        return BinaryOp::Less;
    if (s == "<=")
        return BinaryOp::LessEqual;
    if (s == ">")
        return BinaryOp::Greater;
    if (s == ">=")
        return BinaryOp::GreaterEqual;
    return std::nullopt;
}

// Restores the chain count when a rule's loop is done: only the operators
// on the way down from the root make the tree deeper.
class ChainScope {
public:
    explicit ChainScope(int& chain) : chain_(chain), saved_(chain) {}
    // Runs on every exit, a thrown SqlSyntaxError included, so the counter is never left raised.
    ~ChainScope() { chain_ = saved_; }
    ChainScope(const ChainScope&) = delete;
    ChainScope& operator=(const ChainScope&) = delete;

private:
    int& chain_;
    int saved_;
};

ExprPtr makeBinary(BinaryOp op, ExprPtr left, ExprPtr right, Position at)
{
    return makeExpr(Binary{op, std::move(left), std::move(right)}, at);
}

} // namespace

// Only the rules that open a construct (parentheses, a call, CASE, a sign
// or NOT) count a level of nesting: 200 parentheses are 200 levels.
ExprPtr SqlParserCore::expression()
{
    return orExpr();
}

ExprPtr SqlParserCore::orExpr()
{
    ChainScope scope(chain_);
    // The position is taken before the left operand, so each Or node of a OR b OR c points at a,
    // not at its OR.
    const Position at = where(peek());
    ExprPtr left = andExpr();
    // Each round wraps the tree built so far, giving left association: a OR b OR c is (a OR b) OR
    // c.
    while (accept(Keyword::Or)) {
        countChainLink();
        left = makeBinary(BinaryOp::Or, std::move(left), andExpr(), at);
    }
    return left;
}

ExprPtr SqlParserCore::andExpr()
{
    ChainScope scope(chain_);
    const Position at = where(peek());
    ExprPtr left = notExpr();
    while (accept(Keyword::And)) {
        countChainLink();
        left = makeBinary(BinaryOp::And, std::move(left), notExpr(), at);
    }
    return left;
}

ExprPtr SqlParserCore::notExpr()
{
    if (!peek().is(Keyword::Not))
        return comparison();
    Nest nest(*this, peek());
    const Position at = where(next());
    // The operand is read by notExpr again, and so reaches comparison: NOT a = b is NOT (a = b),
    // and NOT NOT x nests two Unary nodes.
    return makeExpr(Unary{UnaryOp::Not, notExpr()}, at);
}

ExprPtr SqlParserCore::comparison()
{
    ChainScope scope(chain_);
    const Position at = where(peek());
    // Both sides of a comparison are read at level 5, so a & b = c compares (a & b) with c.
    ExprPtr left = binaryLevel(5);
    // Comparisons chain to the left: a = b = c is (a = b) = c. The loop ends only when no
    // comparison, IS, LIKE, BETWEEN or IN follows.
    for (;;) {
        if (const auto op = comparisonAt(peek())) {
            countChainLink();
            next();
            left = makeBinary(*op, std::move(left), binaryLevel(5), at);
            continue;
        }
        if (peek().is(Keyword::Is)) {
            countChainLink();
            next();
            const bool negated = accept(Keyword::Not);
            expect(Keyword::Null, negated ? "after IS NOT" : "after IS");
            left = makeExpr(IsNull{std::move(left), negated}, at);
            continue;
        }
        // NOT here can only start NOT LIKE, NOT BETWEEN or NOT IN.
        const bool negated = peek().is(Keyword::Not);
        // Looks past NOT without taking it, so when nothing here applies the tokens stay as they
        // were.
        const Token& word = peek(negated ? 1 : 0);
        if (!word.is(Keyword::Like) && !word.is(Keyword::Between) && !word.is(Keyword::In)) {
            if (negated)
                fail(word, "expected LIKE, BETWEEN or IN after NOT, found " + describe(word));
            return left;
        }
        countChainLink();
        if (negated)
            next();
        next();
        if (word.is(Keyword::Like)) {
            left = makeBinary(negated ? BinaryOp::NotLike : BinaryOp::Like, std::move(left), binaryLevel(5), at);
        } else if (word.is(Keyword::Between)) {
            // The bounds are read at level 5, so the AND between them is never a logical AND: x
            // BETWEEN 1 AND 2 AND y is (x BETWEEN 1 AND 2) AND y.
            ExprPtr low = binaryLevel(5);
            expect(Keyword::And, "between the bounds of BETWEEN");
            ExprPtr high = binaryLevel(5);
            left = makeExpr(Between{std::move(left), std::move(low), std::move(high), negated}, at);
        } else {
            left = inList(std::move(left), negated, at);
        }
    }
}

ExprPtr SqlParserCore::inList(ExprPtr value, bool negated, Position at)
{
    Nest nest(*this, peek());
    expectSymbol("(", "after IN");
    InList result{std::move(value), {}, nullptr, negated};
    // Exactly one of subquery and items is filled.
    if (peek().is(Keyword::Select))
        result.subquery = std::make_unique<Query>(query());
    else
        result.items = valueList("in the IN list");
    expectSymbol(")", "after the IN list");
    return makeExpr(std::move(result), at);
}

std::vector<ExprPtr> SqlParserCore::valueList(std::string_view context)
{
    std::vector<ExprPtr> values;
    do {
        // An empty slot such as IN (1,,2) or a trailing comma fails here instead of being skipped.
        if (peek().isSymbol(")") || peek().isSymbol(","))
            expected("a value", context);
        values.push_back(expression());
    } while (acceptSymbol(","));
    return values;
}

ExprPtr SqlParserCore::binaryLevel(int level)
{
    // Past level 9 comes unary, so a sign binds tighter than * but looser than ^.
    if (level > 9)
        return unary();
    ChainScope scope(chain_);
    const Position at = where(peek());
    // For 1 + 2 * 3, level 6 takes 1 from below, sees +, and reads its right side at level 7,
    // which descends to level 9 and takes 2 * 3, giving 1 + (2 * 3).
    ExprPtr left = binaryLevel(level + 1);
    while (const auto op = binaryOpAt(peek(), level)) {
        countChainLink();
        next();
        left = makeBinary(*op, std::move(left), binaryLevel(level + 1), at);
    }
    return left;
}

ExprPtr SqlParserCore::unary()
{
    if (!peek().isSymbol("-") && !peek().isSymbol("+"))
        return power();
    Nest nest(*this, peek());
    const Token& sign = next();
    const UnaryOp op = sign.text == "-" ? UnaryOp::Minus : UnaryOp::Plus;
    // A sign node is placed at the sign itself, unlike a binary node, and repeated signs nest: --x
    // is Minus(Minus(x)).
    return makeExpr(Unary{op, unary()}, where(sign));
}

ExprPtr SqlParserCore::power()
{
    ChainScope scope(chain_);
    const Position at = where(peek());
    ExprPtr left = primary();
    // ^ also associates to the left: 2^3^2 is (2^3)^2.
    while (acceptSymbol("^")) {
        countChainLink();
        left = makeBinary(BinaryOp::Power, std::move(left), powerOperand(), at);
    }
    return left;
}

// 2 ^ -1: a sign may follow ^ but binds looser than it only on the left.
ExprPtr SqlParserCore::powerOperand()
{
    // Only signs and one primary are read here, never a ^, so the loop in power takes the next ^:
    // 2^-3^2 is (2^(-3))^2.
    if (!peek().isSymbol("-") && !peek().isSymbol("+"))
        return primary();
    Nest nest(*this, peek());
    const Token& sign = next();
    const UnaryOp op = sign.text == "-" ? UnaryOp::Minus : UnaryOp::Plus;
    return makeExpr(Unary{op, powerOperand()}, where(sign));
}

} // namespace pellmor::jetsql
