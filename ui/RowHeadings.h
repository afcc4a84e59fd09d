// The row headings of a cross tab stay in view while the auditor scrolls the
// pivot columns to the right: the grid freezes as many leading columns as the
// query's crosstab has row headings (none for any other query).
#pragma once

#include <string>

namespace pellmor::data {
class DBGrid;
}

namespace pellmor::ui {

void keepRowHeadingsInView(data::DBGrid& grid, const std::string& query);

} // namespace pellmor::ui
