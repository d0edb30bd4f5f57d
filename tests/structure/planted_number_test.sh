#!/usr/bin/env bash
# Plants numbers defined outside their one list in a scratch tree; the number
# check must name each, and pass on the lists themselves and on uses.
set -euo pipefail
check=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
s=$tmp/src
mkdir -p "$s/custdata" "$s/text" "$s/editor" "$s/platform" "$s/alignment" "$s/cli"
printf 'inline constexpr ParameterNumber kParamAlarm = 139;\n' >"$s/custdata/parameter_catalogue.h"
printf 'KVX_RESULT(ErrInvalidIdentity, 0x80AA)\n' >"$s/platform/result_codes.def"
printf '0269 TextPage "Page"\n' >"$s/text/text_table.txt"
printf 'enum ScreenNumber : int { kStatusScreen = 59 };\n' >"$s/editor/screen_numbers.h"
cat >"$s/editor/uses.cpp" <<'USES'
// Uses only: 0x80AA in a comment, kParamAlarm = 139 in a comment.
int a = ReadParameter(kParamAlarm, 0);
Result r = ErrInvalidIdentity;
constexpr int kDecodeRecordsPerScreen = 2;
constexpr int kHardwarePage = 1;
MessageNumber verdict = result == 1 ? TextValidationSuccessful : NoText;
int ShowMenu(MessageNumber title, HelpTopic topic, int centre_row = 0);
USES
printf 'constexpr int kHardwareScreen = 1;  // the alignment'"'"'s own\n' >"$s/alignment/pages.cpp"
bash "$check" "$s" >/dev/null || { echo "FAIL: a tree of lists and uses refused"; bash "$check" "$s"; exit 1; }

# file<TAB>line planted<TAB>the kind the check must name
planted=(
  "editor/numbers.h	inline constexpr ParameterNumber kAlarm = 139;	parameter"
  "editor/fields.h	constexpr ParameterNumber kMaxDecodeIdents = 53, kMaxTones = 54;	parameter"
  "alignment/pages.cpp	constexpr int kPaTimerParameter = 352;	parameter"
  "cli/values.cpp	constexpr std::int16_t kParamSerial = 51;	parameter"
  "editor/screens.cpp	constexpr MessageNumber kTextPage = 269;	text"
  "cli/print.cpp	constexpr int kTextPressEscToAbort = 46;	text"
  "editor/fields.h	inline constexpr MessageNumber kNone = NoText, kYes = 370;	text"
  "editor/signalling.cpp	constexpr int kStatusScreen = 59;	screen"
  "cli/screens.cpp	ScreenNumber first = 43;	screen"
  "editor/signalling.cpp	constexpr Result kInvalidIdentity = 0x80AA;	result"
  "custdata/identity.cpp	  if (text.empty()) return 0x8166;	result"
)
fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
for row in "${planted[@]}"; do
  IFS=$'\t' read -r file line kind <<<"$row"
  before=$(cat "$s/$file" 2>/dev/null || true)
  printf '%s\n' "$line" >>"$s/$file"
  status=0
  out=$(bash "$check" "$s") || status=$?
  [ $status -eq 1 ] || fail "$file: check exited $status for: $line"
  grep -qF "$file:" <<<"$out" || fail "$file not named for: $line"
  grep -qF "defines a $kind number" <<<"$out" || fail "$file: not named a $kind number: $line"
  if [ -n "$before" ]; then printf '%s\n' "$before" >"$s/$file"; else rm "$s/$file"; fi
done
bash "$check" "$s" >/dev/null || fail "the tree was not restored"
echo "planted numbers caught"
