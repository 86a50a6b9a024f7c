#!/bin/sh
# Uses an installed copy as a new user would: the desktop entry is valid, the command line cleans
# a page with the shipped lists and writes nothing into the prefix, and the desktop entry's
# command opens the window from the prefix.
# Usage: use-installed.sh PREFIX SOURCE_DIR BUILT_PROGRAM
# From the environment: the layout (BF_BINDIR, BF_LIBDIR, BF_DATADIR, each relative to PREFIX).
set -eu
prefix=$1 source=$2 built=$3
tmp=$(mktemp -d)
pid=
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "installed copy: $*" >&2; exit 1; }

desktop=$prefix/$BF_DATADIR/applications/brackenfold.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the entry"

# A new user of the installed copy: no settings anywhere, BRACKENFOLD_HOME unset.
user=$tmp/user
mkdir "$user" "$tmp/site" "$tmp/expected"
snapshot() { (cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort); }
snapshot >"$tmp/prefix-before"
cp "$source/tests/data/sample.html" "$tmp/site/page.html"
cp "$source/tests/data/sample.html" "$tmp/expected/page.html"
as_user() { env -u BRACKENFOLD_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$user" XDG_CONFIG_HOME="$user/config" "$@"; }
(cd "$user" && as_user "$prefix/$BF_BINDIR/brackenfold" "$tmp/site/page.html") || fail "the installed program did not clean a page"
# The build's own copy, with an empty settings folder, cleans with the same shipped lists.
mkdir "$tmp/empty-home"
BRACKENFOLD_HOME=$tmp/empty-home "$built" "$tmp/expected/page.html" || fail "the built program did not clean a page"
cmp -s "$tmp/site/page.html" "$tmp/expected/page.html" || fail "the installed program cleaned otherwise than with the shipped lists"
grep -q "$(printf '^\t<head>')" "$tmp/site/page.html" || fail "the page was not indented: the shipped lists were not read"
snapshot | diff -u "$tmp/prefix-before" - >&2 || fail "the command line wrote into the prefix"
[ -z "$(ls -A "$user")" ] || fail "the command line wrote settings: $(ls -A "$user")"

# The window, started the way the desktop entry says, on no display: from the menu (%f stands for
# nothing) and on a folder, as "Open with" does (%f stands for the folder).
command=$(sed -n 's/^Exec=//p' "$desktop")
case $command in *%f) ;; *) fail "Exec= does not end in the one field code %f: $command" ;; esac
grep -qx 'MimeType=inode/directory;' "$desktop" || fail "the entry is not offered for folders"
mkdir -m 0700 "$tmp/runtime"
start_window() {
    (
        cd "$user"
        # shellcheck disable=SC2086 # the command's words, as a launcher splits them
        exec env -u BRACKENFOLD_HOME -u DISPLAY -u WAYLAND_DISPLAY PATH="$prefix/$BF_BINDIR:$PATH" HOME="$user" \
            XDG_CONFIG_HOME="$user/config" XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=offscreen \
            ${command%" %f"} "$@"
    ) 2>"$tmp/window-errors" &
    pid=$!
}
history=$user/config/brackenfold/Folder.txt
start_window "$tmp/site"
tries=0
until [ -s "$history" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || fail "the window on a folder did not take it within 10 s: $(cat "$tmp/window-errors")"
    kill -0 "$pid" 2>/dev/null || fail "the window on a folder did not start: $(cat "$tmp/window-errors")"
    sleep 0.1
done
kill -TERM "$pid"
wait "$pid" || true
[ "$(tr -d '\r' <"$history")" = "$tmp/site" ] || fail "the window on a folder did not put it in the history: $(cat "$history")"
rm -r "$user/config"
start_window
module=$(realpath "$prefix/$BF_LIBDIR/brackenfold/brackenfold-window.so")
tries=0
until grep -qF "$module" "/proc/$pid/maps" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || fail "the window module was not loaded within 10 s: $(cat "$tmp/window-errors")"
    kill -0 "$pid" 2>/dev/null || fail "the window did not start: $(cat "$tmp/window-errors")"
    sleep 0.1
done
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the window closed by itself: $(cat "$tmp/window-errors")"
if grep -q '^brackenfold:' "$tmp/window-errors"; then
    fail "the window reported: $(cat "$tmp/window-errors")"
fi
kill -TERM "$pid"
wait "$pid" || true
pid=
snapshot | diff -u "$tmp/prefix-before" - >&2 || fail "the window wrote into the prefix"
echo "installed copy: the page cleaned, the window opened"
