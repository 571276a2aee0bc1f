#!/bin/sh
# Makes the Debian packages of the build tree BUILD and checks them: their control data, their
# contents, what Debian's checker lintian says of them (no error or warning but those overridden
# with their reasons in packaging/debian/lintian-overrides), and the programs run from the packages unpacked into a scratch root as an
# installed program runs (its folder not writable, so its settings go to the user's folder);
# then builds a program against the unpacked kelvaro-dev.
#   check.sh BUILD
# As root, the installed programs run as nobody, whom the folder's mode stops.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "deb-package: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$(ls "$work"/deb/kelvaro_*.deb)"
dev="$(ls "$work"/deb/kelvaro-dev_*.deb)"

# --- control data
field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$deb" Package)" = kelvaro ] || fail "package name: $(field "$deb" Package)"
[ "$(field "$dev" Package)" = kelvaro-dev ] || fail "package name: $(field "$dev" Package)"
for p in "$deb" "$dev"; do
  [ "$(field "$p" Architecture)" = "$(dpkg --print-architecture)" ] || fail "$p: architecture"
  [ -n "$(field "$p" Version)" ] && [ -n "$(field "$p" Maintainer)" ] &&
    [ -n "$(field "$p" Description)" ] || fail "$p: version, maintainer or description missing"
done
field "$deb" Maintainer | grep -q '@example\.org>$' ||
  fail "Maintainer is not the default in example.org: $(field "$deb" Maintainer)"
depends="$(field "$deb" Depends)"
echo "$depends" | grep -q 'libc6' || fail "Depends lacks libc6: $depends"
echo "$depends" | grep -Eq '(^|, )libssl3' || fail "Depends lacks libssl3 (SHA-256): $depends"
devDepends="$(field "$dev" Depends)"
echo "$devDepends" | grep -Eq '(^|, )libssl-dev' || fail "kelvaro-dev's Depends lacks libssl-dev"

# --- contents: every file owned by root; what each package must hold, and no test header
has() {  # has PACKAGE PATH...
  p="$1"
  shift
  dpkg-deb -c "$p" >"$work/contents"
  for f in "$@"; do grep -q " \./$f\$" "$work/contents" || fail "$(basename "$p") lacks /$f"; done
}
for p in "$deb" "$dev"; do
  dpkg-deb -c "$p" | awk '$2 != "root/root" { bad = 1; print } END { exit bad }' >&2 ||
    fail "$(basename "$p") holds files not owned by root"
done
has "$deb" usr/bin/kelvaro-cli usr/share/man/man1/kelvaro-cli.1.gz usr/share/kelvaro/PLU.CSV \
  usr/share/kelvaro/gonder.bat usr/share/doc/kelvaro/README.md usr/share/doc/kelvaro/copyright \
  usr/share/doc/kelvaro/changelog.gz usr/share/lintian/overrides/kelvaro \
  usr/share/doc/kelvaro/KULLANIM.md usr/share/doc/kelvaro/GUIDE.md
grep -q '^-rwxr-xr-x .* \./usr/share/kelvaro/gonder.bat$' "$work/contents" ||
  fail "gonder.bat is not executable"
window=no
if [ -x "$build/bin/kelvaro" ]; then
  window=yes
  has "$deb" usr/bin/kelvaro usr/share/applications/kelvaro.desktop \
    usr/share/icons/hicolor/scalable/apps/kelvaro.svg usr/share/man/man1/kelvaro.1.gz
fi
has "$dev" usr/share/doc/kelvaro-dev/copyright usr/share/doc/kelvaro-dev/changelog.gz \
  usr/include/kelvaro/datasets/SdfData.h usr/lib/libkelvaro_datasets.a \
  usr/lib/cmake/Kelvaro/KelvaroConfig.cmake usr/lib/cmake/Kelvaro/KelvaroTargets.cmake
! grep -E '/include/.*(_test|Test)' "$work/contents" || fail "kelvaro-dev holds test headers"

# --- lintian: no error or warning (its "root privileges" notice aside); an override is shown
command -v lintian >/dev/null || fail "lintian is missing (scripts/install-deps.sh installs it)"
lintian --fail-on error,warning "$deb" "$dev" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian finds errors or warnings"; }
! grep -E '^[EW]: ' "$work/lintian.log" >&2 || fail "lintian finds errors or warnings"

root="$work/root"
dpkg -x "$deb" "$root"
dpkg -x "$dev" "$root"
zcat "$root/usr/share/man/man1/kelvaro-cli.1.gz" | grep -q '^\.TH KELVARO-CLI 1' ||
  fail "the manual page is not kelvaro-cli's"

# --- Depends names the package of every Qt library the window links directly
if [ "$window" = yes ]; then
  command -v desktop-file-validate >/dev/null &&
    desktop-file-validate "$root/usr/share/applications/kelvaro.desktop"
  echo "$depends" | grep -Eq "(^|, )qt6-translations-l10n( |,|\$)" ||
    fail "Depends lacks qt6-translations-l10n (Qt's Turkish texts): $depends"
  program="$root/usr/bin/kelvaro"
  qt="$(readelf -d "$program" | sed -n 's/.*NEEDED.*\[\(libQt6.*\)\]/\1/p')"
  [ -n "$qt" ] || fail "the window links no Qt library?"
  for name in $qt; do
    lib="$(ldd "$program" | awk -v n="$name" '$1 == n { print $3 }')"
    pkg="$(dpkg -S "$(readlink -f "$lib")" | cut -d: -f1)"
    echo "$depends" | grep -Eq "(^|, )$pkg( |,|\$)" || fail "Depends lacks $pkg (for $name): $depends"
  done
fi

# --- the installed kelvaro-cli, from another folder, its own folder read-only
chmod 555 "$root/usr/bin"
mkdir -p "$work/home" "$work/shop" "$work/reference"
chmod 777 "$work/home" "$work/shop"
as_user() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"; else "$@"; fi
}
# In English whatever the locale the suite runs under, as a script that reads the text sets it.
cli() { (cd "$work/shop" && as_user env -u XDG_CONFIG_HOME LC_ALL=C HOME="$work/home" "$root/usr/bin/kelvaro-cli" "$@"); }
list="$root/usr/share/kelvaro/PLU.CSV"

[ "$(cli --help | head -n 1)" = "Usage: kelvaro-cli export [CSV] [--check] [--send [--wait]] [--encoding NAME]" ] ||
  fail "kelvaro-cli --help: $(cli --help 2>&1 | head -n 1)"
# The program names the version that the package carries.
[ "$(cli --version)" = "kelvaro-cli $(field "$deb" Version)" ] ||
  fail "kelvaro-cli --version: $(cli --version 2>&1), the package: $(field "$deb" Version)"
(cd "$work/reference" && "$build/bin/kelvaro-cli" export "$list")
cli export "$list"
cmp "$work/reference/PLUDAT" "$work/shop/PLUDAT" || fail "the installed export differs"

settings="$work/home/.config/kelvaro/Ayarlar.ini"
[ "$(cli config --file)" = "$settings" ] || fail "settings file: $(cli config --file)"
cli config set "$list"
[ -f "$settings" ] || fail "config set did not write $settings"
rm "$work/shop/PLUDAT"
cli export
cmp "$work/reference/PLUDAT" "$work/shop/PLUDAT" || fail "the configured export differs"

# A send goes into the journal beside the settings, with its ending when waited for.
cp "$root/usr/share/kelvaro/gonder.bat" "$work/shop/"
cli export --send --wait >/dev/null || fail "export --send --wait with the example gonder.bat"
[ -f "$work/home/.config/kelvaro/Gonderim.log" ] || fail "no send journal beside $settings"
cli history -n 1 | grep -q '  50 PLUs  ok$' || fail "history: $(cli history -n 1 2>&1)"
[ "$(cli diff)" = "$(printf 'compared with the last send: %s\nno changes' "$(cli history -n 1)")" ] ||
  fail "diff against the send just made: $(cli diff 2>&1)"

# --- the unpacked kelvaro-dev serves find_package(Kelvaro)
sh "$here/../find-package/check.sh" --prefix "$root/usr" "$work/consumer" >/dev/null
echo "deb-package: $(basename "$deb") and $(basename "$dev") are sound"
