/*
 * Asks the operating system who runs the program and on which host, and writes UTC offsets as ISO
 * 8601 does; the functions share no state.
 */
#include "trail/DesktopIdentity.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace pellmor::data {

std::string operatingSystemUser()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 where no size is set, and then 16384 bytes are tried; an entry too large
    // fails the lookup and falls back to $USER.
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name
        && *found->pw_name)
        return found->pw_name;
    // A user the password database does not know (a container's numeric id).
    if (const char* user = std::getenv("USER"); user && *user)
        return user;
    return std::to_string(::geteuid());
}

std::string hostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // One byte less than the buffer is offered, so the zero it started with still ends a name that
    // was cut off.
    if (::gethostname(name, sizeof name - 1) != 0)
        return std::string("(unknown: ") + std::strerror(errno) + ")";
    return name;
}

std::string utcOffsetText(int seconds)
{
    char out[16];
    // Wraps at a full day: -12600 seconds gives 210 minutes, written "-03:30".
    const int minutes = std::abs(seconds) / 60 % (24 * 60);
    std::snprintf(out, sizeof out, "%c%02d:%02d", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return out;
}

} // namespace pellmor::data
