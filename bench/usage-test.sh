#!/bin/sh
# A bench program's command line: --help answers with its usage and measures nothing, an unknown
# option or a missing file is a usage error, and an argument after "--" is a file even when it
# begins with a dash. page_bench measures nothing without its tag lists.
# Usage: usage-test.sh PROGRAM
set -u
program=$1
name=$(basename "$program")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
# A page named like the option: a program that took "--help" for a file would measure it.
printf '<p>x</p>\n' >./--help
failed=0

# expect STATUS STREAM TEXT ARGS...: the run's exit status, and TEXT in its stdout or stderr.
expect() {
    status=$1 stream=$2 text=$3
    shift 3
    "$program" "$@" >out 2>err
    got=$?
    if [ "$got" -ne "$status" ]; then
        echo "$name $*: exit status $got, wanted $status" >&2
        failed=1
    elif ! grep -qF -- "$text" "$stream"; then
        echo "$name $*: no '$text' in its $stream:" >&2
        cat out err >&2
        failed=1
    elif [ "$status" -ne 0 ] && [ -s out ]; then
        echo "$name $*: a usage error wrote to stdout:" >&2
        cat out >&2
        failed=1
    fi
    if grep -q 'MB/s' out; then
        echo "$name $*: measured something" >&2
        failed=1
    fi
}

expect 0 out "usage: $name" --help
expect 0 out "usage: $name" -h
expect 0 out "usage: $name" ./--help --help
expect 2 err "unknown option --bogus" --bogus
expect 2 err "usage: $name" --bogus
expect 2 err "no such file or folder: missing.html" missing.html
expect 2 err "no such file or folder: -x" -- -x
if [ "$name" = page_bench ]; then
    # Without its tag lists the engine would do less for every tag: no figure is taken.
    expect 1 err "cannot read the tag list $tmp/none/BlockTags_0.txt" --data "$tmp/none" ./--help
fi
exit $failed
