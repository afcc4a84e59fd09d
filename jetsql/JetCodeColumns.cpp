#include "jetsql/JetCodeColumns.h"

#include "jetsql/SqlToken.h"

#include <algorithm>
#include <array>

namespace pellmor::jetsql {

bool isProgramCodeColumn(std::string_view column)
{
    static constexpr std::array<std::string_view, 6> codes = {"ANLAGE",   "ABLBELNR",  "ABLESTYP",
                                                              "ABLESART", "ISTABLART", "SPARTE"};
    return std::any_of(codes.begin(), codes.end(),
                       [column](std::string_view code) { return equalsIgnoringCase(code, column); });
}

} // namespace pellmor::jetsql
