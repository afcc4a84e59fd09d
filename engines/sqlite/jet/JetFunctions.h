// The functions of Jet 4.0 (the Access engine) as native SQLite functions, so
// that the auditors' queries written for Jet can run on SQLite once their SQL
// has been translated.
//
// NULL: as in Jet, a function given NULL returns NULL (Len(NULL), Left(NULL, 2),
// Year(NULL)), except IIf, Nz, IsNull, Switch and Choose, which exist to handle
// NULL, and the aggregates, which skip it (First and Last take the row's value,
// NULL included, as Jet does).
//
// Errors: where Jet shows "#Error" in one cell of a query's result (CLng("abc"),
// a date that is none, Left(s, -1)), the function returns NULL for that row and
// the query goes on. A mistake in the query itself (an unknown DatePart interval,
// Switch with an odd count of arguments) fails the statement, and so does a
// value the VBA functions refuse (CByte(300), Chr(-1), Sqr(-1), Log(0)), with
// the function and the reason: a NULL there would pass for a missing value.
//
// IsNull, Left and Right are keywords of SQLite's grammar (x ISNULL, LEFT JOIN):
// a call must quote the name, "Left"(s, 2), or SQLite refuses the statement.
//
// Registering overrides SQLite's own functions of the same names and argument
// counts on that connection (round, replace, trim, instr, abs, date, format,
// hex, exp, log, which is the natural logarithm as in Jet, sin, cos, tan,
// like, which ignores case beyond A-Z as Jet does):
// register only on connections that run translated Jet SQL.
#pragma once

#include <string_view>

struct sqlite3;

namespace pellmor::data::jet {

// Registers every function of the catalogue (jetsql/JetFunctionNames.h) and
// the collation jetTextCollation.
void registerJetFunctions(sqlite3* db);

// Text compared without regard to case in every alphabet ('ä' = 'Ä'); the
// translation writes it where Jet would ignore case.
inline constexpr std::string_view jetTextCollation = "JETTEXT";

// Not Jet's names: what the translation writes where Jet converts by itself.
// A date (ISO text) in the program's short date format, as & and CStr write it.
inline constexpr std::string_view jetDateTextFunction = "_jet_date_text";
// Jet's + where the translation cannot tell numbers from text.
inline constexpr std::string_view jetPlusFunction = "_jet_plus";

} // namespace pellmor::data::jet
