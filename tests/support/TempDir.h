// A temporary directory for one test, removed when the test ends.
#pragma once

#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <string_view>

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

} // namespace pellmor::test
