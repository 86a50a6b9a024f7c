#!/bin/sh
# The English translation kept in the repository is complete and up to date: the texts that
# lupdate finds in the window's sources are exactly those it holds, each one translated.
# Usage: translations.sh LUPDATE LRELEASE SOURCE_DIR
set -eu
lupdate=$1 lrelease=$2 source=$3
ts=$source/translations/brackenfold_en.ts
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "translations: $*" >&2; exit 1; }

cp "$ts" "$tmp/brackenfold_en.ts"
(cd "$source" && "$lupdate" -silent -I . -locations none -no-obsolete -source-language ja -target-language en \
    ui -ts "$tmp/brackenfold_en.ts") >&2
if grep -n 'type="unfinished"\|type="vanished"\|type="obsolete"' "$tmp/brackenfold_en.ts" >&2; then
    fail "texts without an English translation (above)"
fi
diff -u "$ts" "$tmp/brackenfold_en.ts" >&2 ||
    fail "$ts is not what lupdate makes of the sources (- kept, + made); update it as README.md says"
report=$("$lrelease" "$ts" -qm "$tmp/brackenfold_en.qm")
echo "$report"
echo "$report" | grep -q ' 0 unfinished)' || fail "lrelease reports unfinished translations"
! echo "$report" | grep -q 'Ignored' || fail "lrelease ignored untranslated texts"
