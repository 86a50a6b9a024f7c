#!/bin/sh
# Whether a program loads a library whose name holds a given part, among the libraries it links
# and those they load in turn, as the dynamic loader would find them.
# Usage: linked-libraries.sh PROGRAM PART some|none
# With "some" it passes when such a library is loaded, with "none" when none is.
set -u
program=$1 part=$2 want=$3
# A program that cannot be listed passes neither way.
libraries=$(ldd "$program") || { echo "linked libraries: cannot list those of $program" >&2; exit 1; }
found=$(printf '%s\n' "$libraries" | grep -F -e "$part")
case $want in
some)
    [ -n "$found" ] && exit 0
    echo "linked libraries: $program loads no library named like $part" >&2
    exit 1
    ;;
none)
    [ -z "$found" ] && exit 0
    printf 'linked libraries: %s loads what it must not:\n%s\n' "$program" "$found" >&2
    exit 1
    ;;
esac
echo "linked libraries: the third argument is some or none, not $want" >&2
exit 2
