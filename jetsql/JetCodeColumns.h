// The code columns of the program's readings tables (ANLAGE, ABLBELNR,
// ABLESTYP, ABLESART, ISTABLART, SPARTE): installation numbers, reading
// numbers and type codes, written with digits only. The translation leaves
// them as written where Jet would ignore case, since digits have none, so
// that their indexes still serve the check, the details and the cross tab.
#pragma once

#include <array>
#include <string_view>

namespace pellmor::jetsql {

inline constexpr std::array<std::string_view, 6> kProgramCodeColumns = {"ANLAGE",   "ABLBELNR",  "ABLESTYP",
                                                                       "ABLESART", "ISTABLART", "SPARTE"};

// Whether a column of that name (in any case) is one of the codes.
bool isProgramCodeColumn(std::string_view column);

} // namespace pellmor::jetsql
