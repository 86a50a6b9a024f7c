#!/bin/sh
# The manual page renders without a warning and names every option that --help names.
# Usage: manual-page.sh PAGE PROGRAM
set -eu
page=$1 program=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "manual page: $*" >&2; exit 1; }

groff -man -ww -z -t "$page" 2>"$tmp/groff" || fail "groff failed"
[ ! -s "$tmp/groff" ] || fail "groff warns: $(cat "$tmp/groff")"
man --warnings -l "$page" >/dev/null 2>"$tmp/man" || fail "man failed"
[ ! -s "$tmp/man" ] || fail "man warns: $(cat "$tmp/man")"

# Plain text, without bold or underline, so options read as they are typed.
groff -man -t -Tascii -P-cbou "$page" >"$tmp/text" 2>/dev/null
# The help's option lines: "  -h, --help     show this help and exit".
"$program" --help | sed -n 's/^  \(-[^ ].*\)$/\1/p' | sed 's/  .*//; s/,/ /g' | tr ' ' '\n' | grep -- '^-' >"$tmp/options"
[ -s "$tmp/options" ] || fail "found no option in the help"
while read -r option; do
    grep -Eq -- "(^|[^-[:alnum:]])$option([^-[:alnum:]]|\$)" "$tmp/text" || fail "$option is in --help but not in the page"
done <"$tmp/options"
echo "manual page: renders cleanly and names $(wc -l <"$tmp/options") options"
