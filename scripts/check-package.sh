#!/bin/bash
# Makes the Debian package from the build scripts/test.sh made (no second build), checks that it
# brings no libraries of its own, installs it, starts the installed program from its menu entry
# as a throw-away user, offscreen, until the login window shows, and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
fail() { echo "check-package: $*" >&2; exit 1; }

rm -f build/corvane_*.deb
(cd build && cpack)
deb=$(echo build/corvane_*.deb)
[ -f "$deb" ] || fail "cpack made no package"

# The package carries the programs, templates, menu entry, icon and manual page, and no library:
# each library the programs load directly comes from a Debian package it depends on.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./opt/corvane/corvane ./opt/corvane/corvane-sql ./opt/corvane/sample.xls ./usr/bin/corvane-sql \
    ./usr/share/applications/corvane.desktop ./usr/share/icons/hicolor/scalable/apps/corvane.svg \
    ./usr/share/man/man1/corvane-sql.1.gz; do
    grep -qx "$f" <<<"$contents" || fail "$f is not in the package"
done
[ "$(grep -c '^\./opt/corvane/Qr/.*\.fr3$' <<<"$contents")" = "$(ls resources/Qr/*.fr3 | wc -l)" ] ||
    fail "the package lacks report templates"
if grep -q '\.so\(\.[0-9]*\)*$' <<<"$contents"; then fail "the package carries a library"; fi
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | awk '{print $1}')
for exe in build/bin/corvane build/bin/corvane-sql; do
    for soname in $(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        lib=$(ldd "$exe" | awk -v n="$soname" '$2 == "=>" && $1 == n {print $3} $2 != "=>" && $1 ~ "/" n "$" {print $1}')
        [ -n "$lib" ] || fail "$exe: $soname not found"
        # Libraries are listed under /lib or /usr/lib, whichever the package names.
        owner=$(dpkg -S "$lib" 2>/dev/null || dpkg -S "/usr${lib#/usr}" 2>/dev/null || dpkg -S "${lib#/usr}" 2>/dev/null) ||
            fail "$lib belongs to no Debian package"
        pkg=${owner%%:*}
        grep -qxF "$pkg" <<<"$depends" || fail "$exe loads $lib of $pkg, which the package does not depend on"
    done
done

user=corvane-check-$$
runtime=$(mktemp -d)
cleanup() {
    $SUDO rm -rf "$runtime"
    if dpkg -s corvane >/dev/null 2>&1; then $SUDO apt-get purge -y corvane >/dev/null; fi
    if id "$user" >/dev/null 2>&1; then $SUDO userdel -r "$user" 2>/dev/null || true; fi
}
trap cleanup EXIT

(cd build && $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y ./corvane_*.deb)
corvane-sql --help | grep -q '^usage: corvane-sql' || fail "corvane-sql --help gives no usage"
entry=/usr/share/applications/corvane.desktop
grep -qx 'Name=Corvane洗衣店管理软件(企业版)' "$entry" || fail "the menu entry has another name"
command=$(sed -n 's/^Exec=//p' "$entry")

# A clerk's first start from the menu: nothing of the user's folder exists yet.
$SUDO useradd --create-home "$user"
home=$(getent passwd "$user" | cut -d: -f6)
$SUDO chown "$user" "$runtime"
folder=$home/.local/share/corvane/
start() {
    # shellcheck disable=SC2086 # the menu entry's command line, split as the desktop does
    (cd / && $SUDO runuser -u "$user" -- env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 \
        XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen CORVANE_START_CHECK=1 timeout 120 $command)
}
for run in first second; do
    out=$(start) || fail "the $run start ended with $? (124: no login window within two minutes)"
    grep -qxF "login window shown, folder $folder" <<<"$out" || fail "the $run start said: $out"
done
[ "$(stat -c %U "$folder/data/Tolmira.db")" = "$user" ] || fail "no database of the user's in $folder"
[ "$(ls "$folder"/Qr/*.fr3 | wc -l)" = "$(ls /opt/corvane/Qr/*.fr3 | wc -l)" ] || fail "templates not copied"
[ -f "$folder/sample.xls" ] || fail "sample.xls not copied"
(cd / && $SUDO runuser -u "$user" -- corvane-sql "$folder/data/Tolmira.db" -e \
    "select F_Name from OperList where F_Name = 'admin'") | grep -qx admin || fail "corvane-sql cannot read the database the program made"

$SUDO env DEBIAN_FRONTEND=noninteractive apt-get purge -y corvane
for f in /opt/corvane /usr/bin/corvane /usr/bin/corvane-sql "$entry"; do
    [ ! -e "$f" ] || fail "$f is left after the removal"
done
[ -f "$folder/data/Tolmira.db" ] || fail "the removal took the user's database"
echo "check-package: $(basename "$deb") installs, starts as $user in $folder and removes cleanly"
