#!/bin/bash
# Each page of some folders timed alone by two or more builds of page_bench, taken in turn round by
# round (A B C A B C ...) so that the machine's drift hits every build alike; each page keeps the
# best of its rounds. Then each build after the first is compared with the first: the whole
# folders' time, the spread of the per-page ratios, and the pages that lost the most.
#
# Usage: page-vs-build.sh [-n ROUNDS] [-c CALLS] [-o OUT] BENCH... -- FOLDER...
#   BENCH    a page_bench program, the first the base (for an older engine: the same page_bench
#            source built in a worktree of that commit)
#   -n       rounds (default 3)
#   -c       calls of each page in a row within a round, the best counts (default 5)
#   -o       the folder for the files of times, kept (default: a fresh one, removed at the end)
set -euo pipefail

rounds=3 calls=5 out=
while getopts n:c:o: opt; do
    case $opt in
    n) rounds=$OPTARG ;;
    c) calls=$OPTARG ;;
    o) out=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
benches=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    benches+=("$(realpath "$1")")
    shift
done
[ $# -gt 1 ] && [ ${#benches[@]} -ge 2 ] ||
    { echo "usage: $0 [-n ROUNDS] [-c CALLS] [-o OUT] BENCH BENCH... -- FOLDER..." >&2; exit 2; }
shift
if [ -z "$out" ]; then
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
fi
mkdir -p "$out"
for ((round = 1; round <= rounds; round++)); do
    for i in "${!benches[@]}"; do
        echo "round $round, build $i: ${benches[$i]}"
        "${benches[$i]}" --runs "$calls" --times "$out/times.$i" "$@"
    done
done
for i in "${!benches[@]}"; do
    [ "$i" -eq 0 ] || "${benches[$i]}" --compare "$out/times.0" "$out/times.$i"
done
