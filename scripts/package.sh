#!/usr/bin/env bash
# Builds the Debian package of the programs: a Release build without the
# tests under build/package, then cpack. Prints the path of the .deb.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh" run
dir="$top/build/package"
bash "$top/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DKVX_TESTS=OFF
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/kvx40dp_*.deb
