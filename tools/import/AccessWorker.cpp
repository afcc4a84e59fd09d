/*
 * Runs a job in a forked child process and hands its messages to the import one at a time. The
 * constructor makes two pipes, one for data frames and one for the child's stdout and stderr, then
 * forks. The child limits itself, runs the job with a MessageWriter on the data pipe and leaves
 * through _exit. On the parent's side, next() returns buffered frames and, when none is whole,
 * readAvailable() polls both pipes against the stall deadline, logging output lines as they
 * arrive. When the data pipe ends, the child is reaped, and an exit other than 0 becomes a
 * WorkerFailure.
 */
#include "tools/import/AccessWorker.h"

#include "tools/import/ImportSource.h"

#include <QLoggingCategory>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pellmor::importing::access {

namespace {

Q_LOGGING_CATEGORY(lcAccess, "pellmor.import.access", QtWarningMsg)

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr char kRepair[] = "; repair it in Access (Database Tools, Compact and Repair Database) and import again";

// The first field of /proc/self/statm is the process's total size in pages; multiplied by the page
// size, it gives bytes. If the read fails, pages stays 0 and limitChild sets no memory cap.
std::uint64_t addressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

void limitChild(const WorkerLimits& limits)
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (const std::uint64_t used = addressSpaceInUse(); used > 0) {
        // The cap is current use plus the headroom: 300 MiB in use with the default 2 GiB headroom
        // gives about 2.3 GiB, both soft and hard.
        const rlimit memory{used + limits.memoryHeadroom, used + limits.memoryHeadroom};
        setrlimit(RLIMIT_AS, &memory);
    }
    // At the soft limit the kernel sends SIGXCPU, which ends the child; the
    // hard one a second later ends it should SIGXCPU be blocked.
    if (limits.cpuSeconds > 0) {
        std::signal(SIGXCPU, SIG_DFL);
        const rlimit cpu{limits.cpuSeconds, limits.cpuSeconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
    }
    // Writing to a pipe the import has closed ends the child at once.
    std::signal(SIGPIPE, SIG_DFL);
}

[[noreturn]] void runChild(const Worker::Job& job, const WorkerLimits& limits, int data, int output)
{
    // Started with a standard stream closed, a pipe may have got its number.
    if (data <= STDERR_FILENO)
        data = fcntl(data, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    // If the output pipe already sits on 1 or 2, closing it would close the redirected stream
    // itself.
    if (output > STDERR_FILENO)
        close(output);
    limitChild(limits);
    MessageWriter out(data);
    // A failure that was reported through the pipe still exits with 0: the parent reads the
    // Failure message, then sees a clean end.
    int code = 0;
    // If even the failure message cannot be written, code 3 tells the parent that the report was
    // lost.
    const auto report = [&](const std::string& table, std::int64_t row, const std::string& reason) {
        try {
            out.failure(table, row, reason);
            out.flush();
        } catch (...) {
            code = 3;
        }
    };
    try {
        job(out);
        out.flush();
    } catch (const ImportError& e) {
        report(e.table(), e.row(), e.reason());
    } catch (const std::bad_alloc&) {
        report("", 0,
               std::string("the file is damaged: reading it took more memory than any Access file needs") + kRepair);
    } catch (const std::system_error&) {
        code = 2; // the import stopped listening
    } catch (const std::exception& e) {
        report("", 0, e.what());
    } catch (...) {
        code = 4;
    }
    // _exit: no atexit handlers, no flushing of stdio buffers copied from the import.
    _exit(code);
}

// Truncates to tenths: 1500 ms gives "1.5 s", and 2049 ms gives "2 s".
std::string seconds(std::chrono::milliseconds time)
{
    const auto tenths = time.count() / 100;
    return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") + " s";
}

std::string describeEnd(int status, const WorkerLimits& limits)
{
    // SIGXCPU can only come from the processor limit that limitChild set, so this case gets its
    // own message.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        return "the file is damaged: reading it took the Access reader more than " + std::to_string(limits.cpuSeconds)
               + " s of processor time" + kRepair;
    if (WIFSIGNALED(status))
        return std::string("the file is damaged: reading it crashed the Access reader (")
               + strsignal(WTERMSIG(status)) + ")" + kRepair;
    return "the Access reader ended unexpectedly (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
}

} // namespace

Worker::Worker(const Job& job, std::chrono::milliseconds stallTimeout, const WorkerLimits& limits)
    : stallTimeout_(stallTimeout), limits_(limits)
{
    int data[2];
    int output[2];
    // O_CLOEXEC keeps the pipe ends out of any program the import itself later executes.
    if (pipe2(data, O_CLOEXEC) != 0)
        throw WorkerFailure(std::string("the Access reader cannot start: ") + std::strerror(errno));
    if (pipe2(output, O_CLOEXEC) != 0) {
        const int error = errno;
        close(data[0]);
        close(data[1]);
        throw WorkerFailure(std::string("the Access reader cannot start: ") + std::strerror(error));
    }
    // The child's copy of stdio's buffers must not hold the import's own
    // output, which libmdb's prints would carry into the log.
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        close(data[0]);
        close(output[0]);
        // runChild never returns, so the child never continues into the parent's code below.
        runChild(job, limits, data[1], output[1]);
    }
    // errno is saved before the close calls, which may change it.
    const int error = errno;
    // The parent closes its copies of the write ends, so that end of file on data_ and output_
    // arrives as soon as the child's copies close.
    close(data[1]);
    close(output[1]);
    if (pid_ < 0) {
        close(data[0]);
        close(output[0]);
        throw WorkerFailure(std::string("the Access reader cannot start: ") + std::strerror(error));
    }
    data_ = data[0];
    output_ = output[0];
}

Worker::~Worker()
{
    // Closing the read end first means a child that is still writing gets SIGPIPE. reap(true) then
    // kills and reaps it, after which drainOutput cannot block.
    if (data_ >= 0)
        close(data_);
    reap(true);
    drainOutput();
}

std::optional<Message> Worker::next()
{
    for (;;) {
        Message message{MessageKind::Done, {}};
        // Frames already buffered are returned before anything else, so every frame received
        // before the end of the pipe is delivered.
        if (frames_.next(message.kind, message.payload))
            return message;
        if (data_ < 0) {
            // The data pipe has ended, so the child is exiting or has exited, and it is waited
            // for, not killed. Only exit code 0 counts as a clean end; fail() throws for every
            // other end.
            reap(false);
            drainOutput();
            if (WIFEXITED(status_) && WEXITSTATUS(status_) == 0)
                return std::nullopt;
            fail(describeEnd(status_, limits_));
        }
        readAvailable();
    }
}

void Worker::readAvailable()
{
    // Only data counts as progress: a child that prints warnings in a loop is stuck all the same.
    using Clock = std::chrono::steady_clock;
    // The deadline is set once per call, and reading the output pipe does not move it.
    const Clock::time_point deadline = Clock::now() + stallTimeout_;
    for (;;) {
        // Once output_ is closed it is -1, and poll ignores a negative descriptor, leaving its
        // revents at 0.
        pollfd fds[2] = {{data_, POLLIN, 0}, {output_, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // A deadline already passed becomes a timeout of 0, so poll returns 0 at once and the
        // stall is reported.
        const int ready = poll(fds, 2, static_cast<int>(std::max<std::int64_t>(left, 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            fail(std::string("the Access reader cannot be heard: ") + std::strerror(errno));
        if (ready == 0)
            fail("the file is damaged: the Access reader made no progress on it for " + seconds(stallTimeout_)
                 + kRepair);
        char buffer[kReadChunk];
        if (fds[1].revents != 0) {
            const ssize_t n = read(output_, buffer, sizeof buffer);
            if (n > 0) {
                outputText_.append(buffer, static_cast<std::size_t>(n));
                logOutput(false);
            } else if (n == 0 || errno != EINTR) {
                close(output_);
                output_ = -1;
            }
        }
        if (fds[0].revents != 0) {
            const ssize_t n = read(data_, buffer, sizeof buffer);
            if (n > 0) {
                frames_.append(buffer, static_cast<std::size_t>(n));
                // Returns after one chunk, so next() can cut out whatever frames are now complete
                // before reading again.
                return;
            }
            if (n == 0 || errno != EINTR) {
                close(data_);
                data_ = -1;
                return;
            }
        }
    }
}

// Called once the child has ended: its end of the pipe is closed, so reading
// meets the end of the output and cannot block.
void Worker::drainOutput()
{
    char buffer[kReadChunk];
    while (output_ >= 0) {
        const ssize_t n = read(output_, buffer, sizeof buffer);
        if (n > 0) {
            outputText_.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            close(output_);
            output_ = -1;
        }
    }
    logOutput(true);
}

void Worker::logOutput(bool all)
{
    std::size_t start = 0;
    // Logs each complete line and keeps the unfinished tail, so a line split across two reads is
    // logged whole.
    for (std::size_t end; (end = outputText_.find('\n', start)) != std::string::npos; start = end + 1)
        qCInfo(lcAccess, "libmdb: %s", outputText_.substr(start, end - start).c_str());
    outputText_.erase(0, start);
    // With all set, the tail without a newline is logged too, since no more output will follow.
    if (all && !outputText_.empty()) {
        qCInfo(lcAccess, "libmdb: %s", outputText_.c_str());
        outputText_.clear();
    }
}

void Worker::fail(const std::string& reason)
{
    // Killing and reaping before the throw makes the destructor's own reap a no-op.
    reap(true);
    throw WorkerFailure(reason);
}

void Worker::reap(bool kill)
{
    if (reaped_)
        return;
    // reaped_ is set before waiting, so a second call returns even if this wait fails.
    reaped_ = true;
    if (kill)
        ::kill(pid_, SIGKILL);
    while (waitpid(pid_, &status_, 0) < 0) {
        if (errno != EINTR) {
            status_ = 0; // reaped elsewhere (SIGCHLD ignored): its end is unknown
            return;
        }
    }
}

} // namespace pellmor::importing::access
