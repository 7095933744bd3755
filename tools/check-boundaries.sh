#!/usr/bin/env bash
# Kernel folders must not reach for widgets or OpenGL; this fails the test run when one does.
# A ui/ subfolder of a kernel folder holds its dialogs and is exempt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kernel=(platform foundation document mesh nurbs subdiv implicit render fileio)
bad=0
for k in "${kernel[@]}"; do
  d="$root/src/$k"
  [ -d "$d" ] || continue
  # A ui/ subfolder (the render window and its sheets) is a user-interface folder of its own.
  if grep -rnE --exclude-dir=ui '#include\s*[<"](QtWidgets|QWidget|QDialog|QMainWindow|QApplication|QOpenGL|GL/|QtOpenGL)' "$d"; then
    bad=1
  fi
done
if [ $bad -ne 0 ]; then
  echo "A kernel folder includes widgets or OpenGL (above)." >&2
  exit 1
fi

# Folders include one another in one direction only. The executable's main starts every module
# and stands above them all, so it is left out.
edges=$(cd "$root/src" && grep -rHoE '^#include "[a-z]+/' --include='*.h' --include='*.cpp' . |
  grep -v '^\./app/main\.cpp:' |
  sed -E 's|^\./([a-z]+)/[^:]*:#include "([a-z]+)/$|\1 \2|' |
  awk '$1 != $2' | while read -r a b; do [ -d "$b" ] && echo "$a $b"; done | sort -u)
if ! loops=$(echo "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
  echo "Folders include one another in a loop:" >&2
  echo "$loops" >&2
  exit 1
fi
