#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the program into build/ and the tests (with AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-tests/, and runs every test. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLOUDCFG_TESTS=OFF >/dev/null
cmake --build build -j2
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Debug -DCLOUDCFG_SANITIZE=ON -DCLOUDCFG_TESTS=ON >/dev/null
cmake --build build-tests -j2
export QT_QPA_PLATFORM=offscreen
cd build-tests
ctest --output-on-failure -j2 "$@"
