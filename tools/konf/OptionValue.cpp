/*
 * Takes one option's value for pellmor-konf commands, refusing repeats and missing values.
 */
#include "OptionValue.h"

#include "Commands.h"

#include "config/TextDecoding.h"

namespace pellmor::konf {

void takeOptionValue(std::optional<std::string>& slot, const std::vector<std::string>& words, std::size_t& i)
{
    const std::string& option = words[i];
    // The repeat is checked first: "--user a --user" reports "given twice".
    if (slot)
        throw ArgumentError(option + " given twice");
    if (i + 1 >= words.size())
        throw ArgumentError(option + " needs a value");
    slot = config::decodeConfigText(words[++i]);
}

} // namespace pellmor::konf
