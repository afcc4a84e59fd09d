// Small helpers shared by the benchmark programs: wall-clock timing, the
// process's memory figures, and running the sqlite3 shell side by side.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace pellmor::bench {

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A field of /proc/self/status in kB, such as "VmRSS" or "VmHWM".
inline long statusKb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

// Wall time of a shell command; exits the benchmark when the command fails.
inline double timeShell(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
    return secondsSince(start);
}

inline std::string shellQuote(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct SideBySide {
    double shellMedian;
    double programMedian;
};

// Runs the shell command and the program's work in turn, three rounds after
// one round that warms the page cache, and gives the median of each.
inline SideBySide timeSideBySide(const std::string& shellCommand, const std::function<void()>& programWork)
{
    timeShell(shellCommand);
    std::vector<double> shell, program;
    for (int round = 0; round < 3; ++round) {
        shell.push_back(timeShell(shellCommand));
        const auto start = std::chrono::steady_clock::now();
        programWork();
        program.push_back(secondsSince(start));
    }
    std::sort(shell.begin(), shell.end());
    std::sort(program.begin(), program.end());
    return {shell[1], program[1]};
}

inline void printSideBySide(const char* shellWork, const char* programWork, const SideBySide& times)
{
    std::printf("%-52s median %.3f s\n", shellWork, times.shellMedian);
    std::printf("%-52s median %.3f s  (%.2f x the shell)\n", programWork, times.programMedian,
                times.programMedian / times.shellMedian);
}

} // namespace pellmor::bench
