#include "export/WorkbookProvenance.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace pellmor::exporting {

std::string isoTimeWithOffset(const QDateTime& time)
{
    // Qt writes no offset for local time and "Z" for UTC, so the offset is
    // written here, always as a sign with hours and minutes.
    const int offset = time.offsetFromUtc();
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return time.toString("yyyy-MM-ddTHH:mm:ss").toStdString() + suffix;
}

std::string operatingSystemUser()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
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
    if (::gethostname(name, sizeof name - 1) != 0)
        return std::string("(unknown: ") + std::strerror(errno) + ")";
    return name;
}

void stampFromSystem(WorkbookProvenance& provenance, const QDateTime& now)
{
    provenance.time = isoTimeWithOffset(now);
    provenance.user = operatingSystemUser();
    provenance.host = hostName();
}

} // namespace pellmor::exporting
