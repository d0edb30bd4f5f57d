#!/usr/bin/env bash
# Plants includes that break the layers in a scratch tree; the check must
# fail and name each file and include, and pass once they are gone.
set -euo pipefail
check=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/src/link" "$tmp/src/ui" "$tmp/src/custdata" "$tmp/src/cli" "$tmp/src/servicelog" "$tmp/src/transfer"
printf '#include "platform/clock.h"\n#include "link/frame.h"\n' >"$tmp/src/link/ok.cpp"
printf '#include "text/cp437.h"\n' >"$tmp/src/ui/ok.h"
printf '#include <vector>\n#include "ui/window.h"\n' >"$tmp/src/link/bad.cpp"
printf '#include <curses.h>\n' >"$tmp/src/custdata/bad.h"
printf '  #  include "terminal/terminal.h"\n' >"$tmp/src/cli/bad.cpp"
printf '#include <sqlite3.h>\n#include "platform/file_places.h"\n' >"$tmp/src/servicelog/ok.cpp"
printf '#include "servicelog/service_log.h"\n' >"$tmp/src/transfer/ok.cpp"
printf '#include "link/frame.h"\n' >"$tmp/src/servicelog/bad.cpp"
printf '#include <sqlite3.h>\n' >"$tmp/src/transfer/bad.cpp"
status=0
out=$(bash "$check" "$tmp/src") || status=$?
fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
[ $status -eq 1 ] || fail "check exited $status, expected 1"
grep -q 'link/bad.cpp: includes "ui/window.h"' <<<"$out" || fail "link -> ui not named"
grep -q 'custdata/bad.h: includes <curses.h>' <<<"$out" || fail "curses in the core not named"
grep -q 'cli/bad.cpp: includes "terminal/terminal.h"' <<<"$out" || fail "cli -> terminal not named"
grep -q 'servicelog/bad.cpp: includes "link/frame.h"' <<<"$out" || fail "servicelog -> link not named"
grep -q 'transfer/bad.cpp: includes <sqlite3.h>' <<<"$out" || fail "sqlite outside the service log not named"
if grep -q 'ok\.' <<<"$out"; then fail "a good file was named"; fi
rm "$tmp/src/link/bad.cpp" "$tmp/src/custdata/bad.h" "$tmp/src/cli/bad.cpp" "$tmp/src/servicelog/bad.cpp" "$tmp/src/transfer/bad.cpp"
bash "$check" "$tmp/src" >/dev/null || fail "clean tree refused"
echo "planted includes caught"
