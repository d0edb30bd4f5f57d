#!/usr/bin/env bash
# scripts/build.sh DIR [cmake options...]: configures and builds out of tree.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVX_WERROR=ON "$@" >/dev/null
cmake --build "$dir" -j "$jobs"
