#include "ProgramFolder.h"

#include <unistd.h>

// Both places are relative, so that a package installed under another prefix
// and a build tree that was moved still find the program. The build sets them:
// the package's layout in packaging/Packaging.cmake, the build tree's in
// tools/demo/CMakeLists.txt.
#ifndef PELLMOR_PROGRAM_FROM_BINDIR
#error "PELLMOR_PROGRAM_FROM_BINDIR: the program's folder of the package seen from its bin folder"
#endif
#ifndef PELLMOR_PROGRAM_FROM_BUILT_TOOL
#error "PELLMOR_PROGRAM_FROM_BUILT_TOOL: the program's folder of the build tree seen from a tool's"
#endif

namespace pellmor::demo {
namespace {

namespace fs = std::filesystem;

bool holdsProgram(const fs::path& folder)
{
    std::error_code error;
    const fs::path program = folder / "pellmor";
    return fs::is_regular_file(program, error) && ::access(program.c_str(), X_OK) == 0;
}

} // namespace

fs::path runningToolFolder()
{
    std::error_code error;
    const fs::path self = fs::canonical("/proc/self/exe", error);
    return error ? fs::current_path() : self.parent_path();
}

ProgramFolder programFolderOf(const fs::path& toolFolder)
{
    const fs::path places[] = {
        toolFolder,
        (toolFolder / PELLMOR_PROGRAM_FROM_BINDIR).lexically_normal(),
        (toolFolder / PELLMOR_PROGRAM_FROM_BUILT_TOOL).lexically_normal(),
    };
    for (const fs::path& folder : places)
        if (holdsProgram(folder))
            return {folder, true};
    return {toolFolder, false};
}

} // namespace pellmor::demo
