#!/bin/bash
# The command line's whole run over a folder of pages beside "cp -r" of the same folder, each on a
# fresh copy of the pages, taken in turn (A B B A ...) so that the machine's drift hits both alike.
#
# Usage: replace-vs-copy.sh [-n ROUNDS] [-s STATE] [-d SCRATCH] [-j JOBS]... [-b BEFORE] [-r] PROGRAM FOLDER
#   PROGRAM  the brackenfold program; FOLDER  the pages (only read: every run works on a copy)
#   -n       rounds, each timing every command once (default 5)
#   -s       the pages' state before each timed command:
#              dirty   just copied, not yet written back
#              warm    written back (sync), still in the page cache (default)
#              cold    written back and dropped from the cache (root only)
#   -d       the folder for the copies (default /tmp): another file system, another disk
#   -j       a -j for brackenfold; several give several commands ("default": no -j), default just
#            "default"
#   -b       another brackenfold (an older build) run with the same -j's, in the same rounds
#   -r       also time removing every page, 15 at a time (xargs -P 15 rm): the least that any run
#            that replaces every page must do besides writing the new ones
# Prints each command's best and median wall seconds, and the median's ratio to cp -r's.
set -euo pipefail

rounds=5 state=warm scratch_parent=/tmp jobs=() before= remove=
while getopts n:s:d:j:b:r opt; do
    case $opt in
    n) rounds=$OPTARG ;;
    s) state=$OPTARG ;;
    d) scratch_parent=$OPTARG ;;
    j) jobs+=("$OPTARG") ;;
    b) before=$(realpath "$OPTARG") ;;
    r) remove=1 ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || { echo "usage: $0 [-n ROUNDS] [-s dirty|warm|cold] [-d SCRATCH] [-j JOBS]... PROGRAM FOLDER" >&2; exit 2; }
program=$(realpath "$1") folder=$(realpath "$2")
[ ${#jobs[@]} -gt 0 ] || jobs=(default)
# A command's name: JOBS for PROGRAM, before-JOBS for the other one.
names=(cp "${jobs[@]}")
[ -z "$before" ] || for j in "${jobs[@]}"; do names+=("before-$j"); done
[ -z "$remove" ] || names+=(rm)
case $state in
dirty | warm) ;;
cold) [ -w /proc/sys/vm/drop_caches ] || { echo "$0: cold needs root (drop_caches)" >&2; exit 2; } ;;
*) echo "$0: unknown state $state" >&2; exit 2 ;;
esac

scratch=$(mktemp -d "$scratch_parent/replace-vs-copy.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Shipped tag lists and default options, whatever the user saved.
mkdir "$scratch/home"
export BRACKENFOLD_HOME=$scratch/home

# settle: the pages as the state asks, and no writing left over from the last command.
settle() {
    [ "$state" = dirty ] || sync
    [ "$state" != cold ] || echo 3 >/proc/sys/vm/drop_caches
}

# One timed command: its wall seconds appended to $scratch/times.NAME.
timed() {
    local name=$1
    shift
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>"$scratch/err" || {
        [ $? -le 1 ] || { echo "$0: $name failed:" >&2; cat "$scratch/err" >&2; exit 1; }
    }
    local end=$EPOCHREALTIME
    echo "$start $end" | awk '{ printf "%.4f\n", $2 - $1 }' >>"$scratch/times.$name"
}

# run NAME: a fresh copy of the pages, then NAME timed on it.
run() {
    local name=$1
    rm -rf "$scratch/pages" "$scratch/copy"
    sync # the removal's own writing and discards are no part of the next command
    cp -r "$folder" "$scratch/pages"
    settle
    local which=$program jobs=${name#before-}
    [ "$jobs" = "$name" ] || which=$before
    if [ "$name" = cp ]; then
        timed cp cp -r "$scratch/pages" "$scratch/copy"
    elif [ "$name" = rm ]; then
        find "$scratch/pages" -type f -print0 >"$scratch/list"
        settle
        timed rm sh -c 'xargs -0 -P 15 -n 64 rm -f <"$0"' "$scratch/list"
    elif [ "$jobs" = default ]; then
        timed "$name" "$which" -q -r "$scratch/pages"
    else
        timed "$name" "$which" -q -j "$jobs" -r "$scratch/pages"
    fi
}

for ((round = 0; round < rounds; ++round)); do
    # Every other round the other way round.
    if ((round % 2 == 0)); then
        for name in "${names[@]}"; do run "$name"; done
    else
        for ((i = ${#names[@]} - 1; i >= 0; --i)); do run "${names[$i]}"; done
    fi
done

median_of() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cp_median=$(median_of "$scratch/times.cp")
printf '%s, %s pages, %d rounds, state %s, on %s\n' "$folder" "$(find "$folder" -type f | wc -l)" "$rounds" "$state" \
    "$(df --output=fstype "$scratch" | tail -1)"
printf '%-33s %8s %8s %10s\n' command best median "median/cp"
for name in "${names[@]}"; do
    jobs=${name#before-} label=brackenfold
    [ "$jobs" = "$name" ] || label="(before) brackenfold"
    label="$label -r"
    [ "$jobs" = default ] || label="$label -j $jobs"
    [ "$name" != cp ] || label="cp -r"
    [ "$name" != rm ] || label="rm of every page, 15 at once"
    best=$(sort -n "$scratch/times.$name" | head -1)
    median=$(median_of "$scratch/times.$name")
    printf '%-33s %8.3f %8.3f %10.2f\n' "$label" "$best" "$median" "$(echo "$median $cp_median" | awk '{ print $1 / $2 }')"
done
