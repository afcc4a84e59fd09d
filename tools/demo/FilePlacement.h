// Puts finished files into place so that a failure cannot look like success:
// everything is written to a temporary file beside the target first, and only
// a complete file is moved to the target's name.
#pragma once

#include <filesystem>
#include <string_view>

namespace pellmor::demo {

// A temporary file beside its target ("konf.ini" → "konf.ini.tmp"), removed
// again unless it has been moved into place.
class TemporaryFile {
public:
    // A stale file of that name, left by a run that was killed, is removed first.
    explicit TemporaryFile(const std::filesystem::path& target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Gives the file the target's name. Without replace an existing target is
    // kept, the temporary file removed, and false returned. Throws on failure.
    bool moveTo(const std::filesystem::path& target, bool replace);

private:
    std::filesystem::path path_;
    bool placed_ = false;
};

// Writes the bytes to a new file; an existing file is left as it is.
// Returns whether the file was written. Throws when it cannot be written.
bool writeNewFile(const std::filesystem::path& target, std::string_view bytes);

} // namespace pellmor::demo
