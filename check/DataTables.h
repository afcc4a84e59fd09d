// Which tables the check offers: every table or view whose name begins with a
// lower-case "e" (eableablg1 is offered, EABL_EABLG_EANL is not), in the
// alphabetical order of a sorted list box.
#pragma once

#include <string>
#include <vector>

namespace pellmor::check {

std::vector<std::string> checkableTables(const std::vector<std::string>& allNames);

} // namespace pellmor::check
