#!/usr/bin/env bash
# Builds the Debian package of the programs: a Release build without the
# tests under build/package (with the distribution's hardening flags), then
# cpack. Prints the path of the .deb; the build's output goes to
# build/package.log and is shown only when the build fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh" package
dir="$top/build/package"
log="$top/build/package.log"
mkdir -p "$top/build"
rm -f "$dir"/kvx40dp_*.deb
if ! { bash "$top/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DKVX_TESTS=OFF &&
  (cd "$dir" && cpack -G DEB); } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "the package build failed; the whole log is in build/package.log" >&2
  exit 1
fi
ls "$dir"/kvx40dp_*.deb
