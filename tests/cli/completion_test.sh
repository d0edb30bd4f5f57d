#!/usr/bin/env bash
# The bash completion of kvx40-cli against the real program: commands and
# options come from its --help. bash-completion's helpers are stood in for.
# completion_test.sh COMPLETION_FILE KVX40_CLI
set -u
_init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD-1]}; words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; }
_filedir() { COMPREPLY=("files:${1:-any}"); }
source "$1"
cli=$2
failed=0
expect() {
  local want=$1; shift
  COMP_WORDS=("$cli" "$@"); COMP_CWORD=$#; COMPREPLY=()
  _kvx40_cli
  local got="${COMPREPLY[*]}"
  if [[ $got != "$want" ]]; then echo "kvx40-cli $*: got '$got', want '$want'"; failed=1; fi
}
expect "dump describe diff" d
expect "ports" help po
expect "--json --help" diff --
expect "--no-backup --no-log --no-verify" write --n
expect "--serial --since" history --s
expect "--no-log" --no
expect "write" --no-log wri
expect "files:@(dpc|DPC)" --no-log write A
expect "" history --serial ""
expect "" history ""
expect "files:@(dpc|DPC)" diff A
expect "files:@(dps|DPS)" flash-write x
expect "COM1 COM2" verify --port ""
expect "files:any" print A.DPC -o ""
expect "--date --plain --short --help" print A.DPC --
expect "" align-print ""
exit $failed
