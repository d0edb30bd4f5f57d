#!/usr/bin/env bash
# scripts/check_layers.sh [SRC_DIR]: fails, naming the file and the include
# or link, when a file under src/ includes a folder its layer may not use, or
# a folder's CMakeLists.txt links a library of such a folder.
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
# System headers and libraries that belong to some folders only.
system_owner() {
  case $1 in
    curses.h|ncurses*|term.h|PkgConfig::NCURSESW) echo terminal ;;
    termios.h|sys/ioctl.h) echo "platform sim" ;;
    sqlite3.h|PkgConfig::SQLITE3) echo servicelog ;;
    *) echo "" ;;
  esac
}

# Prints "file<TAB>quote<TAB>name" for every #include of the files named on
# standard input (NUL-separated), with the comments taken out first, so that
# "/* x */ #include" counts and an include inside a comment does not. quote
# is " or <.
includes_of() {
  xargs -0 awk '
    FNR == 1 { in_comment = 0 }
    {
      line = $0; out = ""
      while (length(line) > 0) {
        if (in_comment) {
          end = index(line, "*/")
          if (end == 0) { line = ""; break }
          line = substr(line, end + 2); in_comment = 0; out = out " "
          continue
        }
        block = index(line, "/*"); rest = index(line, "//")
        if (block == 0 && rest == 0) { out = out line; break }
        if (rest != 0 && (block == 0 || rest < block)) {
          out = out substr(line, 1, rest - 1); break
        }
        out = out substr(line, 1, block - 1); line = substr(line, block + 2)
        in_comment = 1
      }
      if (match(out, /^[ \t]*#[ \t]*include[ \t]*["<][^">]+[">]/)) {
        directive = substr(out, RSTART, RLENGTH)
        sub(/^[ \t]*#[ \t]*include[ \t]*/, "", directive)
        printf "%s\t%s\t%s\n", FILENAME, substr(directive, 1, 1), substr(directive, 2, length(directive) - 2)
      }
    }'
}

# Sets norm to a path relative to src/ with "." and ".." collapsed.
normalise() {
  local part out=()
  local IFS=/
  for part in $1; do
    case $part in
      ''|.) ;;
      ..) if ((${#out[@]})); then unset 'out[${#out[@]}-1]'; else out+=(..); fi ;;
      *) out+=("$part") ;;
    esac
  done
  norm="${out[*]}"
}

# Sets used to the folder of src/ that an include names, or to nothing for a
# system header: a quoted name is taken relative to the including file first,
# as the compiler does, then relative to src/; an angled name is the
# project's when its first part is a folder of src/. A name that climbs out
# of src/ names the folder ".." (no layer).
folder_of_include() {
  local rel=$1 quote=$2 name=$3 path
  if [ "$quote" = '"' ] && [ -e "$src/${rel%/*}/$name" ]; then
    path="${rel%/*}/$name"
  else
    path=$name
  fi
  [[ $path == *./* ]] && { normalise "$path"; path=$norm; }
  used=${path%%/*}
  if [ "$used" = "$path" ] || { [ "$quote" = '<' ] && [ ! -d "$src/$used" ]; }; then
    used=""
  fi
}

bad=0
refuse() { echo "$1"; bad=1; }
files() {
  find "$src" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \
    -o -name '*.def' -o -name '*.inc' \) -print0 | sort -z
}
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  allowed "${rel%%/*}" >/dev/null ||
    refuse "$rel: folder '${rel%%/*}' has no place in the layers (scripts/check_layers.sh)"
done < <(files)
while IFS=$'\t' read -r file quote name; do
  rel=${file#"$src"/}
  folder=${rel%%/*}
  ok=$(allowed "$folder") || continue
  close='"'; [ "$quote" = '<' ] && close='>'
  used=""
  [[ $name == */* ]] && folder_of_include "$rel" "$quote" "$name"
  if [ -n "$used" ]; then
    [ "$used" = "$folder" ] && continue
    if [[ " $ok " != *" $used "* ]]; then
      refuse "$rel: includes $quote$name$close, which the layer '$folder' may not use"
    fi
  else
    owners=$(system_owner "$name")
    if [ -n "$owners" ] && [[ " $owners " != *" $folder "* ]]; then
      refuse "$rel: includes $quote$name$close, which only $owners may use"
    fi
  fi
done < <(files | includes_of)

# The links: every library a folder's CMakeLists.txt links must belong to the
# folder itself or to one it may use. A target belongs to the folder whose
# CMakeLists.txt adds it.
declare -A owner_of
lists=$(find "$src" -mindepth 2 -maxdepth 2 -name CMakeLists.txt | sort)
for list in $lists; do
  folder=$(basename "$(dirname "$list")")
  for target in $(tr '\n' ' ' <"$list" | grep -oE 'add_(library|executable)\([[:space:]]*[A-Za-z0-9_.+-]+' |
                  sed -E 's/.*\([[:space:]]*//'); do
    owner_of[$target]=$folder
  done
done
for list in $lists; do
  folder=$(basename "$(dirname "$list")")
  ok=$(allowed "$folder") || continue
  # One call per line, comments dropped, so that a call over several lines
  # is read whole.
  calls=$(sed -E 's/#.*//' "$list" | tr '\n' ' ' | grep -oE 'target_link_libraries\([^)]*\)' || true)
  while IFS= read -r call; do
    [ -n "$call" ] || continue
    for lib in $(sed -E 's/^target_link_libraries\(//; s/\)$//' <<<"$call" | cut -d' ' -f2-); do
      case $lib in PUBLIC|PRIVATE|INTERFACE) continue ;; esac
      used=${owner_of[$lib]:-}
      if [ -n "$used" ]; then
        [ "$used" = "$folder" ] && continue
        if [[ " $ok " != *" $used "* ]]; then
          refuse "${list#"$src"/}: links $lib, which the layer '$folder' may not use"
        fi
      else
        owners=$(system_owner "$lib")
        if [ -n "$owners" ] && [[ " $owners " != *" $folder "* ]]; then
          refuse "${list#"$src"/}: links $lib, which only $owners may use"
        fi
      fi
    done
  done <<<"$calls"
done

if [ $bad -ne 0 ]; then
  echo "layer check failed (the layers are in docs/architecture.md)"
  exit 1
fi
echo "layer check: every include and link follows the layers"
