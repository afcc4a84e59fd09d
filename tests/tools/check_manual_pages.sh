#!/usr/bin/env bash
# The package's manual pages render without a warning and name every option
# that their tool's usage names (the usage printed by TOOL --help, which must
# succeed); the desktop entry passes desktop-file-validate when it is there.
# Usage: check_manual_pages.sh MAN_DIR DESKTOP_FILE TOOL...
# MAN_DIR holds the pages with the version filled in (build/man/NAME.1).
set -uo pipefail
man_dir=$1 desktop=$2
shift 2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for page in "$man_dir"/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l -Tutf8 "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page") renders with warnings: $warnings"
done

for tool in "$@"; do
  name=$(basename "$tool")
  page=$man_dir/$name.1
  [ -f "$page" ] || { fail "$name has no manual page"; continue; }
  usage=$("$tool" --help) || { fail "$name --help ended with $?"; continue; }
  # The page writes an option as roff does, each hyphen escaped: \-\-konf.
  for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$usage" | sort -u); do
    grep -qF -- "${option//-/\\-}" "$page" || fail "$name.1 does not name $option"
  done
done

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate $(basename "$desktop")"
else
  echo "desktop-file-validate is not installed: the desktop entry is not checked"
fi
exit $failed
