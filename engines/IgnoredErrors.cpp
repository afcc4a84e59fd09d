/*
 * Formats and writes the warning line for an error let go at a named step, adding the engine code
 * and the SQL when the error is a DbError. The exception_ptr overload rethrows to recover the
 * error and falls back to a shorter line for anything not derived from std::exception.
 */
#include "engines/IgnoredErrors.h"

#include "engines/DbError.h"

#include <QDebug>

namespace pellmor::data {

void logIgnoredError(std::string_view step, const std::exception& error) noexcept
{
    try {
        QString line = QStringLiteral("pellmor: ignored error in %1: %2")
                           .arg(QString::fromUtf8(step.data(), static_cast<qsizetype>(step.size())),
                                QString::fromUtf8(error.what()));
        if (const auto* db = dynamic_cast<const DbError*>(&error)) {
            line += QStringLiteral(" [engine code %1]").arg(db->engineCode());
            if (!db->sql().empty())
                line += QStringLiteral(" SQL: ") + QString::fromStdString(db->sql()).simplified();
        }
        qWarning().noquote() << line;
    } catch (...) {
        // Logging must never turn an ignored error into a new one.
    }
}

void logIgnoredError(std::string_view step, std::exception_ptr error) noexcept
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        logIgnoredError(step, e);
    } catch (...) {
        try {
            qWarning().noquote() << "pellmor: ignored error in" << QString::fromUtf8(step.data(), step.size())
                                 << ": an exception that is not an error";
        } catch (...) {
        }
    }
}

} // namespace pellmor::data
