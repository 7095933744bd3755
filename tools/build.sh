#!/usr/bin/env bash
# Configures and builds into build/ (or $VELMORA_BUILD_DIR). Extra arguments go to CMake. Builds
# every target, or only $VELMORA_BUILD_TARGET and what it needs when that is set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" ${VELMORA_BUILD_TARGET:+--target "$VELMORA_BUILD_TARGET"}
