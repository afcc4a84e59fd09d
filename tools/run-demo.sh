#!/usr/bin/env bash
# Builds pellmor and starts it on the demo database. The demo database,
# konf.ini, konf1.txt and konf2.txt are created beside the program when missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-packages.sh"
"$top/tools/build.sh"
"$top/build/tools/demo/pellmor-demo-db" --setup "$top/build/app"
exec "$top/build/app/pellmor"
