// While one lives, the C library writes numbers on this thread as the C
// locale does, with a decimal point. The workbook writer puts the numbers and
// column widths of the workbook's XML through printf, and the desktop's locale,
// which Qt puts in force at the start, may write 1234.5 as "1234,5", which no
// spreadsheet reads back as a number. Only this thread's numbers change: the
// rest of the program keeps the user's locale.
#pragma once

#include <locale.h>

namespace pellmor::exporting {

class CNumericLocale {
public:
    // Throws SpreadsheetError when the C library cannot make the locale.
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t previous_;
};

} // namespace pellmor::exporting
