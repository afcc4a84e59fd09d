#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get on this machine, checks
# its manual pages, its desktop entry and its tools, sets up the demo
# configuration in /etc/pellmor when none is there, and starts the installed
# program under a virtual X server. Run as root after a build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-packages.sh"
"$top/tools/build.sh"
cd "$top/build"
rm -f pellmor_*.deb
cpack -G DEB >/dev/null
package=$(ls "$top"/build/pellmor_*.deb)

fail() { echo "check-package: $*" >&2; exit 1; }

# Debian's container images leave manual pages out of every package they
# install, and groff's macros with them, which man needs to render a page: a
# path-exclude in /etc/dpkg/dpkg.cfg.d (debian:*-slim's "docker", an
# "excludes"). The check is to see what a desktop system installs, so dpkg is
# told to let those paths in again (a --path-include given to dpkg comes after
# the files' filters and wins), and man's own packages are installed once more
# with their files.
keep=()
if grep -hqs '^[[:space:]]*path-exclude.*/usr/share/\(man\|groff\)' /etc/dpkg/dpkg.cfg.d/*; then
  keep=(-o 'DPkg::Options::=--path-include=/usr/share/man/*' -o 'DPkg::Options::=--path-include=/usr/share/groff/*')
  echo "dpkg leaves manual pages out here; installing with them"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "${keep[@]}" man-db groff-base >/dev/null
fi

echo "Installing $package"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "${keep[@]}" "$package" >/dev/null

# The manual pages: in place, compressed, and shown by man.
for page in pellmor pellmor-konf pellmor-import pellmor-demo-db; do
  [ -f "/usr/share/man/man1/$page.1.gz" ] || fail "/usr/share/man/man1/$page.1.gz is missing"
done
manual=$(MANPAGER=cat MANWIDTH=80 man -P cat pellmor-import 2>&1) || fail "man pellmor-import failed: $manual"
grep -q 'bring Access files and CSV exports' <<<"$manual" || fail "man pellmor-import shows no manual page: $manual"
grep -q 'EXIT STATUS' <<<"$manual" || fail "man pellmor-import shows no EXIT STATUS: $manual"
echo "man pellmor-import: passed"

# The desktop entry, as the desktop's menus read it.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate /usr/share/applications/pellmor.desktop
  echo "desktop-file-validate pellmor.desktop: passed"
fi

# The tools print their usage when asked.
for tool in pellmor-konf pellmor-import pellmor-demo-db; do
  "$tool" --help >/dev/null || fail "$tool --help failed"
done

created=()
if [ ! -e /etc/pellmor/konf.ini ]; then
  pellmor-demo-db --setup /etc/pellmor --readings 5000
  created=(/etc/pellmor/konf.ini /etc/pellmor/pellmor-demo.db)
fi
cleanup() { ((${#created[@]})) && rm -f "${created[@]}"; return 0; }
trap cleanup EXIT

# pellmor-konf, run through its link on the path, reads the konf.ini of the
# program in /usr/lib/pellmor, the link to /etc/pellmor/konf.ini; on the demo
# that database opens (an administrator's own konf.ini may name a server that
# is not to be reached from here).
if ((${#created[@]})); then
  shown=$(pellmor-konf show) || fail "pellmor-konf show failed: $shown"
  grep -q '^Database: opened$' <<<"$shown" || fail "pellmor-konf show opened no database: $shown"
  echo "pellmor-konf show on the program's konf.ini: passed"
fi

PYTHONPATH="$top/tests/e2e" "$top/tests/e2e/run-e2e.sh" "$top/tests/e2e/test_installed_e2e.py"
echo "The installed package starts: passed"
