#!/usr/bin/env bash
# The Debian package from this build tree: cpack into a scratch directory,
# its control fields and file list, lintian when it is installed, then
# unpacked with dpkg -x and run. Exit 77 (skipped) without dpkg-deb.
set -euo pipefail
# package_test.sh BUILD_DIR [HARDENED]: HARDENED is ON when the build has
# the distribution's hardening flags (cmake/hardening.cmake).
build=$1
hardened=${2:-ON}
if ! command -v dpkg-deb >/dev/null || ! command -v cpack >/dev/null; then
  echo "dpkg-deb or cpack not found: the package test is skipped"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# The build tree's own package configuration, written into the scratch directory.
(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$(ls "$scratch"/out/kvx40dp_*.deb)
info=$(dpkg-deb -I "$deb")
files=$(dpkg-deb -c "$deb")
grep -q '^ Package: kvx40dp$' <<<"$info" || fail "no Package field: $info"
grep -q '^ Version: ' <<<"$info" || fail "no Version field"
grep -qE '^ Depends: .*libncursesw6' <<<"$info" || fail "Depends lacks libncursesw6: $info"
grep -qE '^ Depends: .*libtinfo6' <<<"$info" || fail "Depends lacks libtinfo6: $info"
grep -qE '^ Depends: .*libc6' <<<"$info" || fail "Depends lacks libc6: $info"
for f in usr/bin/kvx40dp usr/bin/kvx40-cli usr/bin/kvx40-radio \
  'usr/share/kvx40dp/SYS$MSG.DAT' usr/share/kvx40dp/pcwhelp.hlp usr/share/kvx40dp/KVXSETUP.DAT \
  usr/share/kvx40dp/KVXPORTS.CFG usr/share/kvx40dp/KVXALIGN.DPC usr/share/kvx40dp/SAMPLE.DPC \
  usr/share/kvx40dp/FULL.DPC usr/share/kvx40dp/KVX40STD.DPC usr/share/kvx40dp/radio-state.default \
  usr/share/man/man1/kvx40dp.1.gz usr/share/man/man1/kvx40-cli.1.gz usr/share/man/man1/kvx40-radio.1.gz \
  usr/share/doc/kvx40dp/copyright usr/share/doc/kvx40dp/changelog.gz \
  usr/share/bash-completion/completions/kvx40-cli usr/lib/udev/rules.d/60-kvx40-lead.rules; do
  grep -qF " ./$f" <<<"$files" || fail "$f missing from the package: $files"
done
if grep -E ' \./(usr/)?(bin|share/kvx40dp)/.*(_tests|make_)' <<<"$files"; then fail "test or tool programs packaged"; fi
# The package as Debian's checker sees it: no error, no warning and no
# hardening tag (the programs are built with dpkg-buildflags' flags).
# A sanitizer or Debug build is no package anyone ships: its lintian
# would only repeat that it lacks the hardening flags.
if [ "$hardened" != ON ]; then
  echo "not a hardened build: the package's lintian check is skipped"
elif command -v lintian >/dev/null; then
  # The hardening tags are only informational in some lintian versions:
  # they fail the check as well.
  lintian --display-info --fail-on error,warning --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 ||
    { grep -v 'root privileges' "$scratch/lintian.log"; fail "lintian reports errors or warnings"; }
  if grep ' hardening-' "$scratch/lintian.log"; then fail "lintian finds programs built without hardening"; fi
else
  echo "lintian not found: the package's lintian check is skipped"
fi
dpkg -x "$deb" "$scratch/root"
# The udev rule names where the package put it, and keeps ModemManager off
# every lead it matches.
rule=usr/lib/udev/rules.d/60-kvx40-lead.rules
grep -qE "^#.* /$rule\$" "$scratch/root/$rule" || fail "the udev rule's comment does not name /$rule"
leads=$(grep -c '^ATTRS{idVendor}' "$scratch/root/$rule")
((leads > 0)) || fail "the udev rule matches no lead"
ignored=$(grep '^ATTRS{idVendor}' "$scratch/root/$rule" | grep -c 'ENV{ID_MM_DEVICE_IGNORE}="1"')
((ignored == leads)) || fail "$((leads - ignored)) of $leads leads in the udev rule lack ENV{ID_MM_DEVICE_IGNORE}=\"1\""
mkdir -p "$scratch/home"
out=$(env -u XDG_CONFIG_HOME -u KVX40DP_PORTS HOME="$scratch/home" "$scratch/root/usr/bin/kvx40-cli" --version)
grep -q '^kvx40-cli [0-9]' <<<"$out" || fail "no version: $out"
grep -qF "$scratch/root/usr/share/kvx40dp/SYS\$MSG.DAT (shared data)" <<<"$out" || fail "message file not in the shared data: $out"
grep -qF "your own: $scratch/home/.config/kvx40dp/KVXSETUP.DAT" <<<"$out" || fail "setup not saved in the user's config: $out"
echo "package ok: $(basename "$deb")"
