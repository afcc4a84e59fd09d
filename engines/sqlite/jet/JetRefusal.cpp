/*
 * Joins the function's name and the reason into one UTF-8 message and sets it, with its byte
 * length, as the call's SQLite error.
 */
#include "engines/sqlite/jet/JetRefusal.h"

#include <sqlite3.h>

namespace pellmor::data::jet::detail {

void refuse(sqlite3_context* context, const char* function, const QString& reason)
{
    const QByteArray message = QByteArray(function) + ": " + reason.toUtf8();
    sqlite3_result_error(context, message.constData(), static_cast<int>(message.size()));
}

} // namespace pellmor::data::jet::detail
