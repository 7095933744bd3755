#!/usr/bin/env bash
# Installs what is missing, builds the program (only what it needs: not the tests, benchmarks or
# fuzz targets) and starts Velmora with the given files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
VELMORA_BUILD_TARGET=velmora "$root/tools/build.sh"
exec "${VELMORA_BUILD_DIR:-$root/build}/bin/velmora" "$@"
