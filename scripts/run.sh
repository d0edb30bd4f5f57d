#!/usr/bin/env bash
# Builds the programmer and runs it against the simulated radio, paced at
# 9600 baud as on a real lead. The radio's line is given to the programmer
# through a port map of this run (KVX40DP_PORTS), so the user's KVXPORTS.CFG
# beside the program is never touched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh" run
dir="$top/build/run"
mkdir -p "$top/build"
echo "building kvx40dp in $dir ..."
if ! bash "$top/scripts/build.sh" "$dir" -DKVX_TESTS=OFF >"$top/build/run.log" 2>&1; then
  tail -n 40 "$top/build/run.log"
  echo "the build failed; the whole log is in build/run.log"
  exit 1
fi
bin="$dir/bin"
# The transceiver application files are looked up along PATH, as they are
# for an installed program.
export PATH="$bin:$PATH"
# The simulated radio keeps what was downloaded into it from one run to the
# next, like a radio on the bench.
state_dir="${XDG_STATE_HOME:-$HOME/.local/state}/kvx40dp"
mkdir -p "$state_dir"
[ -f "$state_dir/radio.state" ] || cp "$bin/radio-state.default" "$state_dir/radio.state"
work=$(mktemp -d)
"$bin/kvx40-radio" --link "$work/radio-tty" --state "$state_dir/radio.state" --baud 9600 \
  >"$work/radio.log" 2>&1 &
radio=$!
trap 'kill "$radio" 2>/dev/null || true; wait "$radio" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -e "$work/radio-tty" ] && break; sleep 0.1; done
if [ ! -e "$work/radio-tty" ]; then
  echo "the simulated radio did not start:"; cat "$work/radio.log"; exit 1
fi
printf 'COM1=%s\nCOM2=/dev/ttyS1\n' "$work/radio-tty" >"$work/KVXPORTS.CFG"
status=0
KVX40DP_PORTS="$work/KVXPORTS.CFG" "$bin/kvx40dp" "$@" || status=$?
exit $status
