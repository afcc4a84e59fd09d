// Jet's text functions. Positions and lengths count characters, never bytes:
// Mid("Müller", 2, 3) is "üll". Jet counts UTF-16 code units, as QString does,
// so a character outside the Basic Multilingual Plane counts as two here too.
#include "engines/sqlite/jet/JetAnsi.h"
#include "engines/sqlite/jet/JetArgs.h"
#include "engines/sqlite/jet/JetRefusal.h"

#include <sqlite3.h>

#include <algorithm>

namespace pellmor::data::jet::detail {
namespace {

// Reads the text argument and a count that must not be negative; false when the
// call has no result (a NULL, or a count Jet refuses) and NULL has been set.
bool textAndCount(sqlite3_context* context, sqlite3_value* textValue, sqlite3_value* countValue,
                  QString& text, long long& count)
{
    const auto t = textOf(textValue);
    const auto n = wholeOf(countValue);
    if (!t || !n || *n < 0) {
        sqlite3_result_null(context);
        return false;
    }
    text = *t;
    count = *n;
    return true;
}

qsizetype clampSize(long long count, qsizetype size) { return count > size ? size : static_cast<qsizetype>(count); }

void left(sqlite3_context* context, int, sqlite3_value** argv)
{
    QString text;
    long long count = 0;
    if (textAndCount(context, argv[0], argv[1], text, count))
        resultText(context, text.left(clampSize(count, text.size())));
}

void right(sqlite3_context* context, int, sqlite3_value** argv)
{
    QString text;
    long long count = 0;
    if (textAndCount(context, argv[0], argv[1], text, count))
        resultText(context, text.right(clampSize(count, text.size())));
}

// Mid(s, start[, length]): start counts from 1; a start past the end gives "".
void mid(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    QString text;
    long long start = 0;
    if (!textAndCount(context, argv[0], argv[1], text, start))
        return;
    if (start < 1)
        return sqlite3_result_null(context);
    const qsizetype from = clampSize(start - 1, text.size());
    qsizetype length = text.size() - from;
    if (argc == 3) {
        const auto wanted = wholeOf(argv[2]);
        if (!wanted || *wanted < 0)
            return sqlite3_result_null(context);
        length = clampSize(*wanted, length);
    }
    resultText(context, text.mid(from, length));
}

void len(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto text = textOf(argv[0]);
    if (!text)
        return sqlite3_result_null(context);
    sqlite3_result_int64(context, text->size());
}

// InStr([start,] s1, s2[, compare]): 1-based, 0 when not found. Jet compares
// text without regard to case unless compare is 0 (binary).
// InStr("Abc", "") is the start, as in Jet.
void inStr(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    long long start = 1;
    int first = 0;
    if (argc >= 3) {
        const auto given = wholeOf(argv[0]);
        if (!given || *given < 1)
            return sqlite3_result_null(context);
        start = *given;
        first = 1;
    }
    auto sensitivity = Qt::CaseInsensitive;
    if (argc == 4) {
        const auto compare = wholeOf(argv[3]);
        if (!compare)
            return sqlite3_result_null(context);
        if (*compare == 0)
            sensitivity = Qt::CaseSensitive;
    }
    const auto haystack = textOf(argv[first]);
    const auto needle = textOf(argv[first + 1]);
    if (!haystack || !needle)
        return sqlite3_result_null(context);
    if (start > haystack->size())
        return sqlite3_result_int(context, 0);
    if (needle->isEmpty())
        return sqlite3_result_int64(context, start);
    sqlite3_result_int64(context, haystack->indexOf(*needle, static_cast<qsizetype>(start - 1), sensitivity) + 1);
}

// Jet's Trim removes blanks only; tabs and line breaks stay.
qsizetype firstNonBlank(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    return i;
}

qsizetype endOfNonBlank(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return end;
}

template <bool Leading, bool Trailing>
void trim(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto text = textOf(argv[0]);
    if (!text)
        return sqlite3_result_null(context);
    const qsizetype from = Leading ? firstNonBlank(*text) : 0;
    const qsizetype to = Trailing ? endOfNonBlank(*text) : text->size();
    resultText(context, from < to ? text->mid(from, to - from) : QString());
}

// SQLite's own upper() and lower() know only ASCII; Jet's know "ü".
template <bool Upper>
void changeCase(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto text = textOf(argv[0]);
    if (!text)
        return sqlite3_result_null(context);
    resultText(context, Upper ? text->toUpper() : text->toLower());
}

// Replace(s, find, with[, start[, count[, compare]]]) compares text without
// regard to case unless compare is 0 (binary), as an Access query does. The
// result begins at start: Replace("abc", "b", "x", 2) is "xc". An empty find
// or a count of 0 leaves the text as it is; count -1 replaces every match.
void replace(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    long long start = 1;
    long long count = -1;
    auto sensitivity = Qt::CaseInsensitive;
    if (argc >= 4 && !isNull(argv[3])) {
        const auto given = wholeOf(argv[3]);
        if (!given || *given < 1)
            return refuse(context, "Replace", QStringLiteral("the start position must be at least 1, not %1")
                                                  .arg(*textOf(argv[3])));
        start = *given;
    }
    if (argc >= 5 && !isNull(argv[4])) {
        const auto given = wholeOf(argv[4]);
        if (!given || *given < -1)
            return refuse(context, "Replace", QStringLiteral("the count must be -1 (all) or more, not %1")
                                                  .arg(*textOf(argv[4])));
        count = *given;
    }
    if (argc == 6 && !isNull(argv[5])) {
        const auto compare = wholeOf(argv[5]);
        if (!compare || *compare < -1 || *compare > 2)
            return refuse(context, "Replace",
                          QStringLiteral("the compare argument must be 0 (binary) or 1 (text), not %1")
                              .arg(*textOf(argv[5])));
        if (*compare == 0)
            sensitivity = Qt::CaseSensitive;
    }
    const auto text = textOf(argv[0]);
    const auto find = textOf(argv[1]);
    const auto with = textOf(argv[2]);
    if (!text || !find || !with || (argc >= 4 && isNull(argv[3])) || (argc >= 5 && isNull(argv[4])) ||
        (argc == 6 && isNull(argv[5])))
        return sqlite3_result_null(context);
    const QString rest = text->mid(clampSize(start - 1, text->size()));
    if (find->isEmpty() || count == 0)
        return resultText(context, rest);
    QString result;
    qsizetype from = 0;
    for (long long done = 0; count < 0 || done < count; ++done) {
        const qsizetype at = rest.indexOf(*find, from, sensitivity);
        if (at < 0)
            break;
        result += QStringView(rest).mid(from, at - from);
        result += *with;
        from = at + find->size();
    }
    result += QStringView(rest).mid(from);
    resultText(context, result);
}

// Jet refuses a negative count; a text beyond a thousand million characters
// would not fit in memory, so it is refused as well rather than cut.
std::optional<qsizetype> repeatCount(sqlite3_context* context, const char* function, sqlite3_value* value)
{
    const auto count = wholeOf(value);
    if (!count || *count < 0 || *count > 1'000'000'000) {
        refuse(context, function, QStringLiteral("the count must be 0 to 1000000000, not %1").arg(*textOf(value)));
        return std::nullopt;
    }
    return static_cast<qsizetype>(*count);
}

void space(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    if (const auto count = repeatCount(context, "Space", argv[0]))
        resultText(context, QString(*count, QLatin1Char(' ')));
}

// String(3, "ab") repeats the first character: "aaa". A number is an ANSI
// code, taken modulo 256 as Microsoft's reference says: String(3, 321) is
// "AAA". Code 0 cannot be stored (see Chr) and is refused with the rest.
void string(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(context);
    const auto count = repeatCount(context, "String", argv[0]);
    if (!count)
        return;
    QChar character;
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        const auto text = textOf(argv[1]);
        if (text->isEmpty())
            return refuse(context, "String", QStringLiteral("the character to repeat is an empty text"));
        character = text->front();
    } else {
        const auto code = wholeOf(argv[1]);
        if (!code || *code < 0 || *code % 256 == 0)
            return refuse(context, "String", QStringLiteral("%1 is no character code (1 to 255, taken modulo 256)")
                                                 .arg(*textOf(argv[1])));
        character = ansiCharacter(static_cast<int>(*code % 256));
    }
    resultText(context, QString(*count, character));
}

void strReverse(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto text = textOf(argv[0]);
    if (!text)
        return sqlite3_result_null(context);
    QString reversed = *text;
    std::reverse(reversed.begin(), reversed.end());
    resultText(context, reversed);
}

} // namespace

// The text functions read reals in the locale's form (Len(1.5) reads "1,5"), so
// none of them is marked deterministic.
void registerTextFunctions(sqlite3* db)
{
    defineScalar(db, "Left", 2, left, Purity::Volatile);
    defineScalar(db, "Right", 2, right, Purity::Volatile);
    defineScalar(db, "Mid", 2, mid, Purity::Volatile);
    defineScalar(db, "Mid", 3, mid, Purity::Volatile);
    defineScalar(db, "Len", 1, len, Purity::Volatile);
    for (int argc = 2; argc <= 4; ++argc)
        defineScalar(db, "InStr", argc, inStr, Purity::Volatile);
    defineScalar(db, "Trim", 1, trim<true, true>, Purity::Volatile);
    defineScalar(db, "LTrim", 1, trim<true, false>, Purity::Volatile);
    defineScalar(db, "RTrim", 1, trim<false, true>, Purity::Volatile);
    defineScalar(db, "UCase", 1, changeCase<true>, Purity::Volatile);
    defineScalar(db, "LCase", 1, changeCase<false>, Purity::Volatile);
    for (int argc = 3; argc <= 6; ++argc)
        defineScalar(db, "Replace", argc, replace, Purity::Volatile);
    defineScalar(db, "Space", 1, space, Purity::Deterministic);
    defineScalar(db, "String", 2, string, Purity::Volatile);
    defineScalar(db, "StrReverse", 1, strReverse, Purity::Volatile);
}

} // namespace pellmor::data::jet::detail
