// A temporary directory for one test, removed when the test ends.
#pragma once

#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pellmor::test {

class TempDir {
public:
    TempDir();
    std::filesystem::path path() const;
    std::filesystem::path file(std::string_view name) const;
    // Writes bytes exactly as given (no newline translation) and returns the path.
    std::filesystem::path write(std::string_view name, std::string_view bytes) const;

private:
    QTemporaryDir dir_;
};

std::string readFileBytes(const std::filesystem::path& path);

// The file's size in bytes and its SHA-256 in lower-case hex, both as text,
// computed by Qt: the figures a trail entry gives for a file it wrote.
std::vector<std::string> fileSizeAndSha256(const std::filesystem::path& path);

} // namespace pellmor::test
