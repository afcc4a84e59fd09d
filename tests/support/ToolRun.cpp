/*
 * Runs a program as its own process with the given environment and input, then collects its exit
 * code and both outputs. Failing to start, or hanging past two minutes, aborts the test run.
 */
#include "support/ToolRun.h"

#include <QProcess>

namespace pellmor::test {

ToolRun runToolProcess(const QString& program, const QStringList& arguments, const QByteArray& input,
                       const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        qFatal("%s did not start", qPrintable(program));
    process.write(input);
    // The end of input lets a tool that reads stdin to its end finish.
    process.closeWriteChannel();
    // A guard against a hanging tool, not a measure of its speed.
    if (!process.waitForFinished(120000))
        qFatal("%s did not finish", qPrintable(program));
    ToolRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace pellmor::test
