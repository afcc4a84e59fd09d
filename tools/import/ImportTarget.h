// The database an import writes into: the one named with --into, else the
// one that konf.ini beside the program names, as the program itself reads it.
#pragma once

#include <filesystem>
#include <optional>

namespace pellmor::importing {

// The folder of the running program (links resolved): where pellmor,
// pellmor-import and konf.ini lie.
std::filesystem::path programFolder();

// Throws ImportError when neither names a database the import can write.
std::filesystem::path importTarget(const std::optional<std::filesystem::path>& into,
                                   const std::filesystem::path& konfFolder = programFolder());

} // namespace pellmor::importing
