// Reading konf.ini key by key. Most keys are read with the default "Fehler"
// ("error"), so a missing key and a key holding exactly that word look the
// same and are both taken as not configured.
#include "config/Settings.h"

#include "config/Scramble.h"
#include "config/StartupMessages.h"

#include <string_view>

namespace pellmor::config {
namespace {

constexpr std::string_view kMissing = "Fehler";
constexpr std::string_view kProviderPrefix = "Provider=";
constexpr std::string_view kNoCheckType = "No chosen Type of Meter Reading";
constexpr std::string_view kDefaultCheckCode = "01";

// The word compares exactly: "fehler" is a value like any other.
std::string readPiece(const ProfileFile& profile, std::string_view section, std::string_view key)
{
    std::string value = profile.value(section, key, kMissing);
    return value == kMissing ? std::string() : value;
}

// An empty DatSep gives no character to separate dates with, so "." stays.
// The separator is one byte; a first character outside ASCII cannot be one
// and leaves "." too, rather than a stray byte of its UTF-8 form.
void readDateSeparator(const ProfileFile& profile, Settings& settings)
{
    const std::string text = profile.value("Datum", "DatSep", ".");
    if (text.empty())
        return;
    settings.dateSeparatorText = text;
    const auto first = static_cast<unsigned char>(text.front());
    settings.dateSeparator = first < 0x80 ? static_cast<char>(first) : '.';
}

// The password completes the pair that UID leaves open ("User ID=alice;Password=")
// as one quoted value, so that its ";", "=", quotes and blanks stay part of it:
// a;b "c" is sent as "a;b ""c""". A UID that leaves no value open takes the
// [UIPWD] text as a piece of its own, as it stands.
std::string passwordPiece(std::string_view beforePassword, const std::string& password)
{
    std::string_view open = beforePassword;
    while (!open.empty() && (open.back() == ' ' || open.back() == '\t'))
        open.remove_suffix(1);
    if (password.empty() || open.empty() || open.back() != '=')
        return password;
    std::string quoted = "\"";
    for (const char c : password) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

} // namespace

SettingsRead readSettings(const ProfileFile& profile)
{
    SettingsRead read;
    Settings& settings = read.settings;

    readDateSeparator(profile, settings);

    settings.checkTypeText = profile.value("Check", "Check", "");
    if (settings.checkTypeText.empty())
        settings.checkTypeText = kNoCheckType;
    settings.checkTypeCode = profile.value("Check", "Check1", "");
    if (settings.checkTypeCode.empty())
        settings.checkTypeCode = kDefaultCheckCode;

    const std::string provider = profile.value("Provider", "Provider", kMissing);
    if (provider == kMissing) {
        // The program ends here, so nothing after the provider is read.
        read.providerMissing = true;
        return read;
    }
    settings.providerText = std::string(kProviderPrefix) + provider;

    settings.driver = readPiece(profile, "Driver", "Driver");
    settings.extend1 = readPiece(profile, "Extend1", "Extend1");
    settings.pfad = readPiece(profile, "Database", "Pfad");
    settings.uid = readPiece(profile, "UID", "UID");
    settings.uipwd = readPassword(profile);

    // The file supplies every separator and property name itself, e.g.
    // Driver=";Data Source=" and Pfad="/srv/audit/billing.db".
    const std::string beforePassword = settings.providerText + settings.driver + settings.extend1
        + settings.pfad + settings.uid;
    settings.connectionString = beforePassword + passwordPiece(beforePassword, settings.uipwd);
    return read;
}

std::string readPassword(const ProfileFile& profile)
{
    const std::string stored = readPiece(profile, "UIPWD", "UIPWD");
    if (const std::optional<std::string> password = passwordOfHexForm(stored))
        return *password;
    return UnscrambleText(stored);
}

std::optional<std::string> configurationFailure(const SettingsRead& read)
{
    if (read.providerMissing)
        return std::string(messages::kNoProvider);
    // "Provider=" alone: the provider value was empty.
    if (read.settings.providerText.size() <= kProviderPrefix.size())
        return std::string(messages::kNoConnectionString);
    return std::nullopt;
}

} // namespace pellmor::config
