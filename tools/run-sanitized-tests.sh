#!/usr/bin/env bash
# Builds pellmor with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the tests without windows there once: a read after
# free, an overflow or undefined behaviour fails the test that meets it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-packages.sh"
cmake -S "$top" -B "$top/build-asan" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DPELLMOR_SANITIZE=address >/dev/null
cmake --build "$top/build-asan" -j"$(nproc)"
cd "$top/build-asan"
# handle_segv=0: a test makes the Access reader's worker die of a real
# segmentation fault and expects just that of it.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=0:handle_segv=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest -L core --output-on-failure
