#!/bin/sh
# Installs the build into a fresh prefix: exactly the files of the layout are in place, without
# the build's RPATH, the icons and the README's pictures whole; then uses the installed copy as a
# user would (use-installed.sh).
# Usage: install.sh BINARY_DIR SOURCE_DIR BUILT_PROGRAM
# From the environment: the layout, as layout.sh takes it, and CMAKE, the cmake to install with.
set -eu
build=$1 source=$2 built=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install: $*" >&2; exit 1; }

# What is installed must be built first.
cmake=${CMAKE:-cmake}
"$cmake" --build "$build" --target brackenfold brackenfold-window bf_data bf_icon_pictures >/dev/null
prefix=$tmp/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

# Exactly these files: no tests, benchmarks or fuzzers.
sh "$(dirname "$0")/layout.sh" "$source" | sort >"$tmp/want"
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
echo "install: $(wc -l <"$tmp/want") files in place"
sh "$(dirname "$0")/use-installed.sh" "$prefix" "$source" "$built"
