#!/usr/bin/env python3
"""Checks that every folder includes only folders below it.

The layers, from the bottom; a folder may include its own headers and those
of any folder of a lower layer, never one of its own layer or above:

    spill                           temporary files (the standard library)
    jetsql digest config image      standard library, Qt Core, libcrypto, libjpeg
    engines                         the seam every engine implements
    engines/sqlite engines/postgres the engines
    data                            connection, datasets, scratch tables
    data/bind trail                 grid binding; the audit trail
    check crosstab export           the steps' routines without windows
    ui/kit                          the window kit
    ui                              every window
    app                             the program

tools/* may include any layer but the windows (tools/docs renders the
windows and may). The libraries of the outside world stay in their layer:
sqlite3.h in engines/sqlite and the tools that open SQLite themselves,
libpq-fe.h in engines/postgres and the import's server target, openssl in
digest, and nothing but the standard library in jetsql.

Usage: check_layering.py SOURCE_DIR; prints each breach and exits 1 if any.
"""
import os
import re
import sys

LAYERS = [
    ["spill"],
    ["jetsql", "digest", "config", "image"],
    ["engines"],
    ["engines/sqlite", "engines/postgres"],
    ["data"],
    ["data/bind", "trail"],
    ["check", "crosstab", "export"],
    ["ui/kit"],
    ["ui"],
    ["app"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
TOOLS = ["tools/konf", "tools/demo", "tools/import", "tools/docs"]
WINDOWS = ["ui", "ui/kit", "app"]
# Which folders may include the header of an outside library.
OUTSIDE = {
    "sqlite3.h": ["engines/sqlite", "tools/demo", "tools/import"],
    "libpq-fe.h": ["engines/postgres", "tools/import"],
    "openssl/": ["digest"],
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def folder_of(path):
    """The layered or tool folder a file or header belongs to, or None."""
    best = None
    for folder in list(RANK) + TOOLS:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def breaches(root):
    found = []
    for top in ["spill", "jetsql", "digest", "config", "image", "engines", "data", "trail", "check", "crosstab",
                "export", "ui", "app", "tools"]:
        for directory, _, names in sorted(os.walk(os.path.join(root, top))):
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    path = os.path.relpath(os.path.join(directory, name), root)
                    found.extend(judge_file(root, path))
    return found


def judge_file(root, path):
    found = []
    folder = folder_of(os.path.dirname(path))
    if folder is None:
        return [f"{path}: a folder that no layer names"]
    with open(os.path.join(root, path), encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                breach = judge(folder, match.group(1), match.group(2))
                if breach:
                    found.append(f"{path}:{number}: {breach}")
    return found


def judge(folder, bracket, header):
    if bracket == "<":
        for library, allowed in OUTSIDE.items():
            if header.startswith(library) and folder not in allowed:
                return f"<{header}> belongs to {' and '.join(allowed)}"
        if folder == "jetsql" and ("." in header or header.startswith("Q")):
            return f"<{header}>: the SQL reader uses the standard library only"
        return None
    target = folder_of(header.rsplit("/", 1)[0]) if "/" in header else folder
    if target is None or target == folder:
        return None
    if folder in TOOLS:
        if target in WINDOWS and folder != "tools/docs":
            return f'"{header}": the tools do not use the windows'
        return None
    if target in TOOLS:
        return f'"{header}": a tool\'s header in {folder}/'
    if RANK[target] >= RANK[folder]:
        return f'"{header}": {folder}/ may include only folders below it, not {target}/'
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    found = breaches(root)
    for line in found:
        print(line)
    print(f"{len(found)} includes out of their layer")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
