// The two answers, read without echo through termios.
#include "PasswordPrompt.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace pellmor::konf {
namespace {

constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the signal handler needs to give the terminal its echo back.
int gTerminal = -1;
struct termios gSaved {};

extern "C" void restoreTerminalAndEnd(int signal)
{
    ::tcsetattr(gTerminal, TCSAFLUSH, &gSaved);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

[[noreturn]] void failWithErrno(const char* what)
{
    const int error = errno;
    throw std::runtime_error(std::string(what) + ": " + std::strerror(error));
}

// Echo is off while this lives. Ctrl-C at the prompt must not leave the
// administrator's shell without echo, so the ending signals restore it too;
// a signal that was ignored stays ignored.
class EchoOff {
public:
    explicit EchoOff(int terminal)
    {
        if (::tcgetattr(terminal, &gSaved) != 0)
            failWithErrno("cannot read the terminal's settings");
        gTerminal = terminal;
        struct sigaction restore {};
        restore.sa_handler = restoreTerminalAndEnd;
        sigemptyset(&restore.sa_mask);
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            ::sigaction(kEndingSignals[i], nullptr, &previous_[i]);
            if (previous_[i].sa_handler != SIG_IGN)
                ::sigaction(kEndingSignals[i], &restore, nullptr);
        }
        struct termios quiet = gSaved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        if (::tcsetattr(terminal, TCSAFLUSH, &quiet) != 0) {
            restoreSignals();
            failWithErrno("cannot turn the terminal's echo off");
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    ~EchoOff()
    {
        ::tcsetattr(gTerminal, TCSAFLUSH, &gSaved);
        restoreSignals();
    }

private:
    void restoreSignals()
    {
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
            ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
    std::array<struct sigaction, kEndingSignals.size()> previous_{};
};

// One line without its line end; nullopt when the input has ended before it.
std::optional<std::string> readLine(int fd)
{
    std::string line;
    for (;;) {
        char byte = 0;
        const ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failWithErrno("cannot read the password");
        if (got == 0) {
            if (line.empty())
                return std::nullopt;
            break;
        }
        if (byte == '\n')
            break;
        line += byte;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

[[noreturn]] void inputEnded() { throw std::runtime_error("the input ended before the password was given twice"); }

std::string answer(int fd)
{
    std::optional<std::string> line = readLine(fd);
    if (!line)
        inputEnded();
    return std::move(*line);
}

void show(int terminal, std::string_view text)
{
    // A prompt that does not show is no reason to give up: the answer can still be typed.
    while (!text.empty()) {
        const ssize_t written = ::write(terminal, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The Enter that ends an answer is not echoed either, hence the line feed
// after it, also when the input has ended.
std::string askOnce(int terminal, std::string_view prompt)
{
    show(terminal, prompt);
    std::optional<std::string> line = readLine(terminal);
    show(terminal, "\n");
    if (!line)
        inputEnded();
    return std::move(*line);
}

PasswordAnswers askOnTerminal()
{
    const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        failWithErrno("cannot open the terminal /dev/tty");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{terminal};
    const EchoOff echoOff(terminal);
    PasswordAnswers answers;
    answers.first = askOnce(terminal, "New database password: ");
    answers.second = askOnce(terminal, "The same password again: ");
    return answers;
}

} // namespace

PasswordAnswers askPasswordTwice()
{
    if (::isatty(STDIN_FILENO))
        return askOnTerminal();
    PasswordAnswers answers;
    answers.first = answer(STDIN_FILENO);
    answers.second = answer(STDIN_FILENO);
    return answers;
}

} // namespace pellmor::konf
