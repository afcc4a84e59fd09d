// The one place where an error the program must ignore is let go. The user
// sees nothing, but one warning line goes to the standard error stream through
// Qt's message handler (and so into the desktop's journal) with the step, the
// error, the engine's code and the SQL, so that "the cross tab shows nothing"
// can be traced to its cause.
#pragma once

#include <exception>
#include <string_view>
#include <utility>

namespace pellmor::data {

// Writes the warning line for an error that is let go at the named step.
void logIgnoredError(std::string_view step, const std::exception& error) noexcept;
void logIgnoredError(std::string_view step, std::exception_ptr error) noexcept;

// Calls fn; an exception it raises is logged and let go. Returns whether fn
// ran to its end.
template <typename Fn>
bool ignoringErrors(std::string_view step, Fn&& fn)
{
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (const std::exception& e) {
        logIgnoredError(step, e);
        return false;
    }
}

} // namespace pellmor::data
