// The value after an option of a pellmor-konf command (--table T, --user U).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pellmor::konf {

// Takes words[i + 1] as the value of the option words[i] and moves i onto
// it. Throws ArgumentError when the option came before or has no value. A
// value typed on a terminal that does not speak UTF-8 arrives in its code
// page; it is decoded like konf.ini, so "Zählerwechsel" matches either way.
void takeOptionValue(std::optional<std::string>& slot, const std::vector<std::string>& words, std::size_t& i);

} // namespace pellmor::konf
