#!/bin/sh
# Runs the ordinary suite as an unprivileged account, as a newcomer would: root runs the tests
# with rights that no shop's operator has (it writes any file whatever its mode), so a test
# that passes only as root shows here. Run as root (scripts/test.sh does, when it runs as
# root): it creates the account "kelvaro-test" when missing, copies the sources without build
# directories into a fresh directory of that account's, and
# runs "scripts/test.sh quick" there (or the command given, e.g. "scripts/build-windows.sh
# --no-ui"), with HOME and TMPDIR inside the copy.
set -e
cd "$(dirname "$0")/.."
user=kelvaro-test
[ "$(id -u)" -eq 0 ] || { echo "$0: run as root" >&2; exit 2; }
# The account is made under a lock, so that two runs at once do not both try, and it stays
# afterwards: another run on the machine may be using it at that moment, and a system account
# without password, home or login shell lets no one in.
mkdir -p /run/lock
(
  flock 9
  id "$user" >/dev/null 2>&1 ||
    useradd --system --user-group --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
) 9>/run/lock/kelvaro-test-account.lock
copy="$(mktemp -d /tmp/kelvaro-as-user.XXXXXX)"
trap 'rm -rf "$copy"' EXIT
tar -c --exclude='./build' --exclude='./build-*' --exclude='./.git' . | tar -x -C "$copy"
mkdir "$copy/home" "$copy/tmp"
chown -R "$user:" "$copy"
[ $# -gt 0 ] || set -- scripts/test.sh quick
# Caches and the Wine prefix are the account's own, under its HOME: Wine refuses a prefix that
# another user owns.
runuser -u "$user" -- env -u KELVARO_CACHE -u WINEPREFIX HOME="$copy/home" TMPDIR="$copy/tmp" \
  sh -c 'cd "$0" && exec "$@"' "$copy" "$@"
