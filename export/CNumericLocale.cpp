#include "export/CNumericLocale.h"

#include "export/Spreadsheet.h"

namespace pellmor::exporting {
namespace {

// The locale in force with the numbers of the C locale, made once.
locale_t pointNumbers()
{
    static const locale_t made = [] {
        const locale_t current = duplocale(LC_GLOBAL_LOCALE);
        const locale_t numbers = current ? newlocale(LC_NUMERIC_MASK, "C", current) : locale_t(0);
        if (current && !numbers)
            freelocale(current);
        return numbers;
    }();
    if (!made)
        throw SpreadsheetError("The C library has no locale to write the workbook's numbers with a decimal point.");
    return made;
}

} // namespace

CNumericLocale::CNumericLocale()
    : previous_(uselocale(pointNumbers()))
{
}

CNumericLocale::~CNumericLocale() { uselocale(previous_); }

} // namespace pellmor::exporting
