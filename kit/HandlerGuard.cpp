#include "kit/HandlerGuard.h"

#include "kit/Desktop.h"

#include <cstdio>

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
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pellmor: unhandled error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "pellmor: unhandled error\n");
    }
}

} // namespace pellmor::ui
