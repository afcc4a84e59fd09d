// A piece of libmdb work in a process of its own. libmdb trusts the file it
// reads: on a damaged file it can crash (a damaged page map made it read out
// of bounds), loop without end (a cut-off catalog made it add properties
// until memory ran out) or print to stdout. None of that may take the import
// down or end it without a word, so every call into libmdb happens in a
// child forked for one job, which sends its results through a pipe
// (AccessWire.h) and then ends:
//   - a crash (any signal) ends the child only; the import reports the file
//     as damaged, with the row it had reached;
//   - a child that sends nothing for the stall time is killed and reported;
//   - the child's address space is capped above what it starts with, and
//     its processor time too (WorkerLimits), so a runaway allocation or loop
//     ends the child within seconds, not the whole machine's memory;
//   - its stdout and stderr go to a pipe whose lines are logged (category
//     pellmor.import.access, info level), so libmdb's warnings never mix
//     with the tool's one-line messages;
//   - it never writes a core file.
// The child is a fork without exec: it needs no helper program, the job is
// an ordinary function, and rows stream through the pipe with the pipe's
// back-pressure, so memory stays bounded. The import is single-threaded
// around these calls, which is what makes libc usable in the forked child.
#pragma once

#include "tools/import/AccessWire.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace pellmor::importing::access {

// The child crashed, stalled or ended without finishing; what() says which
// (the file is then damaged, since libmdb reads every sound file).
class WorkerFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a child may take: address space above what it starts with, and
// seconds of processor time (0: no limit of its own).
struct WorkerLimits {
    std::uint64_t memoryHeadroom = std::uint64_t{2} << 30;
    unsigned cpuSeconds = 0;
};

struct Message {
    MessageKind kind;
    std::string_view payload; // valid until the next call of next()
};

class Worker {
public:
    // The job runs in the child and writes its messages; an exception it
    // lets escape is sent as a failure (an ImportError with its table and row).
    using Job = std::function<void(MessageWriter&)>;

    Worker(const Job& job, std::chrono::milliseconds stallTimeout, const WorkerLimits& limits = {});
    // Kills the child if it still runs, and reaps it.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The next message; nullopt once the child has ended cleanly after its
    // last one. Throws WorkerFailure.
    std::optional<Message> next();

private:
    void readAvailable();
    void drainOutput();
    void logOutput(bool all);
    [[noreturn]] void fail(const std::string& reason);
    void reap(bool kill);

    pid_t pid_ = -1;
    int data_ = -1;
    int output_ = -1;
    std::chrono::milliseconds stallTimeout_;
    WorkerLimits limits_;
    FrameBuffer frames_;
    std::string outputText_;
    int status_ = 0;
    bool reaped_ = false;
};

} // namespace pellmor::importing::access
