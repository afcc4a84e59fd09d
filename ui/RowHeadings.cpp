#include "ui/RowHeadings.h"

#include "jetsql/SqlCrosstab.h"
#include "jetsql/SqlError.h"
#include "jetsql/SqlParser.h"
#include "ui/kit/DBGrid.h"

namespace pellmor::ui {

void keepRowHeadingsInView(data::DBGrid& grid, const std::string& query)
{
    int headings = 0;
    try {
        headings = jetsql::crosstabRowHeadings(jetsql::parseSql(query));
    } catch (const jetsql::SqlSyntaxError&) {
        // Called after the query ran, so it reads; a text that does not has
        // no row headings to keep.
    }
    grid.setFrozenColumns(headings);
}

} // namespace pellmor::ui
