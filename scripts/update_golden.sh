#!/usr/bin/env bash
# scripts/update_golden.sh [REGEX]: builds build/test and runs the tests
# matching REGEX (every test without one) with KVX_UPDATE_GOLDEN=1, so that
# the golden screens they check are written anew instead of compared. Then
# lists the fixtures that changed: review them with git diff before
# committing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$top/build/test
jobs=$(nproc 2>/dev/null || echo 2)
bash "$top/scripts/build.sh" "$dir"
status=0
(cd "$dir" && KVX_UPDATE_GOLDEN=1 ctest --output-on-failure -j "$jobs" ${1:+-R "$1"}) || status=$?
git -C "$top" status --short --untracked-files=all -- 'tests/*/golden/*'
exit $status
