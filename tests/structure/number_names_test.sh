#!/usr/bin/env bash
# tests/structure/number_names_test.sh SRC [KIND]: every parameter, text,
# screen and result number is defined in one place only. A definition of
# such a number (a name given a literal: `ParameterNumber kAlarm = 139`,
# `MessageNumber kTextPage = 269`, `Result kInvalid = 0x80AA`,
# `int kStatusScreen = 59`), or a result code written as a number
# (`return 0x8166;`), anywhere but its kind's own file fails, naming the
# file, the line and the kind. Everything else uses the names.
set -euo pipefail
src=$1
only=${2:-}
# kind @ its one home (a path under src/, a regex) @ what a definition looks like (grep -E)
kinds=(
  'parameter @ ^custdata/parameter_(catalogue|names)\.(h|def)$ @ \bParameterNumber\b[^;()]*=[[:space:]]*-?[0-9]|\bk(Param[A-Z0-9][A-Za-z0-9_]*|[A-Za-z0-9_]+Parameter)[[:space:]]*=[[:space:]]*[0-9]'
  'text @ ^text/text_table\.(txt|h)$ @ \bMessageNumber[[:space:]]+([A-Za-z_][A-Za-z0-9_]*[[:space:]]*(=[^;(),]*)?,[[:space:]]*)*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*=[[:space:]]*[0-9]|\bkText[A-Z][A-Za-z0-9_]*[[:space:]]*=[[:space:]]*[0-9]'
  'screen @ ^editor/screen_(table|numbers)\.(h|def)$ @ \bint[[:space:]]+k[A-Za-z0-9_]*Screen[[:space:]]*=[[:space:]]*[0-9]|\bScreenNumber\b[^;()]*=[[:space:]]*[0-9]'
  'result @ ^platform/result(_codes)?\.(def|h)$ @ \bResult[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*=[[:space:]]*(0x|[0-9])|\b0x8[0-9A-Fa-f]{3}\b'
)
bad=0
for row in "${kinds[@]}"; do
  kind=${row%% @ *}
  home=${row#* @ }; home=${home%% @ *}
  pattern=${row##* @ }
  [ -z "$only" ] || [ "$only" = "$kind" ] || continue
  while IFS= read -r hit; do
    # The alignment's screens are pages of its own, not the editor's screens.
    [ "$kind" = screen ] && [[ $hit == "$src"/alignment/* ]] && continue
    file=${hit%%:*}
    rel=${file#"$src"/}
    [[ $rel =~ $home ]] && continue
    rest=${hit#*:}
    line=${rest%%:*}
    code=${rest#*:}
    # A comment is no definition.
    code=${code%%//*}
    # 0x8000 is the base of the message codes, not a code.
    grep -qE "$pattern" <<<"${code//0x8000/}" || continue
    # A text whose name begins with "Param" is a text.
    [ "$kind" = parameter ] && grep -qE '\bMessageNumber\b' <<<"$code" && continue
    # Counts and sizes of screens are no screen numbers.
    [ "$kind" = screen ] && grep -qE 'k[A-Za-z0-9_]*(Per|After|Rows|Columns|Count)[A-Za-z0-9_]*Screen' <<<"$code" && continue
    echo "$rel:$line: defines a $kind number outside its one list: $(sed -E 's/^[[:space:]]+//' <<<"$code")"
    bad=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' --include='*.def' --include='*.inc' "$pattern" "$src" || true)
done
if [ $bad -ne 0 ]; then
  echo "number check failed: name each number once, in its kind's list"
  exit 1
fi
echo "number check: every parameter, text, screen and result number is named once"
