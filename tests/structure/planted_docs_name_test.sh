#!/usr/bin/env bash
# Plants names of code that does not exist in a scratch tree's docs; the docs
# check must name each, and pass on the names that do exist.
set -euo pipefail
check=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/src/link" "$tmp/tests" "$tmp/bench" "$tmp/scripts" "$tmp/cmake" "$tmp/docs"
touch "$tmp/CMakeLists.txt"
printf 'namespace kvx {\nint ReadLinkByte();\nconstexpr int kFrameLimit = 1;\nstruct FrameReceiver {};\n}\n' >"$tmp/src/link/frame.h"
good='`ReadLinkByte()`, `kvx::FrameReceiver`, `kFrameLimit`, `link/frame.h`, `src/link/`, `tests/area/golden/name.screen`, `PREFIX/bin`, `--port`'
printf '# Good\n%s\n' "$good" >"$tmp/docs/good.md"
printf '# README\n' >"$tmp/README.md"
bash "$check" "$tmp" >/dev/null || { echo "FAIL: names that exist refused"; bash "$check" "$tmp"; exit 1; }
printf '`SetConversionHooks` and `ReadLinkWord(port)`, `kvx::FrameSender`,\n`src/link/frame.cpp`, `link/gone/`\n' >"$tmp/docs/bad.md"
status=0
out=$(bash "$check" "$tmp") || status=$?
fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
[ $status -eq 1 ] || fail "check exited $status, expected 1"
for name in SetConversionHooks 'ReadLinkWord(port)' kvx::FrameSender src/link/frame.cpp link/gone/; do
  grep -qF "docs/bad.md: \`$name\`" <<<"$out" || fail "$name not named"
done
if grep -q 'good.md' <<<"$out"; then fail "a name that exists was named"; fi
echo "planted doc names caught"
