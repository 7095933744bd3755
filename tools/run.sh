#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmora with the given files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh"
exec "${VELMORA_BUILD_DIR:-$root/build}/bin/velmora" "$@"
