// Reading konf.ini whole and replacing it in one step. The new content goes
// into a temporary file beside the old one, which then takes its place by
// rename(2): the program reads either the old file or the new one, never a
// half-written one, and a failure leaves the old file as it was.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pellmor::konf {

// The message names the file and the system's reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string readWholeFile(const std::filesystem::path& file);

// The new file keeps the permission bits, owner and group of the old one. A
// symbolic link stays a link: the package links konf.ini beside the program to
// /etc/pellmor/konf.ini, and it is that file that is replaced.
void replaceFile(const std::filesystem::path& file, std::string_view bytes);

} // namespace pellmor::konf
