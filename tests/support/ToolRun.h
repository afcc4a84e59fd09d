// A command-line tool of the program run as its own process, the way an
// administrator runs it: its exit code and what it wrote.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace pellmor::test {

struct ToolRun {
    int exitCode = -1; // -1 when the tool crashed
    QByteArray out;
    QByteArray err;
};

// Runs program with input as its standard input, which then ends.
ToolRun runToolProcess(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                       const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace pellmor::test
