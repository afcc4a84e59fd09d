// scramble TEXT: the stored form of a database password for [UIPWD] UIPWD=.
// The administrator pastes it into konf.ini, so a password whose stored form
// the profile reader would not give back unchanged is refused with the
// reason: the password would silently be a different one.
#include "Commands.h"
#include "Output.h"

#include "config/StoredPassword.h"
#include "config/TextDecoding.h"

namespace pellmor::konf {

int runScramble(const std::vector<std::string>& arguments)
{
    const config::StoreResult stored = config::storedPassword(config::decodeConfigText(arguments.at(0)));
    if (!stored.ok()) {
        refusePassword(stored.reason());
        return 1;
    }
    writeLine(stdout, stored.value());
    return 0;
}

} // namespace pellmor::konf
