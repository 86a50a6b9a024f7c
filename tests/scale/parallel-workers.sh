#!/usr/bin/env bash
# GNU parallel spreading a site's page list over several workers of the command line, and the
# filter serving as the mapper of a streaming job, run here with local workers:
#   parallel-workers.sh BRACKENFOLD
# Every page is checked against the filter's own result for it. Exits 77 (skipped) when the
# program has no --files-from option yet.
set -eu

program=$1
if ! "$program" --help 2>/dev/null | grep -q -- '--files-from'; then
    echo "SKIP: $program --help names no --files-from; this test runs once the program has it"
    exit 77
fi
command -v parallel >/dev/null || { echo "FAIL: GNU parallel is missing (scripts/setup installs it)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
site=$work/site
pristine=$work/pristine
export HOME=$work BRACKENFOLD_HOME=$work/home # the saved settings of no one
mkdir -p "$BRACKENFOLD_HOME"

# 240 pages in nested folders, some names with blanks, quotes or a line break.
i=0
while [ $i -lt 240 ]; do
    dir=$site/part$((i % 6))/sub$((i % 4))
    case $((i % 10)) in
    3) name="page $i.html" ;;
    7) name="it's $i.htm" ;;
    9) name="line
break $i.html" ;;
    *) name="p$i.html" ;;
    esac
    mkdir -p "$dir"
    {
        printf '<html><head><title>page %d</title></head><body>\n' $i
        j=0
        while [ $j -lt $((i % 17 + 3)) ]; do
            printf '<div>   <p>text %d of %d  <b>bold</b><ul><li>one<li>two</ul></div>\n' $j $i
            j=$((j + 1))
        done
        printf '</body></html>\n'
    } >"$dir/$name"
    i=$((i + 1))
done
cp -r "$site" "$pristine"
find "$site" -type f -name '*.htm*' -print0 | sort -z >"$work/list"
pages=$(tr -cd '\0' <"$work/list" | wc -c)
[ "$pages" -eq 240 ] || { echo "FAIL: $pages pages listed, not 240"; exit 1; }

# Report: each worker checks its share of the list; the names that would change come back.
status=0
parallel --will-cite --pipe --recend '\0' -N 25 -j 4 "$program" --files-from - -0 --check -q <"$work/list" >"$work/report" || status=$?
[ "$status" -eq 10 ] || { echo "FAIL: $status of 10 workers reported changes"; exit 1; }
# A name with a line break takes two lines of the report: count the listed pages by their ends.
listed=$(grep -c '\.htm' "$work/report")
[ "$listed" -eq 240 ] || { echo "FAIL: the report names $listed pages, not 240"; exit 1; }

# Clean: each worker cleans its share in place, one page at a time within it.
parallel --will-cite --pipe --recend '\0' -N 25 -j 4 "$program" --files-from - -0 -q -j 1 <"$work/list" ||
    { echo "FAIL: a worker could not clean its pages"; exit 1; }
parallel --will-cite --pipe --recend '\0' -N 25 -j 4 "$program" --files-from - -0 --check <"$work/list" >"$work/report2" 2>/dev/null ||
    { echo "FAIL: pages would still change:"; cat "$work/report2"; exit 1; }

# Every page holds what the filter makes of its old content.
cd "$pristine"
find . -type f -name '*.htm*' -print0 | sort -z | while IFS= read -r -d '' page; do
    "$program" - <"$page" >"$work/expected" || { echo "FAIL: the filter failed on $page"; exit 1; }
    cmp -s "$work/expected" "$site/$page" || { echo "FAIL: $page is not its cleaned form"; exit 1; }
    echo x
done >"$work/checked"
checked=$(grep -c x "$work/checked")
[ "$checked" -eq 240 ] || { echo "FAIL: $checked pages checked, not 240"; cat "$work/checked"; exit 1; }

# The filter as the mapper of a streaming job: the pages arrive as one stream of records, each
# ending in "</html>" and its line end; each worker cleans one record; the output keeps the order.
find . -type f -name '*.htm*' -print0 | sort -z | xargs -0 cat >"$work/stream"
parallel --will-cite --pipe --recend '</html>\n' -N 1 -k -j 4 "$program" - <"$work/stream" >"$work/mapped" ||
    { echo "FAIL: a mapper failed"; exit 1; }
find . -type f -name '*.htm*' -print0 | sort -z | xargs -0 -n 1 sh -c '"$0" - <"$1"' "$program" >"$work/each"
cmp -s "$work/mapped" "$work/each" || { echo "FAIL: the mapped stream is not each page cleaned in turn"; exit 1; }

echo "parallel workers: 240 pages reported, cleaned and checked; the streaming mapper matched"
