/*
 * Gives a test a temporary directory that must exist at construction, paths and whole-file writes
 * inside it, and reads of any file as raw bytes, with its size and SHA-256 in hex for comparing
 * files.
 */
#include "support/TempDir.h"

#include <QCryptographicHash>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pellmor::test {

TempDir::TempDir()
{
    // A directory that could not be made throws at once instead of failing later writes.
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary directory");
}

std::filesystem::path TempDir::path() const
{
    return std::filesystem::path(dir_.path().toStdString());
}

std::filesystem::path TempDir::file(std::string_view name) const
{
    return path() / std::string(name);
}

std::filesystem::path TempDir::write(std::string_view name, std::string_view bytes) const
{
    const auto target = file(name);
    // trunc replaces an existing file; binary mode writes the bytes exactly as given.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a failed open and a failed write both throw.
    if (!out)
        throw std::runtime_error("cannot write " + target.string());
    return target;
}

std::string readFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    // Reads to the end in binary; an empty file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> fileSizeAndSha256(const std::filesystem::path& path)
{
    const QByteArray bytes = QByteArray::fromStdString(readFileBytes(path));
    // A 3-byte file gives {"3", followed by 64 lowercase hex digits}.
    return {std::to_string(bytes.size()),
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString()};
}

} // namespace pellmor::test
