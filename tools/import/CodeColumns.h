// The columns the program's own statements join and group on as codes: the
// installation, the document number, the reading type and kind, the reading
// reason and the division. A CSV of installations without leading zeros, or
// an Access table that kept them in a number, would otherwise give a number
// column, which the server refuses to compare with the text column of TMP2
// (bigint = character varying) and SQLite never finds equal to a code in
// quotes. They are imported as text whatever their values look like, unless
// the user named the column's type.
#pragma once

#include "tools/import/ImportSource.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pellmor::importing {

bool isCodeColumn(std::string_view name);

// The source with its code columns as text (except those named in keep).
std::unique_ptr<TableSource> withCodesAsText(std::unique_ptr<TableSource> source, const std::vector<std::string>& keep);

} // namespace pellmor::importing
