#!/bin/sh
# Installs the build into a fresh prefix and uses the installed copy as a user would: the files
# are in place, the desktop entry is valid, the command line cleans a page with the shipped lists
# and writes nothing into the prefix, and the desktop entry's command opens the window.
# Usage: install.sh BINARY_DIR SOURCE_DIR BUILT_PROGRAM
# From the environment: the layout (BF_BINDIR, BF_LIBDIR, BF_DATADIR, BF_DOCDIR, BF_MANDIR, each
# relative to the prefix) and CMAKE, the cmake to install with.
set -eu
build=$1 source=$2 built=$3
tmp=$(mktemp -d)
pid=
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "install: $*" >&2; exit 1; }

# What is installed must be built first.
cmake=${CMAKE:-cmake}
"$cmake" --build "$build" --target brackenfold brackenfold-window bf_data bf_icon_pictures >/dev/null
prefix=$tmp/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

# Exactly these files: no tests, benchmarks or fuzzers.
{
    echo "$BF_BINDIR/brackenfold"
    echo "$BF_LIBDIR/brackenfold/brackenfold-window.so"
    for level in 0 1 2; do
        for kind in BlockTags FCrTags BCrTags; do echo "$BF_DATADIR/brackenfold/${kind}_$level.txt"; done
    done
    echo "$BF_DOCDIR/README.md"
    for picture in "$source"/docs/*.png; do echo "$BF_DOCDIR/docs/${picture##*/}"; done
    echo "$BF_DATADIR/brackenfold/translations/brackenfold_en.qm"
    echo "$BF_DATADIR/applications/brackenfold.desktop"
    echo "$BF_DATADIR/icons/hicolor/scalable/apps/brackenfold.svg"
    for size in 48 256; do echo "$BF_DATADIR/icons/hicolor/${size}x$size/apps/brackenfold.png"; done
    echo "$BF_MANDIR/man1/brackenfold.1"
} | sort >"$tmp/want"
(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) >"$tmp/got"
diff -u "$tmp/want" "$tmp/got" >&2 || fail "the installed files differ from the layout (- wanted, + installed)"
[ -x "$prefix/$BF_BINDIR/brackenfold" ] || fail "the program is not executable"
for binary in "$prefix/$BF_BINDIR/brackenfold" "$prefix/$BF_LIBDIR/brackenfold/brackenfold-window.so"; do
    if readelf -d "$binary" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
        fail "$binary keeps the build's RPATH"
    fi
done
# The PNG icons are pictures of their folder's size: the width and height of the PNG header.
for size in 48 256; do
    header=$(od -An -tx1 -N24 "$prefix/$BF_DATADIR/icons/hicolor/${size}x$size/apps/brackenfold.png" | tr -d ' \n')
    want=$(printf '89504e470d0a1a0a0000000d49484452%08x%08x' "$size" "$size")
    [ "$header" = "$want" ] || fail "the ${size}x$size icon is no PNG of that size"
done
# Every picture the README shows is there, where the README points.
for picture in $(sed -n 's/.*](\(docs\/[^)]*\.png\)).*/\1/p' "$prefix/$BF_DOCDIR/README.md"); do
    [ -f "$prefix/$BF_DOCDIR/$picture" ] || fail "README.md shows $picture, which is not installed"
done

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

# The window, started the way the desktop entry says, on no display.
command=$(sed -n 's/^Exec=//p' "$desktop")
case $command in *%*) fail "Exec= has a field code: $command" ;; esac
mkdir -m 0700 "$tmp/runtime"
(
    cd "$user"
    exec env -u BRACKENFOLD_HOME -u DISPLAY -u WAYLAND_DISPLAY PATH="$prefix/$BF_BINDIR:$PATH" HOME="$user" \
        XDG_CONFIG_HOME="$user/config" XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=offscreen $command
) 2>"$tmp/window-errors" &
pid=$!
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
echo "install: $(wc -l <"$tmp/want") files in place, the page cleaned, the window opened"
