#!/usr/bin/env bash
# tests/structure/docs_names_test.sh TOP: every name that docs/ and the
# README give in backticks as code must exist: a function `Foo()` or
# `Foo(args)`, a qualified `kvx::Bar`, an identifier such as `TransferUser`
# or `kTextPage`, a source path such as `src/link/frame.cpp`,
# `editor/screens/` or `platform/printer_port`. Fails naming each missing
# one and the page that names it. Placeholders (`tests/area/golden/name`,
# `NAME.man`) and install or build paths are not the tree's and are left out.
set -euo pipefail
top=$1
cd "$top"
idents=$(mktemp)
trap 'rm -f "$idents"' EXIT
grep -rhIoE '\b[A-Za-z_][A-Za-z0-9_]*\b' src tests bench scripts cmake CMakeLists.txt | sort -u >"$idents"
folders=$(ls src)
missing=0
check_path() {
  local span=$1 base
  local first=${span%%/*}
  case " src tests scripts data docs bench cmake .ci $(echo $folders) " in
    *" $first "*) ;;
    *) return 0 ;;
  esac
  # A placeholder stands for many files.
  [[ /$span/ =~ /(area|name|NAME|VERSION|ARCH|\.\.\.)[./] ]] && return 0
  for base in . src; do
    for suffix in "" .h .cpp .sh; do
      [ -e "$base/${span%/}$suffix" ] && return 0
    done
  done
  return 1
}
for page in docs/*.md README.md; do
  while IFS= read -r span; do
    span=${span#\`}; span=${span%\`}
    name="" what=""
    if [[ $span =~ ^(kvx::)?([A-Za-z_][A-Za-z0-9_]*::)*([A-Za-z_][A-Za-z0-9_]*)\(.*\)$ ]]; then
      name=${BASH_REMATCH[3]} what=function
    elif [[ $span =~ ^kvx::([A-Za-z_][A-Za-z0-9_]*::)*([A-Za-z_][A-Za-z0-9_]*)$ ]]; then
      name=${BASH_REMATCH[2]} what=name
    elif [[ $span =~ ^(k[A-Z][A-Za-z0-9]+|[A-Z][a-z0-9]+[A-Z][A-Za-z0-9]*)$ ]]; then
      name=${BASH_REMATCH[1]} what=identifier
    elif [[ $span =~ ^[A-Za-z0-9_.-]+/[A-Za-z0-9_./-]*$ ]]; then
      check_path "$span" || { echo "$page: \`$span\`: no such file or folder"; missing=1; }
      continue
    else
      continue
    fi
    grep -qxF "$name" "$idents" || { echo "$page: \`$span\`: no $what $name in the code"; missing=1; }
  done < <(grep -oE '`[^`]+`' "$page" | sort -u)
done
[ $missing -eq 0 ] || { echo "docs name code that does not exist"; exit 1; }
echo "every name the docs give as code exists"
