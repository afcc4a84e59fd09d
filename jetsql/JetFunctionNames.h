// The catalogue of Jet 4.0's functions that every engine brings: the names a
// translated call goes out under. A call of IIf or DateDiff is sent to the
// engine's own implementation ("IIf" on SQLite, pellmor.iif on the server);
// a name not listed here, say Upper, is passed to the engine as written.
#pragma once

#include <span>
#include <string_view>

namespace pellmor::jetsql {

// In Jet's spelling ("IIf", "DateDiff", "StDev").
std::span<const std::string_view> jetFunctionNames();

} // namespace pellmor::jetsql
