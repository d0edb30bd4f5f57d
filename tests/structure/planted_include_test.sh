#!/usr/bin/env bash
# Plants includes and links that break the layers in a scratch tree, in every
# form the compiler and CMake accept; the check must fail and name each one,
# and pass once they are gone.
set -euo pipefail
check=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
s=$tmp/src
mkdir -p "$s/link" "$s/ui" "$s/custdata" "$s/cli" "$s/platform" "$s/text" "$s/servicelog" "$s/transfer"
printf '#include "platform/clock.h"\n#include "link/frame.h"\n#include "frame.h"\n' >"$s/link/ok.cpp"
printf '#include "text/cp437.h"\n#include <vector>\n#include "../text/cp437.h"\n' >"$s/ui/ok.h"
printf '// #include "ui/window.h"\n/* #include "ui/window.h"\n#include "ui/window.h" */\n' >"$s/link/ok_comments.cpp"
printf "int x;\n" >"$s/ui/window.h"
printf "int y;\n" >"$s/text/cp437.h"
printf '#include <sqlite3.h>\n#include "platform/file_places.h"\n' >"$s/servicelog/ok.cpp"
printf '#include "servicelog/service_log.h"\n' >"$s/transfer/ok.cpp"
printf 'add_library(kvx_link STATIC ok.cpp)\ntarget_link_libraries(kvx_link PUBLIC kvx_platform)\n' >"$s/link/CMakeLists.txt"
printf 'add_library(kvx_ui STATIC ok.cpp)\ntarget_link_libraries(kvx_ui PUBLIC kvx_text\n  kvx_platform)\n' >"$s/ui/CMakeLists.txt"
printf 'add_library(kvx_platform STATIC a.cpp)\n' >"$s/platform/CMakeLists.txt"
printf 'add_library(kvx_text STATIC a.cpp)\n' >"$s/text/CMakeLists.txt"
clean=$(find "$s" -type f | sort)

# file<TAB>content<TAB>what the check must say
planted=(
  "link/quoted.cpp	#include <vector>\n#include \"ui/window.h\"\n	link/quoted.cpp: includes \"ui/window.h\""
  "link/angled.cpp	#include <ui/window.h>\n	link/angled.cpp: includes <ui/window.h>"
  "link/relative.cpp	#include \"../ui/window.h\"\n	link/relative.cpp: includes \"../ui/window.h\""
  "link/spaced.cpp	  #  include \"ui/window.h\"\n	link/spaced.cpp: includes \"ui/window.h\""
  "link/after_comment.cpp	/* why */ #include \"ui/window.h\"\n	link/after_comment.cpp: includes \"ui/window.h\""
  "link/after_block.cpp	/* a comment\n   over lines */ #include \"ui/window.h\" // trailing\n	link/after_block.cpp: includes \"ui/window.h\""
  "link/codes.def	#include \"ui/window.h\"\n	link/codes.def: includes \"ui/window.h\""
  "link/table.inc	#include \"ui/window.h\"\n	link/table.inc: includes \"ui/window.h\""
  "link/window.hpp	#include \"ui/window.h\"\n	link/window.hpp: includes \"ui/window.h\""
  "custdata/bad.h	#include <curses.h>\n	custdata/bad.h: includes <curses.h>"
  "cli/bad.cpp	#include \"terminal/terminal.h\"\n	cli/bad.cpp: includes \"terminal/terminal.h\""
  "link/CMakeLists.txt	add_library(kvx_link STATIC ok.cpp)\ntarget_link_libraries(kvx_link PUBLIC kvx_platform\n  kvx_ui)\n	link/CMakeLists.txt: links kvx_ui"
  "servicelog/bad.cpp	#include \"link/frame.h\"\n	servicelog/bad.cpp: includes \"link/frame.h\""
  "transfer/bad.cpp	#include <sqlite3.h>\n	transfer/bad.cpp: includes <sqlite3.h>"
  "ui/CMakeLists.txt	add_library(kvx_ui STATIC ok.cpp)\nadd_executable(tool main.cpp)\ntarget_link_libraries(tool PRIVATE kvx_ui PkgConfig::NCURSESW)\n	ui/CMakeLists.txt: links PkgConfig::NCURSESW"
)
fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
for row in "${planted[@]}"; do
  IFS=$'\t' read -r file content said <<<"$row"
  saved=""
  [ -e "$s/$file" ] && saved=$(cat "$s/$file")
  printf "$content" >"$s/$file"
  status=0
  out=$(bash "$check" "$s") || status=$?
  [ $status -eq 1 ] || fail "$file: check exited $status, expected 1"
  grep -qF "$said" <<<"$out" || fail "$file: not named as '$said'"
  if grep -q 'ok[._]' <<<"$out"; then fail "$file: a good file was named"; fi
  if [ -n "$saved" ]; then printf '%s\n' "$saved" >"$s/$file"; else rm "$s/$file"; fi
done
[ "$(find "$s" -type f | sort)" = "$clean" ] || fail "scratch tree not restored"
out=$(bash "$check" "$s") || fail "clean tree refused"
echo "planted includes and links caught"
