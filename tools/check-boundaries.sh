#!/usr/bin/env bash
# The layers of src/: src/CMakeLists.txt adds the folders lower ones first, and that list is the
# order this check holds the code to. A folder links (velmora_library DEPS, target_link_libraries)
# and includes only folders listed before it. Kernel folders reach for no widgets and no OpenGL,
# and include only kernel folders and the figure classes they read; a ui/ subfolder of a kernel
# folder holds its windows and dialogs and is exempt from both. The executable (app/main.cpp,
# target velmora) starts every module and stands above them all. Fails the test run, naming each
# link and include that breaks a rule.
#
# It runs at the start of every test run: one grep and one awk, as starting processes is what
# costs most on a loaded machine.
set -euo pipefail
here=${0%/*}
[ "$here" != "$0" ] || here=.
root=$(cd "$here/.." && pwd)
kernel="platform foundation document mesh nurbs subdiv implicit render fileio"
kernelReads="figures"
cd "$root/src"
folders=(*/)
folders=("${folders[@]%/}")

grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]*' \
  --include='*.h' --include='*.cpp' --include='*.c' . |
  awk -v folders="${folders[*]}" -v kernel="$kernel" -v reads="$kernelReads" '
  function fail(message) {
    print message > "/dev/stderr"
    bad = 1
  }
  # The links of every folder, once the order and all the folders files are read.
  function checkLinks(   f, text, call, rest, target, name) {
    if (linksChecked) return
    linksChecked = 1
    for (f in cmake) {
      text = cmake[f]
      while (match(text, /(velmora_library|target_link_libraries)\([^)]*\)/)) {
        call = substr(text, RSTART, RLENGTH)
        text = substr(text, RSTART + RLENGTH)
        if (call ~ /^target_link_libraries\([ \t]*velmora[ \t]/) continue  # the executable
        rest = call
        while (match(rest, /velmora_[a-z]+/)) {
          name = substr(rest, RSTART + 8, RLENGTH - 8)
          rest = substr(rest, RSTART + RLENGTH)
          if (name != f && (name in rank) && rank[name] > rank[f])
            fail(sprintf("src/%s/CMakeLists.txt: %s links velmora_%s, listed after it", f, f, name))
        }
      }
    }
  }
  BEGIN {
    split(kernel, k, " ")
    for (i in k) { isKernel[k[i]] = 1; kernelMay[k[i]] = 1 }
    split(reads, r, " ")
    for (i in r) kernelMay[r[i]] = 1
  }
  FILENAME == "CMakeLists.txt" {
    if (match($0, /^[ \t]*add_subdirectory\([a-z]+\)/)) {
      name = $0
      sub(/^[ \t]*add_subdirectory\(/, "", name)
      sub(/\).*/, "", name)
      rank[name] = ++ranks
    }
    next
  }
  FILENAME != "-" {
    f = FILENAME
    sub(/\/.*/, "", f)
    line = $0
    sub(/#.*/, "", line)
    cmake[f] = cmake[f] " " line
    next
  }
  {
    checkLinks()
    # ./folder/sub/file.h:12:#include "other/name.h
    path = $0; sub(/^\.\//, "", path); sub(/:.*/, "", path)
    lineNo = $0; sub(/^[^:]*:/, "", lineNo); sub(/:.*/, "", lineNo)
    what = $0; sub(/^[^:]*:[^:]*:[^<"]*[<"]/, "", what)
    from = path; sub(/\/.*/, "", from)
    to = what; sub(/\/.*/, "", to)
    if (path == "app/main.cpp") next  # the executable
    kernelFile = (from in isKernel) && path !~ /\/ui\//
    if (kernelFile && what ~ /^(QtWidgets|QWidget|QDialog|QMainWindow|QApplication|QOpenGL|QtOpenGL|GL\/)/)
      fail(sprintf("src/%s:%s: the kernel folder %s includes <%s>, a widget or OpenGL header", path, lineNo, from, what))
    if (what !~ /\// || from == to || !(to in rank) || !(from in rank)) next
    if (rank[to] > rank[from])
      fail(sprintf("src/%s:%s: %s includes %s/, listed after it", path, lineNo, from, to))
    else if (kernelFile && !(to in kernelMay))
      fail(sprintf("src/%s:%s: the kernel folder %s includes %s/ outside its ui/", path, lineNo, from, to))
  }
  END {
    checkLinks()
    n = split(folders, all, " ")
    for (i = 1; i <= n; ++i)
      if (!(all[i] in rank))
        fail(sprintf("src/%s is not listed in src/CMakeLists.txt, so it has no place in the order", all[i]))
    if (bad) {
      print "A link or include goes against the order of src/CMakeLists.txt or the reach of the kernel folders (above)." > "/dev/stderr"
      exit 1
    }
  }' CMakeLists.txt */CMakeLists.txt -
