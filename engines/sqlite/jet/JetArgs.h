// What every Jet function does with its SQLite arguments and results: Jet's
// conversions between text and numbers, and the registration call, kept in
// one place so that the functions agree on them.
#pragma once

#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace pellmor::data::jet::detail {

using ScalarFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

// A function whose result depends only on its arguments may be folded by the
// planner and used in an index. Anything that reads the clock or the user's
// locale must not be: an index built under one locale would lie under another.
enum class Purity { Deterministic, Volatile };

// Registers one SQLite function; a failure (out of memory) throws DbError.
void defineScalar(sqlite3* db, const char* name, int argc, ScalarFunction function, Purity purity);
void checkRegistration(sqlite3* db, int rc, const char* name);

bool isNull(sqlite3_value* value);

// The text Jet makes of a value: integers in decimal, reals as jetNumberText
// with the locale's decimal separator (1.5 → "1,5" under German), text as it
// is. NULL gives nothing.
std::optional<QString> textOf(sqlite3_value* value);

// A double as Jet writes it, with '.' as the decimal point: at most 15
// significant digits, a whole number without a fraction, an exponent from
// 1E+15 up and below 1E-04: 100 → "100", 0.1 + 0.2 → "0.3", 1e16 → "1E+16",
// 0.00001 → "1E-05".
QString jetNumberText(double number);

// The number Jet makes of a value. Text must hold a number as the database
// writes it ("1.5", "-2", "1e3"); blanks around are allowed. Jet would also
// read the locale's "1,5", but text in the database is not typed by a user, and
// a number that means the same under every locale keeps the number functions
// deterministic. Anything else, like NULL, gives nothing.
std::optional<double> numberOf(sqlite3_value* value);

// numberOf rounded half to even, as Jet's CLng does: 2.5 → 2, 3.5 → 4.
std::optional<long long> wholeOf(sqlite3_value* value);

// Jet's truth of a condition: a number is true when not zero; NULL is false.
// Text that is no number has no truth (nothing).
std::optional<bool> truthOf(sqlite3_value* value);

void resultText(sqlite3_context* context, const QString& text);
// A whole number comes back as an integer, so that Round(2.5) reads "2" and not
// "2.0"; any other number as a real.
void resultNumber(sqlite3_context* context, double number);

// Shortest text that reads back as the same double, with '.' as the decimal
// point: 0.1 → "0.1", 1e21 → "1e+21".
QString shortestText(double number);

// The registration of each group of functions.
void registerLogicFunctions(sqlite3* db);
void registerTextFunctions(sqlite3* db);
void registerNumberFunctions(sqlite3* db);
void registerImplicitConversions(sqlite3* db);
void registerDateFunctions(sqlite3* db);
void registerFormatFunction(sqlite3* db);
void registerAggregates(sqlite3* db);
void registerCollation(sqlite3* db);
void registerLike(sqlite3* db);
void registerCharacterFunctions(sqlite3* db);
void registerConversionFunctions(sqlite3* db);
void registerMathFunctions(sqlite3* db);
void registerDayNames(sqlite3* db);
void registerDateConversions(sqlite3* db);

} // namespace pellmor::data::jet::detail
