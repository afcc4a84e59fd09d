/*
 * Starts a sqlite3 shell that takes a lock on the database, updates a row of te614 so the lock is
 * one for writing, sleeps and then commits. The constructor probes with a second connection until
 * that connection is refused, so a test begins only once the lock is held.
 */
#include "support/FileLockHolder.h"

#include <QThread>

#include <sqlite3.h>

namespace pellmor::test {

FileLockHolder::FileLockHolder(const std::filesystem::path& db, Kind kind, int seconds)
    : db_(db)
    , kind_(kind)
{
    shell_.start("sqlite3", {QString::fromStdString(db.string()),
                             kind == Kind::Exclusive ? "BEGIN EXCLUSIVE;" : "BEGIN IMMEDIATE;",
                             "UPDATE te614 SET TEXT40 = TEXT40;", ".shell sleep " + QString::number(seconds),
                             "COMMIT;"});
    started_ = shell_.waitForStarted();
    // At most 200 probes 10 ms apart, so the constructor gives up after about two seconds without
    // failing.
    for (int i = 0; i < 200 && started_ && !holding(); ++i)
        QThread::msleep(10);
}

FileLockHolder::~FileLockHolder() { shell_.waitForFinished(30000); }

bool FileLockHolder::holding() const
{
    if (!started_)
        return false;
    sqlite3* probe = nullptr;
    sqlite3_open_v2(db_.c_str(), &probe, kind_ == Kind::Exclusive ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE,
                    nullptr);
    // Shut out: not even the schema can be read; kept from writing: no
    // write unit can begin.
    const int rc = sqlite3_exec(probe, kind_ == Kind::Exclusive ? "SELECT count(*) FROM sqlite_schema"
                                                                : "BEGIN IMMEDIATE; ROLLBACK;",
                                nullptr, nullptr, nullptr);
    sqlite3_close(probe);
    // Only a busy answer means the shell's lock stopped the probe; success or any other error
    // counts as not held.
    return rc == SQLITE_BUSY;
}

} // namespace pellmor::test
