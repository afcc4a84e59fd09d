// Collects what the program writes through Qt's message handler while it
// lives, so a test can read the warning lines of errors that were let go.
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace pellmor::test {

class LogCapture {
public:
    LogCapture()
    {
        lines() = {};
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            lines() << text;
        });
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& all() const { return lines(); }
    // The lines that hold every one of the given texts.
    QStringList matching(const QStringList& texts) const
    {
        QStringList found;
        for (const QString& line : lines()) {
            bool all = true;
            for (const QString& text : texts)
                all = all && line.contains(text);
            if (all)
                found << line;
        }
        return found;
    }

private:
    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }
    QtMessageHandler previous_ = nullptr;
};

} // namespace pellmor::test
