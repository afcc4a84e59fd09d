// The commands of pellmor-konf. Each takes the arguments after its name,
// already counted by main, prints its result and returns the exit code.
#pragma once

#include "KonfLocation.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace pellmor::konf {

// Arguments a command refuses after main has counted them (an unknown option,
// a missing value). main answers it like a wrong count: the reason, the usage
// and exit code 2.
class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// get FILE SECTION KEY [DEFAULT]
int runGet(const std::vector<std::string>& arguments);
// show [FILE | --konf FILE]; programKonf is the konf.ini the program reads.
int runShow(const std::vector<std::string>& arguments, const ProgramKonf& programKonf);
// scramble TEXT
int runScramble(const std::vector<std::string>& arguments);
// set-password FILE
int runSetPassword(const std::vector<std::string>& arguments);
// query FILE [--table T] [--type TEXT] [--konf FILE]
int runQuery(const std::vector<std::string>& arguments, const ProgramKonf& programKonf);
// history [FILE | --konf FILE] [--since DATE] [--user U] [--action A]
// [--outcome succeeded|failed] [--csv], or history [FILE | --konf FILE] --verify ID
int runHistory(const std::vector<std::string>& arguments, const ProgramKonf& programKonf);

} // namespace pellmor::konf
