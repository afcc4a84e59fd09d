// The program's start-up open of the database, step by step as it does it.
#include "DatabaseOpen.h"
#include "SecretMasking.h"

#include "config/StartupMessages.h"
#include "engines/DbError.h"

#include <exception>

namespace pellmor::konf {
namespace {

// Other, and any value not listed, falls to the connection-failure message.
const char* messageOfKind(data::ErrorKind kind)
{
    switch (kind) {
    case data::ErrorKind::Database:
        return messages::kDatabaseFailure;
    case data::ErrorKind::InputOutput:
        return messages::kInputOutputFailure;
    case data::ErrorKind::Other:
        break;
    }
    return messages::kConnectionFailure;
}

OpenFailure programFailure(const char* message, const std::string& reason)
{
    // settingsRefused is false because this failure came from opening, not from the settings.
    return OpenFailure{false, terminalText(message), reason};
}

} // namespace

std::string terminalText(std::string_view message)
{
    std::string out;
    // A "\r" right after a newline is skipped, while a lone "\r" stays: "A\n\rB \n\r" builds "A\nB
    // \n", and the trim below leaves "A\nB".
    for (std::size_t i = 0; i < message.size(); ++i) {
        out += message[i];
        if (message[i] == '\n' && i + 1 < message.size() && message[i + 1] == '\r')
            ++i;
    }
    // Only trailing newlines, carriage returns and spaces go; tabs stay.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out;
}

std::optional<OpenFailure> openDatabase(data::Connection& connection, const config::Settings& settings)
{
    try {
        connection.setConnectionString(settings.connectionString);
        connection.setProvider(settings.providerText);
    } catch (const std::exception& error) {
        // A refused setting ends here with an empty message and the masked reason.
        return OpenFailure{true, {}, maskPasswordsIn(error.what(), settings)};
    }
    // A failed open is tried once more at once, as the program does; only the
    // second failure decides the message.
    try {
        connection.open();
        return std::nullopt;
    } catch (const std::exception&) {
    }
    try {
        connection.setConnected(true);
        return std::nullopt;
    } catch (const data::DbError& error) {
        return programFailure(messageOfKind(error.kind()), maskPasswordsIn(error.what(), settings));
    } catch (const std::exception& error) {
        return programFailure(messages::kConnectionFailure, maskPasswordsIn(error.what(), settings));
    }
}

} // namespace pellmor::konf
