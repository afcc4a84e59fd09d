// Asking for a new password twice. On a terminal the answers are read from
// /dev/tty with echo off, so the password never shows on the screen; when
// standard input is no terminal its first two lines are the answers, so that
// scripts can pipe them in. A line ends at LF; a CR before it belongs to the
// line end.
#pragma once

#include <string>

namespace pellmor::konf {

struct PasswordAnswers {
    std::string first;
    std::string second;
};

// Throws std::runtime_error when the input ends before the second answer or
// the terminal cannot be used.
PasswordAnswers askPasswordTwice();

} // namespace pellmor::konf
