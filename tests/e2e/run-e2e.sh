#!/usr/bin/env bash
# Runs one end-to-end test script under a virtual X server with its own
# session bus, on which the accessibility bus starts on demand.
set -euo pipefail
script=$1; shift
export XDG_RUNTIME_DIR=$(mktemp -d)
export NO_AT_BRIDGE=0
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 "$script" "$@"
