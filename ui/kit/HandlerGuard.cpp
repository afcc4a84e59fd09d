#include "ui/kit/HandlerGuard.h"

#include "engines/IgnoredErrors.h"
#include "ui/kit/Desktop.h"


namespace pellmor::ui {
namespace {
ExceptionHandler& installed()
{
    static ExceptionHandler handler;
    return handler;
}
} // namespace

void setApplicationExceptionHandler(ExceptionHandler handler) { installed() = std::move(handler); }

void handleEscapedException(std::exception_ptr error)
{
    // A scripted end of the process is not an error: it leaves the handler.
    try {
        std::rethrow_exception(error);
    } catch (const ProcessEnded&) {
        throw;
    } catch (...) {
    }
    if (installed()) {
        installed()(error);
        return;
    }
    data::logIgnoredError("an event handler", error);
}

} // namespace pellmor::ui
