// get FILE SECTION KEY [DEFAULT]: the value the program would read, as it
// would read it. The names are decoded like the file, so a name typed on a
// Latin-1 terminal still finds its section; the default is passed on untouched
// because the reader hands a default back exactly as given.
#include "Commands.h"
#include "Output.h"

#include "config/ProfileFile.h"
#include "config/TextDecoding.h"

namespace pellmor::konf {

int runGet(const std::vector<std::string>& arguments)
{
    const std::filesystem::path file(arguments.at(0));
    const std::string section = config::decodeConfigText(arguments.at(1));
    const std::string key = config::decodeConfigText(arguments.at(2));
    const std::string defaultValue = arguments.size() > 3 ? arguments[3] : std::string();

    const config::ProfileFile profile = config::ProfileFile::load(file);
    writeLine(stdout, profile.value(section, key, defaultValue));
    return 0;
}

} // namespace pellmor::konf
