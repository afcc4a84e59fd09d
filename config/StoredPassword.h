// The stored form of the database password, [UIPWD] UIPWD= in konf.ini, and
// the konf.ini that holds it. The stored form must come back unchanged
// through the file: a line ends at CR or LF, the reader trims blanks and tabs
// around a value, takes one pair of enclosing quotes away and cuts it at 2,047
// characters, and "Fehler" counts as no value. So the scrambled password is
// written in double quotes when it begins or ends with a blank or is enclosed
// in quotes, and in its hex form (Scramble.h) when it would break the line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pellmor::config {

// The wanted text, or why it cannot be had.
class StoreResult {
public:
    static StoreResult done(std::string text) { return StoreResult(std::move(text), std::nullopt); }
    static StoreResult refused(std::string reason) { return StoreResult({}, std::move(reason)); }

    bool ok() const { return !reason_; }
    // Throw std::logic_error when asked for the side that is not there.
    const std::string& value() const;
    const std::string& reason() const;

private:
    StoreResult(std::string text, std::optional<std::string> reason)
        : text_(std::move(text)), reason_(std::move(reason))
    {
    }
    std::string text_;
    std::optional<std::string> reason_;
};

// The value to write after UIPWD= for password (UTF-8 text), as UTF-8 text;
// refused only for a zero byte or a password too long for a konf.ini line.
// "abcdefgh" is stored as "FIR]&):" followed by U+0005; "abcdc", scrambled to
// "FIR] ", as "\"FIR] \""; "-x", scrambled to LF "S", as "'0A53".
StoreResult storedPassword(std::string_view password);

// The bytes of konf.ini with the stored form of password set in [UIPWD]
// UIPWD= (see withValue), proved by reading them back as the program does.
StoreResult fileWithPassword(std::string_view fileBytes, std::string_view password);

} // namespace pellmor::config
