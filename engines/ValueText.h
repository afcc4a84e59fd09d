// The text form of database values: how dates and numbers read from the
// database appear wherever the program shows or writes them as text.
#pragma once

#include <string>
#include <string_view>

namespace pellmor::data {

// The process-wide short date format, with the letters d, m and y standing for
// day, month and year ("dd.mm.yyyy"); every other character is literal.
void setShortDateFormat(std::string format);
// The format the program sets at its start, for tools that show dates as it does.
inline constexpr const char* kProgramShortDateFormat = "dd.mm.yyyy";
const std::string& shortDateFormat();

// The process-wide date separator, expected where a date is read from text.
void setDateSeparator(char separator);
char dateSeparator();

// The decimal separator of reals, taken from the user's locale unless set.
void setDecimalSeparator(char separator);
char decimalSeparator();

// "2024-03-15" → "15.03.2024"; "2024-03-15 06:30:00" → "15.03.2024 06:30:00";
// midnight is left out. Text that is not an ISO date comes back unchanged.
std::string formatIsoDate(std::string_view iso);
void appendIsoDate(std::string& out, std::string_view iso);

// A real as an auditor reads it, from its shortest exact text: at most 15
// significant digits, as Jet and the spreadsheets show a double, with the
// locale's decimal separator: "50072.899999999994" → "50072,9" under a German
// locale. The exact text stays the value's raw form (and the digest's).
std::string formatReal(std::string_view shortest);
void appendReal(std::string& out, std::string_view shortest);
// An exact decimal, every digit kept, with the locale's decimal separator.
void appendDecimal(std::string& out, std::string_view digits);

} // namespace pellmor::data
