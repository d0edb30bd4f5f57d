#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, the libraries under test
# instrumented as well (coverage, AddressSanitizer, UBSan), and runs each
# for a bounded time from its seed corpus in tests/fuzz/corpus/<target>.
# Prints each target's executions and coverage; a coverage below the
# target's floor means the fuzz setup itself has regressed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-20}
dir="$top/build/fuzz"
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, skipped"; exit 0
fi
instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -DKVX_FUZZ=ON -DKVX_WERROR=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS="$instrument" -DCMAKE_CXX_FLAGS="$instrument" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
targets=$(cmake --build "$dir" --target help | sed -n 's/^\.\.\. \(fuzz_[a-z_]*\)$/\1/p')
[ -n "$targets" ] || { echo "fuzz: no targets"; exit 1; }
for t in $targets; do
  cmake --build "$dir" -j "$(nproc)" --target "$t" >/dev/null
done

# Edges a run of the default length reaches at the least (about half of
# what a sound setup reaches); a lower figure means uninstrumented code.
floor() {
  case $1 in
    fuzz_frame_receiver) echo 100 ;;
    fuzz_customer_data_file) echo 600 ;;
    fuzz_setup_file) echo 350 ;;
    fuzz_image_install) echo 550 ;;
    *) echo 1 ;;
  esac
}

failed=0
for t in $targets; do
  exe=$(find "$dir" -type f -name "$t" -perm -u+x | head -n1)
  corpus=$(mktemp -d)
  seeds="$top/tests/fuzz/corpus/${t#fuzz_}"
  [ -d "$seeds" ] && cp "$seeds"/* "$corpus"/ 2>/dev/null || true
  if "$exe" -max_total_time="$seconds" -max_len=70000 -print_final_stats=0 "$corpus" \
       >"$dir/$t.log" 2>&1; then
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$dir/$t.log" | tail -n1 || true)
    runs=$(sed -E 's/^#([0-9]+).*/\1/' <<<"$done_line")
    cov=$(sed -nE 's/.*cov: ([0-9]+).*/\1/p' <<<"$done_line")
    want=$(floor "$t")
    if [ -z "$cov" ] || [ "$cov" -lt "$want" ]; then
      echo "fuzz $t: FAILED: coverage ${cov:-unknown} below $want edges (${runs:-?} executions)"
      failed=1
    else
      echo "fuzz $t: passed (${seconds}s, ${runs} executions, coverage ${cov} edges)"
    fi
  else
    echo "fuzz $t: FAILED"; tail -n 40 "$dir/$t.log"; failed=1
  fi
  rm -rf "$corpus"
done
exit $failed
