// Jet's functions between characters and their codes: Asc, AscW, Chr, ChrW,
// and InStrRev, StrComp and StrConv, which compare or change characters.
#include "engines/sqlite/jet/JetAnsi.h"
#include "engines/sqlite/jet/JetArgs.h"
#include "engines/sqlite/jet/JetCaseFold.h"
#include "engines/sqlite/jet/JetRefusal.h"

#include <sqlite3.h>

namespace pellmor::data::jet::detail {
namespace {

// The compare argument: 0 binary; 1 text; -1 and 2, the query's own
// setting, are text too, as an Access query runs with Option Compare Database.
// Nothing (the refusal set) for anything else.
std::optional<Qt::CaseSensitivity> compareOf(sqlite3_context* context, const char* function, sqlite3_value* value)
{
    const auto compare = wholeOf(value);
    if (!compare || *compare < -1 || *compare > 2) {
        refuse(context, function,
               QStringLiteral("the compare argument must be 0 (binary) or 1 (text), not %1")
                   .arg(textOf(value).value_or(QStringLiteral("NULL"))));
        return std::nullopt;
    }
    return *compare == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// InStrRev(check, match[, start[, compare]]): the last match lying wholly
// within the first start characters; start -1 (the default) is the end.
// Unlike InStr it compares binary unless told otherwise, as Microsoft's
// reference says. A start of NULL is refused there, too.
void inStrRev(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    long long start = -1;
    if (argc >= 3) {
        const auto given = wholeOf(argv[2]);
        if (!given || *given == 0 || *given < -1)
            return refuse(context, "InStrRev",
                          QStringLiteral("the start position must be -1 or at least 1, not %1")
                              .arg(textOf(argv[2]).value_or(QStringLiteral("NULL"))));
        start = *given;
    }
    auto sensitivity = Qt::CaseSensitive;
    if (argc == 4) {
        const auto compare = compareOf(context, "InStrRev", argv[3]);
        if (!compare)
            return;
        sensitivity = *compare;
    }
    const auto check = textOf(argv[0]);
    const auto match = textOf(argv[1]);
    if (!check || !match)
        return sqlite3_result_null(context);
    if (start == -1)
        start = check->size();
    if (check->isEmpty() || start > check->size())
        return sqlite3_result_int(context, 0);
    if (match->isEmpty())
        return sqlite3_result_int64(context, start);
    const long long last = start - match->size();
    if (last < 0)
        return sqlite3_result_int(context, 0);
    sqlite3_result_int64(context, check->lastIndexOf(*match, static_cast<qsizetype>(last), sensitivity) + 1);
}

int sign(long long difference) { return difference < 0 ? -1 : difference > 0 ? 1 : 0; }

// Text compares as the collation JETTEXT does: the case-folded code points.
int compareIgnoringCase(const QByteArray& left, const QByteArray& right)
{
    const auto* l = reinterpret_cast<const unsigned char*>(left.constData());
    const auto* r = reinterpret_cast<const unsigned char*>(right.constData());
    const int leftSize = static_cast<int>(left.size());
    const int rightSize = static_cast<int>(right.size());
    int a = 0;
    int b = 0;
    while (a < leftSize && b < rightSize) {
        const char32_t fa = folded(nextCodePoint(l, leftSize, a));
        const char32_t fb = folded(nextCodePoint(r, rightSize, b));
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    return sign(static_cast<long long>(leftSize - a) - (rightSize - b));
}

// StrComp(a, b[, compare]): -1, 0 or 1; NULL when either is NULL. Without
// compare an Access query compares text.
void strComp(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    auto sensitivity = Qt::CaseInsensitive;
    if (argc == 3) {
        const auto compare = compareOf(context, "StrComp", argv[2]);
        if (!compare)
            return;
        sensitivity = *compare;
    }
    const auto a = textOf(argv[0]);
    const auto b = textOf(argv[1]);
    if (!a || !b)
        return sqlite3_result_null(context);
    // Binary compares the UTF-8 bytes, which order as the code points do.
    const QByteArray left = a->toUtf8();
    const QByteArray right = b->toUtf8();
    sqlite3_result_int(context, sensitivity == Qt::CaseSensitive ? sign(left.compare(right))
                                                                 : compareIgnoringCase(left, right));
}

// Proper case starts a word after the separators Microsoft's reference names
// (NUL, tab, line feed, vertical tab, form feed, carriage return, blank); a
// hyphen is none: "anne-marie" becomes "Anne-marie".
bool separatesWords(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0 || (u >= 9 && u <= 13) || u == ' ';
}

QString properCase(const QString& text)
{
    QString out = text.toLower();
    bool wordStart = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (wordStart && !separatesWords(out[i]))
            out[i] = out[i].toUpper();
        wordStart = separatesWords(out[i]);
    }
    return out;
}

// StrConv(s, conversion[, LCID]): 1 upper case, 2 lower case, 3 proper case.
// The others (wide, narrow, Katakana, Unicode bytes) have no meaning for the
// program's text and are refused.
void strConv(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto text = textOf(argv[0]);
    if (!text || isNull(argv[1]))
        return sqlite3_result_null(context);
    const auto conversion = wholeOf(argv[1]);
    if (!conversion || *conversion < 1 || *conversion > 3)
        return refuse(context, "StrConv",
                      QStringLiteral("conversion %1 is not supported (1 upper case, 2 lower case, 3 proper case)")
                          .arg(*textOf(argv[1])));
    resultText(context, *conversion == 1 ? text->toUpper() : *conversion == 2 ? text->toLower() : properCase(*text));
}

// Asc gives the ANSI code of the first character (63, "?", for one the code
// page lacks, as Windows writes it); AscW its UTF-16 code unit, as the
// signed Integer VBA returns: characters above 32767 come out negative.
template <bool Wide>
void asc(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto text = textOf(argv[0]);
    if (!text)
        return sqlite3_result_null(context);
    if (text->isEmpty())
        return refuse(context, Wide ? "AscW" : "Asc", QStringLiteral("the text is empty"));
    const QChar first = text->front();
    if (Wide)
        return sqlite3_result_int(context, static_cast<short>(first.unicode()));
    sqlite3_result_int(context, ansiCode(first).value_or('?'));
}

// Code 0 would cut the text short in SQLite and cannot be stored at all on
// the server: it is refused with the codes Jet refuses.
void chr(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (!numberOf(argv[0]))
        return sqlite3_result_null(context);
    const auto code = wholeOf(argv[0]);
    if (!code || *code < 1 || *code > 255)
        return refuse(context, "Chr",
                      QStringLiteral("%1 is no character code (1 to 255)").arg(*textOf(argv[0])));
    resultText(context, QString(ansiCharacter(static_cast<int>(*code))));
}

// ChrW takes -32768 to 65535, a negative code counting from 65536 as VBA's
// Integer does; half of a surrogate pair is no character of its own.
void chrW(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (!numberOf(argv[0]))
        return sqlite3_result_null(context);
    const auto code = wholeOf(argv[0]);
    const long long unit = code && *code < 0 ? *code + 65536 : code.value_or(-1);
    if (!code || *code < -32768 || unit < 1 || unit > 65535 || (unit >= 0xD800 && unit <= 0xDFFF))
        return refuse(context, "ChrW",
                      QStringLiteral("%1 is no character code (1 to 65535, no surrogate)").arg(*textOf(argv[0])));
    resultText(context, QString(QChar(static_cast<char16_t>(unit))));
}

} // namespace

void registerCharacterFunctions(sqlite3* db)
{
    // Text read from a real is in the locale's form, so these are not deterministic.
    for (int argc = 2; argc <= 4; ++argc)
        defineScalar(db, "InStrRev", argc, inStrRev, Purity::Volatile);
    defineScalar(db, "StrComp", 2, strComp, Purity::Volatile);
    defineScalar(db, "StrComp", 3, strComp, Purity::Volatile);
    defineScalar(db, "StrConv", 2, strConv, Purity::Volatile);
    defineScalar(db, "StrConv", 3, strConv, Purity::Volatile);
    defineScalar(db, "Asc", 1, asc<false>, Purity::Volatile);
    defineScalar(db, "AscW", 1, asc<true>, Purity::Volatile);
    defineScalar(db, "Chr", 1, chr, Purity::Deterministic);
    defineScalar(db, "ChrW", 1, chrW, Purity::Deterministic);
}

} // namespace pellmor::data::jet::detail
