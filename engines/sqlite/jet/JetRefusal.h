// A value Jet refuses (CByte(300), Chr(-1), Log(0)) stops the statement with
// the reason: a NULL in its place would pass for a missing value and slip
// through the auditor's sums and counts unseen.
#pragma once

#include <QString>

struct sqlite3_context;

namespace pellmor::data::jet::detail {

// Sets the error "<function>: <reason>" as the call's result.
void refuse(sqlite3_context* context, const char* function, const QString& reason);

} // namespace pellmor::data::jet::detail
