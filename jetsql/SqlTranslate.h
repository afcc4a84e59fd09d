// Turns a parsed Jet (Access) statement into SQL that an engine runs with
// Jet's functions in place, giving the rows Jet would; the target says what
// the engine writes its own way. #3/15/2024# becomes '2024-03-15', a & b
// keeps a NULL side as empty text, TOP 5 with ORDER BY keeps the ties at the
// cut, a text compared with 'Zähler' ignores case as Jet does.
#pragma once

#include "jetsql/SqlTarget.h"
#include "jetsql/SqlTree.h"

#include <string>

namespace pellmor::jetsql {

// DROP and CREATE come back as written. A TRANSFORM, a date that is none and a
// TOP this translation cannot place throw SqlSyntaxError at the node's position.
std::string translateFor(const ParsedStatement& statement, const SqlTarget& target);

} // namespace pellmor::jetsql
