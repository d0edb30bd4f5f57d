#!/usr/bin/env bash
# scripts/check_layers.sh [SRC_DIR]: fails, naming the file and the include,
# when a file under src/ includes a folder its layer may not use.
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}

core="servicelog hwcode custdata files setup link transfer validate"
# folder: the folders its files may include (besides itself).
allowed() {
  case $1 in
    platform) echo "" ;;
    text) echo "platform" ;;
    servicelog) echo "platform" ;;
    hwcode) echo "platform" ;;
    custdata) echo "hwcode platform" ;;
    files) echo "custdata hwcode text platform" ;;
    setup) echo "files custdata hwcode text platform" ;;
    link) echo "text platform" ;;
    transfer) echo "validate link setup files custdata hwcode servicelog text platform" ;;
    validate) echo "setup files custdata hwcode text platform" ;;
    ui) echo "text platform" ;;
    terminal) echo "ui text platform" ;;
    dialogs) echo "ui $core text platform" ;;
    editor) echo "dialogs ui $core text platform" ;;
    print) echo "editor dialogs ui $core text platform" ;;
    alignment) echo "print editor dialogs ui $core text platform" ;;
    shell) echo "alignment print editor dialogs terminal ui $core text platform" ;;
    sim) echo "link custdata hwcode text platform" ;;
    cli) echo "alignment print editor dialogs ui $core text platform" ;;
    *) return 1 ;;
  esac
}
# System headers that belong to one folder only.
system_owner() {
  case $1 in
    curses.h|ncurses*|term.h) echo terminal ;;
    termios.h|sys/ioctl.h) echo "platform sim" ;;
    sqlite3.h) echo servicelog ;;
    *) echo "" ;;
  esac
}

bad=0
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  folder=${rel%%/*}
  if ! ok=$(allowed "$folder"); then
    echo "$rel: folder '$folder' has no place in the layers (scripts/check_layers.sh)"
    bad=1
    continue
  fi
  while IFS= read -r line; do
    if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z_]+)/([^\"]+)\" ]]; then
      used=${BASH_REMATCH[1]}
      [ "$used" = "$folder" ] && continue
      if [[ " $ok " != *" $used "* ]]; then
        echo "$rel: includes \"$used/${BASH_REMATCH[2]}\", which the layer '$folder' may not use"
        bad=1
      fi
    elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      header=${BASH_REMATCH[1]}
      owners=$(system_owner "$header")
      if [ -n "$owners" ] && [[ " $owners " != *" $folder "* ]]; then
        echo "$rel: includes <$header>, which only $owners may use"
        bad=1
      fi
    fi
  done <"$file"
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ $bad -ne 0 ]; then
  echo "layer check failed (the layers are in docs/architecture.md)"
  exit 1
fi
echo "layer check: every include follows the layers"
