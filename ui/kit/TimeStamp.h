// The time stamp of the start and stop labels: the date in the short date
// format, a blank, and the time as the user's locale writes hours, minutes and
// seconds ("15.03.2024 14:05:09").
#pragma once

#include <QDateTime>
#include <QString>

namespace pellmor::ui {

QString timeStamp(const QDateTime& when);
// The time stamp of the desktop's clock now.
QString timeStampNow();

} // namespace pellmor::ui
