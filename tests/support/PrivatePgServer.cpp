/*
 * Runs pg_server.sh to start, halt, resume and stop a server kept in a temporary folder, and
 * points PELLMOR_PG_STATE at that server's state file while the object lives, so each
 * PgServer::fromFixture in the process reads it. halted_ follows the last successful halt or
 * resume, which resumeIfHalted relies on.
 */
#include "support/PrivatePgServer.h"

#include <QProcess>
#include <QtGlobal>

#include <stdexcept>
#include <string>

namespace pellmor::test {
namespace {

constexpr char kStateVariable[] = "PELLMOR_PG_STATE";

// Runs pg_server.sh with an action on the state file; the reason of a failure is its error output.
std::string runServerScript(const char* action, const std::filesystem::path& state)
{
    QProcess script;
    script.start("bash", {PELLMOR_PG_SERVER_SCRIPT, action, QString::fromStdString(state.string())});
    // initdb and a start each wait for the server, at most a minute.
    const bool finished = script.waitForFinished(180'000);
    // Success means the script ran to its end and exited with 0; it is reported as an empty
    // string.
    if (finished && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0)
        return {};
    // A script still running after the wait is killed before its error output is read.
    if (!finished)
        script.kill();
    const std::string reason = script.readAllStandardError().toStdString();
    return std::string("pg_server.sh ") + action + " failed: " + (reason.empty() ? "no output" : reason);
}

} // namespace

PrivatePgServer::PrivatePgServer()
    : previousState_(qgetenv(kStateVariable))
{
    const std::filesystem::path state = dir_.file("server.state");
    // The variable is set only once the server is up, so a failed start leaves it as it was.
    if (const std::string failure = runServerScript("start", state); !failure.empty())
        throw std::runtime_error(failure);
    qputenv(kStateVariable, QByteArray::fromStdString(state.string()));
}

PrivatePgServer::~PrivatePgServer()
{
    if (const std::string failure = runServerScript("stop", dir_.file("server.state")); !failure.empty())
        qWarning("%s", failure.c_str());
    // An empty earlier value, whether set or not, ends with the variable unset.
    if (previousState_.isEmpty())
        qunsetenv(kStateVariable);
    else
        qputenv(kStateVariable, previousState_);
}

void PrivatePgServer::halt()
{
    if (const std::string failure = runServerScript("halt", dir_.file("server.state")); !failure.empty())
        throw std::runtime_error(failure);
    halted_ = true;
}

void PrivatePgServer::resume()
{
    if (const std::string failure = runServerScript("resume", dir_.file("server.state")); !failure.empty())
        throw std::runtime_error(failure);
    halted_ = false;
}

} // namespace pellmor::test
