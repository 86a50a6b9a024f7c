#!/bin/sh
# Prints the files an install puts in place, one a line, relative to the prefix; with "deb", the
# files of the Debian package instead (its copyright and changelog, the manual page compressed).
# Usage: layout.sh SOURCE_DIR [deb]
# From the environment: the folders (BF_BINDIR, BF_LIBDIR, BF_DATADIR, BF_DOCDIR, BF_MANDIR, each
# relative to the prefix) and BF_BUILT_TRANSLATIONS, the build's folder of compiled translations.
set -eu
source=$1 variant=${2:-}
echo "$BF_BINDIR/brackenfold"
echo "$BF_LIBDIR/brackenfold/brackenfold-window.so"
for level in 0 1 2; do
    for kind in BlockTags FCrTags BCrTags; do echo "$BF_DATADIR/brackenfold/${kind}_$level.txt"; done
done
if [ -d "$BF_BUILT_TRANSLATIONS" ]; then
    (cd "$BF_BUILT_TRANSLATIONS" && find . -type f | sed "s|^\./|$BF_DATADIR/brackenfold/translations/|")
fi
echo "$BF_DOCDIR/README.md"
for picture in "$source"/docs/*.png; do echo "$BF_DOCDIR/docs/${picture##*/}"; done
echo "$BF_DATADIR/applications/brackenfold.desktop"
echo "$BF_DATADIR/icons/hicolor/scalable/apps/brackenfold.svg"
for size in 48 256; do echo "$BF_DATADIR/icons/hicolor/${size}x$size/apps/brackenfold.png"; done
if [ "$variant" = deb ]; then
    echo "$BF_MANDIR/man1/brackenfold.1.gz"
    echo "$BF_DOCDIR/copyright"
    echo "$BF_DOCDIR/changelog.Debian.gz"
    echo "$BF_DATADIR/lintian/overrides/brackenfold"
else
    echo "$BF_MANDIR/man1/brackenfold.1"
fi
