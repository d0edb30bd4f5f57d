#!/usr/bin/env bash
# Builds and runs every test: plainly; then builds (without running) the
# Release build and a clang build, whose warnings differ; then runs every
# test with AddressSanitizer and UBSan, and the fuzz targets for a bounded
# time. --quick runs the plain suite only.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
jobs=$(nproc 2>/dev/null || echo 2)
passed=0
failed=0
run_suite() {
  local dir=$1; shift
  bash "$top/scripts/build.sh" "$dir" "$@" || { echo "build failed: $dir"; failed=$((failed + 1)); return 1; }
  local status=0
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300) | tee "$dir/ctest.log" || status=1
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$dir/ctest.log" | tail -n1 || true)
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + ${total:-0} - ${bad:-0}))
  failed=$((failed + ${bad:-0}))
  return $status
}
# Compiles everything, tests included, with warnings as errors.
build_only() {
  local dir=$1; shift
  bash "$top/scripts/build.sh" "$dir" -DKVX_TESTS=ON "$@" ||
    { echo "build failed: $dir"; failed=$((failed + 1)); return 1; }
}
status=0
run_suite "$top/build/test" || status=1
if [ "${1:-}" != "--quick" ]; then
  build_only "$top/build/release" -DCMAKE_BUILD_TYPE=Release || status=1
  if command -v clang++ >/dev/null; then
    # clang warns the same at every optimisation level: Debug compiles fastest.
    build_only "$top/build/clang" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ || status=1
  else
    echo "clang++ not found: clang build skipped"
  fi
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite "$top/build/sanitize" -DKVX_SANITIZE=ON || status=1
  bash "$top/scripts/fuzz.sh" || status=1
fi
echo "tests: $passed passed, $failed failed"
exit $status
