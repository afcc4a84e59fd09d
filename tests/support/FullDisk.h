// A full disk for the process alone: a limit on the size of any file it
// writes, and a temporary folder of the test's own for its temporary files.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace pellmor::test {

// The temporary folder of the process, for the time of one test.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::filesystem::path& folder)
        : old_(qgetenv("TMPDIR")), had_(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QByteArray::fromStdString(folder.string()));
    }
    ~TemporaryFolder()
    {
        if (had_)
            qputenv("TMPDIR", old_);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray old_;
    bool had_;
};

// A limit on the size of any file the process writes, as a full disk would
// set it; the signal the limit sends is ignored so that the write fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace pellmor::test
