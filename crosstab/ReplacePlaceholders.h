// The expansion of a query template: each "@" becomes the display text of the
// configured meter-reading type and each "#" the selected data table (in
// brackets when its name is no plain identifier), inserted as they are and
// never scanned again; a "#" that opens a date literal (#1/15/2024#) is the
// date's own and stays. An "@" inside a quoted literal ('@') gets the text
// with that quote doubled, so that the literal holds exactly the text. The template's final line feed is
// dropped. With the table eableablg1, "SELECT * FROM #" CR LF becomes
// "SELECT * FROM eableablg1" CR.
#pragma once

#include <string>
#include <string_view>

namespace pellmor::crosstab {

std::string ReplacePlaceholders(std::string_view text, std::string_view typeText, std::string_view table);

// Whether the template holds a "#" that stands for the data table: one that
// opens no date literal. "WHERE ADAT >= #1/15/2024#" names no table.
bool namesTheDataTable(std::string_view text);

} // namespace pellmor::crosstab
