#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get on this machine, sets up
# the demo configuration in /etc/pellmor when none is there, and starts the
# installed program under a virtual X server. Run as root after a build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-packages.sh"
"$top/tools/build.sh"
cd "$top/build"
rm -f pellmor_*.deb
cpack -G DEB >/dev/null
package=$(ls "$top"/build/pellmor_*.deb)
echo "Installing $package"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "$package" >/dev/null

created=()
if [ ! -e /etc/pellmor/konf.ini ]; then
  pellmor-demo-db --setup /etc/pellmor --readings 5000
  created=(/etc/pellmor/konf.ini /etc/pellmor/pellmor-demo.db)
fi
cleanup() { ((${#created[@]})) && rm -f "${created[@]}"; return 0; }
trap cleanup EXIT

PYTHONPATH="$top/tests/e2e" "$top/tests/e2e/run-e2e.sh" "$top/tests/e2e/test_installed_e2e.py"
echo "The installed package starts: passed"
