// Jet's Format(value, format): dates and numbers as text, in the user's
// locale (QLocale(), so that a test or the program can set the default).
#pragma once

#include "engines/sqlite/jet/JetDate.h"

#include <QString>

namespace pellmor::data::jet::detail {

// Date formats: the named "Short Date", "Long Date", "Short Time", "Long
// Time", "General Date", or letters d, dd, ddd, dddd, m, mm, mmm, mmmm, q, y,
// yy, yyyy, w, ww, h, hh, n, nn, s, ss; "m" right after an hour or right
// before a second is the minute ("hh:mm"). "/" and ":" stand for the locale's
// separators, text in "quotes" or after "\" is copied. Under German,
// "dd.mm.yyyy" gives "15.03.2024", "mmm" "Mär", "Short Date" "15.03.2024".
QString formatDate(const JetDateTime& value, const QString& format);

// True when the format is one of dates rather than of numbers.
bool isDateFormat(const QString& format);

// Number formats: the named "General Number", "Fixed", "Standard", "Percent",
// or placeholders "0" (a digit always written) and "#" (a digit written when
// there is one), "." and "," for the locale's decimal and group separators,
// "%" to show a hundredth; up to three sections for positive, negative and
// zero values separated by ";". Literal text goes before or after the digits,
// not between them. Halves round away from zero, as in Jet: 2.5 with "0" is
// "3". Under German, 1234.5 with "#,##0.00" gives "1.234,50".
QString formatNumber(double value, const QString& format);

} // namespace pellmor::data::jet::detail
