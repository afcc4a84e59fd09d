// The character codes of Asc, Chr and String: Jet's ANSI code page under the
// program's German locale, Windows-1252, where 128 is "€" and 150 "–".
#pragma once

#include <QChar>

#include <optional>

namespace pellmor::data::jet::detail {

// The character of a code 0 to 255; the five codes Windows-1252 leaves
// undefined stand for the control characters of the same number, as Windows
// reads them.
QChar ansiCharacter(int code);

// The code of a character; nothing for one the code page lacks.
std::optional<int> ansiCode(QChar character);

} // namespace pellmor::data::jet::detail
