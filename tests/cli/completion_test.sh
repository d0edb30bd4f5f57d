#!/usr/bin/env bash
# The bash completion of kvx40-cli against the real program: commands,
# options and operand files come from its help. bash-completion's helpers
# are stood in for. Then, for every command and every option any command
# takes, the completion offers the option exactly when the program's
# parser takes it, so the two cannot drift apart.
# completion_test.sh COMPLETION_FILE KVX40_CLI
set -u
_init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD-1]}; words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; }
_filedir() { COMPREPLY=("files:${1:-any}"); }
source "$1"
cli=$2
failed=0
complete_words() {
  COMP_WORDS=("$cli" "$@"); COMP_CWORD=$#; COMPREPLY=()
  _kvx40_cli
}
expect() {
  local want=$1; shift
  complete_words "$@"
  local got="${COMPREPLY[*]}"
  if [[ $got != "$want" ]]; then echo "kvx40-cli $*: got '$got', want '$want'"; failed=1; fi
}
expect "dump describe diff" d
expect "ports" help po
expect "--json --help" diff --
expect "--no-log --no-backup --no-verify" write --n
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
expect "--short --plain --date --help" print A.DPC --
expect "" align-print ""
expect "" import-csv A.DPC in.csv --renumber ""
expect "files:@(dpc|DPC)" fleet ""
expect "files:@(csv|CSV)" fleet T.DPC --port /dev/ttyUSB0 ""
expect "all" fleet T.DPC R.csv --ports ""
expect "files:any" fleet T.DPC R.csv --report ""
expect "--baud --force --port --ports --report --watch --yes --no-log --help" fleet T.DPC R.csv --
# Each operand is completed as what it is; option values are no operands.
expect "files:@(dpc|DPC)" import-csv ""
expect "files:@(csv|CSV)" import-csv A.DPC ""
expect "files:@(csv|CSV)" import-csv --bank 1 A.DPC ""
expect "files:@(dpc|DPC)" import-csv A.DPC B.csv -o ""
expect "" import-csv A.DPC B.csv ""
expect "files:@(dpc|DPC|dat|DAT|dps|DPS)" describe x
expect "" get A.DPC ""
expect "" channels A.DPC --bank ""
expect "files:any" read --trace ""
expect "files:-d" ports --dev-root ""
# Only the options the command takes.
expect "--port --baud --trace --yes --no-log --description --help" read x --
expect "--no-log" info --n
expect "--help" dump A.DPC --

# The completion against the parser: every option of any command, given to
# every command with a value where it takes one and operands that name
# nothing, is refused as not taken (status 2, "takes no option") exactly
# when the completion does not offer it; an offered option never gives the
# usage (the command's own parser takes it too). Radio commands get a port that
# does not exist, so that a taken option ends at the open.
commands=$("$cli" --help | sed -n '/^commands:/,/^$/s/^  \([a-z][a-z-]*\).*/\1/p')
declare -A value_of=()
all_options=()
for command in $commands; do
  while read -r name value; do
    [[ -n $name ]] || continue
    [[ -v "value_of[$name]" ]] || all_options+=("$name")
    value_of[$name]=$value
  done < <("$cli" help "$command" | sed -n '/^options:/,$s/^  \(-[-a-z]*\)\( [^ ]\{1,\}\)\{0,1\}  .*/\1\2/p')
done
((${#all_options[@]} > 10)) || { echo "only ${#all_options[@]} options found in the help"; failed=1; }
missing=/nonexistent-kvx40-completion
for command in $commands; do
  complete_words "$command" -
  offered=" ${COMPREPLY[*]} "
  operands=()
  read -ra usage <<<"$("$cli" help "$command" | sed -n '1s/^usage: [^ ]* [^ ]*//p')"
  for word in "${usage[@]}"; do
    [[ $word == \[* ]] && break
    case $word in *.*|FILE) operands+=("$missing/$word") ;; *) operands+=(0) ;; esac
  done
  port=()
  "$cli" help "$command" | grep -q '^  --port ' && port=(--port "$missing/tty")
  for option in "${all_options[@]}"; do
    args=("$option")
    case ${value_of[$option]} in
      "") ;;
      B) args+=(0) ;;
      N) args+=(600) ;;
      TEXT) args+=(x) ;;
      all) args+=(all) ;;
      FILE) args+=("$missing/value.csv") ;;
      *) args+=("$missing/value") ;;
    esac
    # --ports all stands instead of a --port.
    with_port=("${port[@]}")
    [[ $option == --ports ]] && with_port=()
    err=$("$cli" "$command" "${operands[@]}" "${args[@]}" "${with_port[@]}" 2>&1 >/dev/null </dev/null)
    status=$?
    refused=no
    [[ $status == 2 && $err == *"takes no option $option"* ]] && refused=yes
    if [[ $offered == *" $option "* ]]; then
      if [[ $refused == yes || $err == *"usage: kvx40-cli"* ]]; then
        echo "kvx40-cli $command $option is offered but refused (status $status): $err"; failed=1
      fi
    elif [[ $refused == no ]]; then
      echo "kvx40-cli $command $option is not offered but not refused as such (status $status): $err"; failed=1
    fi
  done
done
exit $failed
