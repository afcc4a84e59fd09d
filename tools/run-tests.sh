#!/usr/bin/env bash
# Builds pellmor and runs the whole test suite, the end-to-end tests under a
# virtual X server included.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-packages.sh"
"$top/tools/build.sh"
cd "$top/build"
ctest --output-on-failure
