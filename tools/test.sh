#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (GL and widget tests under Xvfb).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/check-boundaries.sh"
"$root/tools/build.sh" "$@"
build=${VELMORA_BUILD_DIR:-$root/build}
cd "$build"
# GUI test executables each start under a display of their own (xvfb-run, see cmake/VelmoraTargets.cmake).
ctest --output-on-failure -j "$(nproc)"
