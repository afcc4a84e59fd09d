// A reader of Windows profile files (konf.ini) that answers lookups the way
// the platform's GetPrivateProfileStringA does:
//
//   [Provider]            opens the section "Provider"
//   ; a note              is a comment
//   Provider = "SQLite"   gives "SQLite" for the key "provider"
//
// Names compare without regard to case; the first of duplicate sections is
// the one searched and the first of duplicate keys in it wins. The rules of a
// line are in ProfileGrammar.h.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace pellmor::config {

class ProfileFile {
public:
    // The platform reads into a buffer of 2,048 bytes with its terminating
    // zero, so a longer value comes back cut to this many characters.
    static constexpr std::size_t kMaxValueLength = 2047;

    // A missing or unreadable file gives an empty profile: every lookup then
    // answers with its default, and unreadReason says why.
    static ProfileFile load(const std::filesystem::path& file);
    // The bytes of a whole file, decoded by decodeConfigText.
    static ProfileFile parse(std::string_view bytes);

    // The value of the key, or defaultValue exactly as given when the section
    // or the key is missing.
    std::string value(std::string_view section, std::string_view key,
                      std::string_view defaultValue) const;

    // Why load found no file to read ("No such file or directory"); empty
    // when it read one.
    const std::string& unreadReason() const { return unreadReason_; }

private:
    using Entries = std::map<std::string, std::string>; // folded key name → value
    std::map<std::string, Entries> sections_;           // folded section name → its keys
    std::string unreadReason_;
};

} // namespace pellmor::config
