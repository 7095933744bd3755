#!/usr/bin/env bash
# tools/check-boundaries.sh on the source tree as it is, which must pass, and on a copy of the tree
# with one fault planted at a time, which must fail and name the planted link or include; a
# planted include that the rules allow must pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

"$root/tools/check-boundaries.sh"

mkdir -p "$work/tools"
cp "$root/tools/check-boundaries.sh" "$work/tools/"
cp -r "$root/src" "$work/src"
check="$work/tools/check-boundaries.sh"

# expect <case> <text the message must hold, or "pass">
expect() {
  local out
  if out=$("$check" 2>&1); then
    [ "$2" = pass ] && return
    echo "$1: the check passed" >&2
    failed=1
  elif [ "$2" = pass ]; then
    echo "$1: the check failed:" >&2
    echo "$out" >&2
    failed=1
  elif ! grep -qF -- "$2" <<<"$out"; then
    echo "$1: no \"$2\" in what the check said:" >&2
    echo "$out" >&2
    failed=1
  fi
}

# plant <file> <line>: a new file holding the line, removed again by unplant.
plant() {
  mkdir -p "$(dirname "$work/src/$1")"
  echo "$2" >"$work/src/$1"
  planted="$work/src/$1"
}
unplant() { rm -f "$planted"; }

plant document/NaPlanted.h '#include "app/CTalvixApp.h"'
expect "a lower folder includes a higher one" \
  "src/document/NaPlanted.h:1: document includes app/, listed after it"
unplant

plant mesh/ops/NaPlanted.cpp '  #  include <tools/add/NaMeshPrimitives.h>'
expect "an indented include in angle brackets" "src/mesh/ops/NaPlanted.cpp:1: mesh includes tools/"
unplant

plant render/NaPlanted.cpp '#include "view/Na3DView.h"'
expect "a kernel folder includes the views" \
  "src/render/NaPlanted.cpp:1: the kernel folder render includes view/ outside its ui/"
unplant

plant render/ui/NaPlanted.cpp '#include "view/Na3DView.h"'
expect "a kernel folder's ui/ includes the views" pass
unplant

plant fileio/native/NaPlanted.cpp '#include <QWidget>'
expect "a kernel folder includes a widget header" \
  "src/fileio/native/NaPlanted.cpp:1: the kernel folder fileio includes <QWidget>"
unplant

plant planted/NaPlanted.h '#include "foundation/NaBmp.h"'
expect "a folder missing from the list" "src/planted is not listed in src/CMakeLists.txt"
rm -rf "$work/src/planted"

cp "$work/src/document/CMakeLists.txt" "$work/document.cmake"
echo 'target_link_libraries(velmora_document PUBLIC velmora_view)' >>"$work/src/document/CMakeLists.txt"
expect "a lower folder links a higher one" "src/document/CMakeLists.txt: document links velmora_view"
cp "$work/document.cmake" "$work/src/document/CMakeLists.txt"

cp "$work/src/mesh/CMakeLists.txt" "$work/mesh.cmake"
sed -i 's/velmora_library(mesh DEPS/velmora_library(mesh DEPS velmora_subdiv/' "$work/src/mesh/CMakeLists.txt"
grep -q 'DEPS velmora_subdiv' "$work/src/mesh/CMakeLists.txt"
expect "a lower folder's library depends on a higher one" \
  "src/mesh/CMakeLists.txt: mesh links velmora_subdiv"
cp "$work/mesh.cmake" "$work/src/mesh/CMakeLists.txt"

# The order itself is what the check reads: listed the other way round, a true link fails.
sed -i 's/^add_subdirectory(foundation)$/add_subdirectory(FOUNDATION)/; s/^add_subdirectory(mesh)$/add_subdirectory(foundation)/; s/^add_subdirectory(FOUNDATION)$/add_subdirectory(mesh)/' \
  "$work/src/CMakeLists.txt"
expect "the list read in another order" "src/mesh/CMakeLists.txt: mesh links velmora_foundation"

exit $failed
