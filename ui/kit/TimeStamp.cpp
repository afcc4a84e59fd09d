#include "ui/kit/TimeStamp.h"

#include "engines/ValueText.h"
#include "ui/kit/Desktop.h"

#include <QLocale>
#include <QRegularExpression>

namespace pellmor::ui {

QString timeStamp(const QDateTime& when)
{
    const std::string iso = when.date().toString(Qt::ISODate).toStdString();
    QString time = QLocale::system().timeFormat(QLocale::LongFormat);
    // The locale's long format may name the time zone; the stamp leaves it out.
    time.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    return QString::fromStdString(data::formatIsoDate(iso)) + ' ' + QLocale::system().toString(when.time(), time.trimmed());
}

QString timeStampNow() { return timeStamp(desktop().now()); }

} // namespace pellmor::ui
