// The PostgreSQL type an imported column is declared with: the nearest to
// what the source says, so that the server itself keeps the values honest.
//   Text 10 → varchar(10)      memo       → text
//   Integer of 1 or 2 bytes → smallint, of 4 → integer, else bigint
//   Real    → double precision Decimal 19,4 → numeric(19,4) (exact, no double on the way)
//   Date, DateTime → timestamp (without time zone, as Jet keeps it)
//   Boolean → boolean          Binary     → bytea
#pragma once

#include "tools/import/ImportSource.h"

#include <string>
#include <vector>

namespace pellmor::importing {

std::string postgresColumnType(const ImportColumn& column);

// "anlage" varchar(10) NOT NULL, "adat" timestamp, … with every name lower
// case and quoted, as the program's SQL names them on the server.
std::string postgresColumnDefinitions(const std::vector<ImportColumn>& columns);

} // namespace pellmor::importing
