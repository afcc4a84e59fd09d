#include "tools/import/AccessHeader.h"

#include "tools/import/ImportSource.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace pellmor::importing::access {

namespace {

// From offset 0x18 the header is scrambled with RC4 under a key that every
// Jet and ACE file shares (0x6b39dac7, little-endian), 126 bytes in Jet 3 and
// 128 bytes later. Decoding it needs no secret.
constexpr std::size_t kScrambledStart = 0x18;
constexpr std::array<unsigned char, 4> kHeaderKey{0xc7, 0xda, 0x39, 0x6b};

constexpr std::size_t kVersionOffset = 0x14;
// Access 2010 and later can set the second byte of the version field (0x0103
// for an ACE 14 file, 259 as a number); the engine is named by the first
// byte alone, as libmdb reads it.
constexpr std::uint32_t kVersionByte = 0xff;
constexpr std::uint32_t kLaterAccessFlag = 0x100;
struct Version {
    Engine engine;
    const char* format;
};
// Indexed by the version code at 0x14 (the names mdb-ver prints, spaced).
constexpr std::array<Version, 7> kVersions{{{Engine::Jet3, "Jet 3"},
                                            {Engine::Jet4, "Jet 4"},
                                            {Engine::Ace, "ACE 12"},
                                            {Engine::Ace, "ACE 14"},
                                            {Engine::Ace, "ACE 15"},
                                            {Engine::Ace, "ACE 16"},
                                            {Engine::Ace, "ACE 17"}}};
constexpr std::size_t kCodePageOffset = 0x3c;
constexpr std::size_t kPasswordOffset = 0x42;
constexpr std::size_t kCreationDateOffset = 0x72;

void rc4(std::string& bytes, std::size_t start, std::size_t length)
{
    std::array<unsigned char, 256> state{};
    for (int i = 0; i < 256; ++i)
        state[i] = static_cast<unsigned char>(i);
    unsigned j = 0;
    for (unsigned i = 0; i < 256; ++i) {
        j = (j + state[i] + kHeaderKey[i % kHeaderKey.size()]) & 0xff;
        std::swap(state[i], state[j]);
    }
    unsigned a = 0;
    unsigned b = 0;
    for (std::size_t n = 0; n < length; ++n) {
        a = (a + 1) & 0xff;
        b = (b + state[a]) & 0xff;
        std::swap(state[a], state[b]);
        bytes[start + n] = static_cast<char>(static_cast<unsigned char>(bytes[start + n])
                                             ^ state[(state[a] + state[b]) & 0xff]);
    }
}

std::uint32_t le32(std::string_view bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// The password field holds the password XOR-ed with constant bytes, which the
// RC4 decoding above has already removed: an unprotected Jet 3 file has zeros
// there (20 bytes). Jet 4 and ACE store 40 bytes (UTF-16) and mix them once
// more with the four bytes of the whole days of the creation date at 0x72, so
// an unprotected file repeats those four bytes (e.g. "c9 b0 00 00" ten times
// for day 45257) where a protected one differs.
bool passwordSet(std::string_view page, Engine engine)
{
    const std::size_t length = engine == Engine::Jet3 ? 20 : 40;
    std::array<unsigned char, 4> mask{};
    if (engine != Engine::Jet3) {
        double created = 0;
        std::memcpy(&created, page.data() + kCreationDateOffset, sizeof created);
        if (std::isfinite(created) && std::fabs(created) < 2147483647.0) {
            const auto days = static_cast<std::uint32_t>(static_cast<std::int32_t>(created));
            for (int i = 0; i < 4; ++i)
                mask[i] = static_cast<unsigned char>(days >> (8 * i));
        }
    }
    for (std::size_t i = 0; i < length; ++i)
        if ((static_cast<unsigned char>(page[kPasswordOffset + i]) ^ mask[i % 4]) != 0)
            return true;
    return false;
}

[[noreturn]] void fail(const std::filesystem::path& file, const std::string& reason)
{
    throw ImportError(file.string(), "", 0, reason);
}

} // namespace

bool hasAccessSignature(std::string_view firstBytes)
{
    if (firstBytes.size() < 19)
        return false;
    const std::string_view name = firstBytes.substr(4, 15);
    return firstBytes[0] == 0 && firstBytes[1] == 1 && (name == "Standard Jet DB" || name == "Standard ACE DB");
}

AccessHeader decodeAccessHeader(std::string_view firstPage)
{
    if (firstPage.size() < 2048 || !hasAccessSignature(firstPage))
        throw ImportError("", "", 0, "the file is not an Access database (.mdb or .accdb)");
    AccessHeader header;
    const std::uint32_t code = le32(firstPage, kVersionOffset);
    const std::uint32_t version = code & kVersionByte;
    const bool known = version < kVersions.size()
                       && ((code & ~kVersionByte) == 0 || (code & ~kVersionByte) == kLaterAccessFlag);
    if (!known || (code != version && kVersions[version].engine != Engine::Ace))
        throw ImportError("", "", 0, "the file is an Access database of a version this import does not know (code "
                                         + std::to_string(code) + ")");
    header.engine = kVersions[version].engine;
    header.format = kVersions[version].format;
    header.pageSize = header.engine == Engine::Jet3 ? 2048 : 4096;
    std::string page(firstPage.substr(0, 2048));
    rc4(page, kScrambledStart, header.engine == Engine::Jet3 ? 126 : 128);
    header.codePage = static_cast<std::uint16_t>(le32(page, kCodePageOffset) & 0xffff);
    header.passwordSet = passwordSet(page, header.engine);
    return header;
}

AccessHeader readAccessHeader(const std::filesystem::path& file)
{
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status))
        fail(file, "the file does not exist");
    if (std::filesystem::is_directory(status))
        fail(file, "this is a folder, not an Access file");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        fail(file, std::string("the file cannot be read: ") + std::strerror(errno));
    std::string page(2048, '\0');
    in.read(page.data(), static_cast<std::streamsize>(page.size()));
    page.resize(static_cast<std::size_t>(in.gcount()));
    if (page.empty())
        fail(file, "the file is empty");

    AccessHeader header;
    try {
        header = decodeAccessHeader(page);
    } catch (const ImportError& e) {
        fail(file, e.reason());
    }
    if (header.passwordSet)
        fail(file, "the file is protected by a password: remove it in Access (open the file exclusively, then File, "
                   "Info, Decrypt Database) and import again");
    // Access allocates its files in whole pages; anything else was cut off
    // while copying, and libmdb would read the missing pages as garbage.
    const auto size = std::filesystem::file_size(file, error);
    if (!error && size % header.pageSize != 0)
        fail(file, "the file is incomplete: its size is not a whole number of database pages (was it cut off "
                   "while copying?)");
    return header;
}

} // namespace pellmor::importing::access
