// Every handler connected to a signal runs through guarded(): an exception
// that escapes it goes to the application-wide exception handler and never
// crosses the Qt event loop.
#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace pellmor::ui {

using ExceptionHandler = std::function<void(std::exception_ptr)>;

void setApplicationExceptionHandler(ExceptionHandler handler);
void handleEscapedException(std::exception_ptr error);

template <typename Fn>
void guarded(Fn&& fn)
{
    try {
        std::forward<Fn>(fn)();
    } catch (...) {
        handleEscapedException(std::current_exception());
    }
}

} // namespace pellmor::ui
