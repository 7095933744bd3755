#!/usr/bin/env bash
# Compiler launcher for the header check: each header only has to compile on its own, so the
# compiler stops after parsing (-fsyntax-only) and an empty object stands in for the output that
# the build system expects. A precompiled header (output *.gch) is compiled as usual. A leading
# launcher (ccache) may follow this script in the command.
set -euo pipefail
out=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  if [ "${args[$i]}" = "-o" ] && [ $((i + 1)) -lt ${#args[@]} ]; then
    out=${args[$((i + 1))]}
  fi
done
case "$out" in
  *.gch | *.pch) exec "$@" ;;
esac
"$@" -fsyntax-only
if [ -n "$out" ]; then
  : >"$out"
fi
