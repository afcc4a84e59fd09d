// Who works where, as the operating system says: what the audit trail and a
// workbook's provenance record beside each step.
#pragma once

#include <string>

namespace pellmor::data {

// The name of the effective user: the password database's entry, else $USER,
// else the numeric user id.
std::string operatingSystemUser();

// The host name; an unreadable one is written as its cause.
std::string hostName();

// An offset from UTC in seconds as ISO 8601 writes it: "+01:00", "-03:30",
// and "+00:00" for UTC itself.
std::string utcOffsetText(int seconds);

} // namespace pellmor::data
