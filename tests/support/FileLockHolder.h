// Another auditor's sqlite3 shell holding a lock of a database file for some
// seconds: an exclusive lock keeps every other connection out, a write lock
// still lets them read. Waits until the lock is really held.
#pragma once

#include <QProcess>

#include <filesystem>

namespace pellmor::test {

class FileLockHolder {
public:
    enum class Kind { Exclusive, Write };

    FileLockHolder(const std::filesystem::path& db, Kind kind, int seconds);
    ~FileLockHolder();
    FileLockHolder(const FileLockHolder&) = delete;
    FileLockHolder& operator=(const FileLockHolder&) = delete;

    bool holding() const;

private:
    std::filesystem::path db_;
    Kind kind_;
    QProcess shell_;
    bool started_ = false;
};

} // namespace pellmor::test
