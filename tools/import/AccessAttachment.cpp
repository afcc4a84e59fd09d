/*
 * Unwraps an attachment's stored bytes. The 8-byte wrapper gives a form flag and the unwrapped
 * length. The body is then either inflated through Qt's qUncompress or taken as it stands.
 * Finally, the inner header's first word says where the file's own bytes begin. Each length is
 * checked against what was actually produced, and any mismatch throws std::runtime_error.
 */
#include "tools/import/AccessAttachment.h"

#include "tools/import/AccessValues.h"

#include <QByteArray>

#include <stdexcept>

namespace pellmor::importing::access {

namespace {

constexpr std::size_t kWrapper = 8;
constexpr std::uint32_t kDeflated = 1;
constexpr std::uint32_t kStored = 0;

std::uint32_t le32(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(readLittleEndian(reinterpret_cast<const unsigned char*>(bytes.data()) + at, 4));
}

} // namespace

std::string attachedFile(std::string_view stored)
{
    if (stored.size() < kWrapper)
        throw std::runtime_error("its attached file is shorter than its header");
    const std::uint32_t flag = le32(stored, 0);
    const std::uint32_t length = le32(stored, 4);
    std::string content;
    if (flag == kDeflated) {
        // qUncompress takes zlib's stream after the inflated length, big-endian.
        QByteArray deflated;
        deflated.reserve(static_cast<qsizetype>(stored.size()));
        // Prepends the length as four big-endian bytes (58 becomes 00 00 00 3a), the prefix
        // qUncompress expects.
        for (int shift = 24; shift >= 0; shift -= 8)
            deflated.append(static_cast<char>(length >> shift));
        deflated.append(stored.data() + kWrapper, static_cast<qsizetype>(stored.size() - kWrapper));
        const QByteArray inflated = qUncompress(deflated);
        // A failed inflate gives an empty array, which also fails here unless the declared length
        // is 0.
        if (inflated.size() != static_cast<qsizetype>(length))
            throw std::runtime_error("its attached file cannot be inflated");
        content = inflated.toStdString();
    } else if (flag == kStored) {
        content.assign(stored.substr(kWrapper));
        if (content.size() != length)
            throw std::runtime_error("its attached file is not as long as it says");
    } else {
        throw std::runtime_error("its attached file has an unknown form (" + std::to_string(flag) + ")");
    }
    // The inner header must be at least three words long and must not reach past the content. In
    // the example its length, 0x14 = 20, covers the three words and the 8-byte UTF-16 "txt", which
    // leaves the 38 file bytes.
    if (content.size() < 12 || le32(content, 0) > content.size() || le32(content, 0) < 12)
        throw std::runtime_error("its attached file's header is damaged");
    return content.substr(le32(content, 0));
}

} // namespace pellmor::importing::access
