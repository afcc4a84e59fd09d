/*
 * Answers whether a column name is one of kProgramCodeColumns, comparing names without regard to
 * case.
 */
#include "jetsql/JetCodeColumns.h"

#include "jetsql/SqlToken.h"

#include <algorithm>

namespace pellmor::jetsql {

bool isProgramCodeColumn(std::string_view column)
{
    return std::any_of(kProgramCodeColumns.begin(), kProgramCodeColumns.end(),
                       [column](std::string_view code) { return equalsIgnoringCase(code, column); });
}

} // namespace pellmor::jetsql
