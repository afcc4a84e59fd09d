// Where the program pellmor lies, seen from one of its tools: the folder in
// which it reads konf.ini, konf1.txt and konf2.txt. pellmor-konf and
// pellmor-import read the konf.ini the program reads, wherever they run:
//
//   installed   /usr/bin/pellmor-konf, a link to /usr/lib/pellmor/pellmor-konf,
//               runs in /usr/lib/pellmor beside pellmor    → /usr/lib/pellmor
//   a copy      /usr/local/bin/pellmor-konf                → /usr/local/lib/pellmor
//   build tree  build/tools/konf/pellmor-konf              → build/app
#pragma once

#include <filesystem>

namespace pellmor::demo {

struct ProgramFolder {
    std::filesystem::path path;
    // false: none of the places holds pellmor, and path is the tool's own folder.
    bool programFound = false;
};

// The folder of the running executable, links resolved; the current folder
// when the system does not tell.
std::filesystem::path runningToolFolder();

// The first of these places that holds the program pellmor: the tool's own
// folder (the package puts the tools beside the program), the program's folder
// of the package seen from the folder of the programs on the path
// (../lib/pellmor from /usr/bin), and the program's folder of the build tree
// seen from a tool's (../../app from build/tools/konf). Without pellmor in any
// of them, the tool's own folder.
ProgramFolder programFolderOf(const std::filesystem::path& toolFolder);

} // namespace pellmor::demo
