#!/bin/sh
# Builds the Debian package from the build's binaries and checks it as dpkg and lintian see it:
# exactly the files of the layout, owned by root with Debian's modes, binaries stripped and free
# of RPATHs, the manual page and changelog compressed the way Debian keeps them, control data that
# names the package, its version and architecture, and a dependency on the package of every
# library the binaries link; lintian finds no error (its warnings are printed).
# Usage: package.sh BINARY_DIR SOURCE_DIR OUTPUT_DIR PROJECT_VERSION
# The package is left in OUTPUT_DIR for the tests that install it.
# From the environment: the layout, as layout.sh takes it, and CMAKE and CPACK, the tools to use.
set -eu
build=$1 source=$2 out=$3 project_version=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

# What is packed must be built first; the package is made from those binaries, not rebuilt.
"${CMAKE:-cmake}" --build "$build" --target brackenfold brackenfold-window bf_data bf_icon_pictures >/dev/null
rm -rf "$out"
(cd "$build" && "${CPACK:-cpack}" -G DEB -B "$out") >"$tmp/cpack.log" 2>&1 || fail "cpack failed: $(cat "$tmp/cpack.log")"
set -- "$out"/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single .deb: $*"
deb=$1

# Control data.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = brackenfold ] || fail "Package is '$(field Package)'"
version=$(field Version)
case $version in
"$project_version"-[0-9]*) ;;
*) fail "Version $version is not the project's $project_version with a Debian revision" ;;
esac
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
for name in Maintainer Section Priority Description; do
    [ -n "$(field "$name")" ] || fail "the control data has no $name"
done
[ "${deb##*/}" = "brackenfold_${version}_$(field Architecture).deb" ] || fail "the file is named ${deb##*/}"
field Depends | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g' | grep . | sort -u >"$tmp/depends"
# Nothing to run at install or removal: the window module is private, no library for ldconfig.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep . | sort >"$tmp/control-files"
printf '%s\n' control md5sums | diff -u - "$tmp/control-files" >&2 || fail "the control archive holds more than the control data and the sums"

# Exactly the files of the layout under /usr: directories 0755, the program 0755, all else 0644,
# everything root's.
dpkg-deb -c "$deb" >"$tmp/contents"
sh "$(dirname "$0")/layout.sh" "$source" deb | sed 's|^|usr/|' | sort >"$tmp/want"
awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$tmp/contents" | sort >"$tmp/got"
diff -u "$tmp/want" "$tmp/got" >&2 || fail "the packed files differ from the layout (- wanted, + packed)"
awk -v program="./usr/$BF_BINDIR/brackenfold" '
    $2 != "root/root" { print "owned by " $2 ": " $6 }
    $1 ~ /^d/ && $1 != "drwxr-xr-x" { print "directory " $1 ": " $6 }
    $1 !~ /^d/ && $6 == program && $1 != "-rwxr-xr-x" { print "program " $1 ": " $6 }
    $1 !~ /^d/ && $6 != program && $1 != "-rw-r--r--" { print "file " $1 ": " $6 }
' "$tmp/contents" >"$tmp/modes"
[ ! -s "$tmp/modes" ] || fail "wrong owner or mode: $(cat "$tmp/modes")"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
for binary in "$root/usr/$BF_BINDIR/brackenfold" "$root/usr/$BF_LIBDIR/brackenfold/brackenfold-window.so"; do
    sections=$(readelf -SW "$binary")
    for section in .symtab .debug_info .comment; do
        case $sections in *" $section "*) fail "${binary#"$root"} keeps its $section section: not stripped" ;; esac
    done
    if readelf -d "$binary" | grep -Eq 'R(UN)?PATH'; then
        fail "${binary#"$root"} has an RPATH: $(readelf -d "$binary" | grep -E 'R(UN)?PATH')"
    fi
    # Each library the binary links comes from a package the package depends on.
    for library in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        path=$(ldconfig -p | awk -v name="$library" '$1 == name { print $NF; exit }')
        [ -n "$path" ] || fail "${binary#"$root"} links $library, which is not installed here"
        owner=$(dpkg-query -S "$path" 2>/dev/null || dpkg-query -S "$(realpath "$path")" 2>/dev/null) ||
            fail "no package holds $path, which ${binary#"$root"} links"
        owner=${owner%%:*}
        grep -qxF "$owner" "$tmp/depends" || fail "${binary#"$root"} links $library from $owner, which Depends does not name: $(field Depends)"
    done
done
grep -q '^libqt6widgets6$' "$tmp/depends" || fail "Depends names no Qt Widgets: $(field Depends)"

# Debian's documents: the manual page and the changelog compressed with no name or time stamp
# inside (gzip -9n: flags and time all zero), the changelog's entry for this version.
doc=$root/usr/$BF_DOCDIR
for file in "$root/usr/$BF_MANDIR/man1/brackenfold.1.gz" "$doc/changelog.Debian.gz"; do
    [ "$(od -An -tx1 -j3 -N5 "$file" | tr -d ' \n')" = 0000000000 ] || fail "${file#"$root"} keeps a name or time stamp"
done
zcat "$root/usr/$BF_MANDIR/man1/brackenfold.1.gz" | cmp -s - "$source/docs/brackenfold.1" || fail "the packed manual page is not docs/brackenfold.1"
zcat "$doc/changelog.Debian.gz" | head -n 1 | grep -qF "brackenfold ($version) " || fail "the changelog's entry is not for $version"
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"

# lintian: no error; what else it says is shown.
lintian --fail-on error --pedantic --display-info "$deb" >"$tmp/lintian" 2>&1 || fail "lintian: $(cat "$tmp/lintian")"
! grep -q '^E:' "$tmp/lintian" || fail "lintian: $(cat "$tmp/lintian")"
grep -E '^[WIP]:' "$tmp/lintian" | sed 's/^/package: lintian says /' || true
echo "package: ${deb##*/}, $(wc -l <"$tmp/want") files, depends on $(tr '\n' ' ' <"$tmp/depends")"
