#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds into build/ and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLOUDCFG_TESTS=OFF >/dev/null
cmake --build build -j2
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "No display found: cloudcfg is a desktop program and needs one (DISPLAY or WAYLAND_DISPLAY)."
    echo "The program is built: build/bin/cloudcfg. Start it from a desktop session, or under a"
    echo "virtual display with: xvfb-run build/bin/cloudcfg"
    exit 1
fi
exec build/bin/cloudcfg "$@"
