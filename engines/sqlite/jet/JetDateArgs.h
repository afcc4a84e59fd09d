// A date argument of a Jet function on SQLite: ISO text as the program
// stores it, or a number taken as Jet's date serial. Anything else, NULL
// included, is no date.
#pragma once

#include "engines/sqlite/jet/JetDate.h"

struct sqlite3_value;

namespace pellmor::data::jet::detail {

std::optional<JetDateTime> dateOf(sqlite3_value* value);

} // namespace pellmor::data::jet::detail
