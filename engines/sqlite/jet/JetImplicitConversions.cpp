// Jet's conversions between text and numbers where it converts by itself:
// the + of texts and numbers, a date made text by & or CStr, and Str.
#include "engines/ValueText.h"
#include "engines/sqlite/jet/JetArgs.h"
#include "engines/sqlite/jet/JetFunctions.h"

#include <sqlite3.h>

#include <string>

namespace pellmor::data::jet::detail {
namespace {

bool isNumber(sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// Jet's "Type mismatch", the same words as the server's.
void typeMismatch(sqlite3_context* context, sqlite3_value* text)
{
    const std::string message = "Type mismatch: '" + textOf(text)->toStdString() + "' is not a number";
    sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
}

// Numbers add (whole ones stay whole unless they overflow), texts join, and
// a text beside a number must read as one: 1 + '2' is 3, 1 + 'x' fails.
void jetPlus(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(context);
    const bool leftNumber = isNumber(argv[0]), rightNumber = isNumber(argv[1]);
    if (!leftNumber && !rightNumber)
        return resultText(context, *textOf(argv[0]) + *textOf(argv[1]));
    if (leftNumber && rightNumber) {
        long long sum = 0;
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER
            && !__builtin_add_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &sum))
            return sqlite3_result_int64(context, sum);
        return sqlite3_result_double(context, sqlite3_value_double(argv[0]) + sqlite3_value_double(argv[1]));
    }
    sqlite3_value* text = leftNumber ? argv[1] : argv[0];
    const auto number = numberOf(text);
    if (!number)
        return typeMismatch(context, text);
    resultNumber(context, *number + sqlite3_value_double(leftNumber ? argv[0] : argv[1]));
}

// ISO text in the program's short date format, midnight left out; anything
// else as CStr writes it.
void dateText(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        const auto text = textOf(argv[0]);
        return text ? resultText(context, *text) : sqlite3_result_null(context);
    }
    const std::string iso(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                          static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
    resultText(context, QString::fromStdString(formatIsoDate(iso)));
}

// Str(459) is " 459", Str(-459.65) "-459.65": a blank where the sign of a
// negative number stands, and "." whatever the locale.
void str(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const long long whole = sqlite3_value_int64(argv[0]);
        return resultText(context, (whole >= 0 ? QStringLiteral(" ") : QString()) + QString::number(whole));
    }
    const auto number = numberOf(argv[0]);
    if (!number)
        return typeMismatch(context, argv[0]);
    resultText(context, (*number >= 0 ? QStringLiteral(" ") : QString()) + jetNumberText(*number));
}

} // namespace

void registerImplicitConversions(sqlite3* db)
{
    defineScalar(db, jetPlusFunction.data(), 2, jetPlus, Purity::Deterministic);
    // The short date format is the program's setting.
    defineScalar(db, jetDateTextFunction.data(), 1, dateText, Purity::Volatile);
    defineScalar(db, "Str", 1, str, Purity::Deterministic);
}

} // namespace pellmor::data::jet::detail
