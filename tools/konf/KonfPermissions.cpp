// Whether a konf.ini with a password is open to more readers than its owner.
#include "KonfPermissions.h"
#include "SecretMasking.h"

#include <cstdio>
#include <system_error>

namespace pellmor::konf {
namespace {

bool holdsPassword(const config::Settings& settings)
{
    // Masking changes the text only where a password pair has a value.
    return !settings.uipwd.empty() || maskPasswordValues(settings.connectionString) != settings.connectionString;
}

} // namespace

std::optional<std::string> readableByOthersWarning(const std::filesystem::path& konf,
                                                   const config::Settings& settings)
{
    if (!holdsPassword(settings))
        return std::nullopt;
    using std::filesystem::perms;
    std::error_code error;
    // Through a link to the file itself, whose mode is the one that counts.
    const perms mode = std::filesystem::status(konf, error).permissions();
    if (error || (mode & (perms::group_read | perms::others_read)) == perms::none)
        return std::nullopt;
    char octal[8];
    std::snprintf(octal, sizeof octal, "%03o", static_cast<unsigned>(mode & perms::mask));
    return "warning: " + konf.string() + " holds a database password and can be read by others than its owner (mode "
        + octal + "); make it readable by its owner alone: chmod 600 " + konf.string();
}

} // namespace pellmor::konf
