#!/usr/bin/env bash
# scripts/deps.sh [run|package|test]: installs the Debian packages that
# running the programmer (run), building its Debian package (package) or
# building and running every test (test, the default) needs, when they are
# missing.
set -euo pipefail
# package: dpkg-dev gives dpkg-buildflags (the hardening flags) and
# dpkg-shlibdeps; the tests add lintian, which the package test runs.
need_run=(g++ cmake make pkg-config libncurses-dev libsqlite3-dev)
need_package=("${need_run[@]}" dpkg-dev)
need_test=("${need_package[@]}" libvterm-dev libgtest-dev clang libclang-rt-14-dev lintian)
case ${1:-test} in
  run) wanted=("${need_run[@]}") ;;
  package) wanted=("${need_package[@]}") ;;
  test) wanted=("${need_test[@]}") ;;
  *) echo "usage: scripts/deps.sh [run|package|test]" >&2; exit 2 ;;
esac
need=()
for pkg in "${wanted[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if ((${#need[@]})); then
  echo "installing: ${need[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${need[@]}"
fi
