#!/usr/bin/env bash
# The text commands against their goals, in one run:
#   BlockToUpper of a whole loaded 100 MB text against `tr a-z A-Z` of the
#   same file (page cache to a file): at least as fast as tr, peak memory at
#   most 2.2 x the text;
#   cut and paste of a 10 MB block under 100 ms each; copy of a
#   100,000-line column block under 100 ms; replay of 10,000 typed
#   characters under 1 s.
# tr and BlockToUpper run interleaved; medians of BENCH_RUNS runs (5). With
# hyperfine the whole programs (load included) are compared as well.
# Run by ./tw bench, or by hand: TextBench.sh BUILD/bin [megabytes].
set -euo pipefail
BIN=${1:?usage: TextBench.sh BUILD/bin [megabytes]}
MB=${2:-${BENCH_MB:-100}}
RUNS=${BENCH_RUNS:-5}
TOOL="$BIN/quillpad_text_bench"
[ -x "$TOOL" ] || { echo "editor_text_bench: $TOOL is missing"; exit 1; }

WORK=$(mktemp -d /tmp/textbench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
FILE="$WORK/text.txt"
python3 - "$FILE" "$MB" <<'PY'
import sys
line = b"The Quick Brown Fox jumps over the Lazy Dog, 0123456789 times.\r\n"
size = int(sys.argv[2]) * 1000 * 1000
with open(sys.argv[1], "wb") as f:
    f.write(line * (size // len(line)) + line[: size % len(line)])
PY
cat "$FILE" > /dev/null   # into the page cache

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
now_ms() { local t=$EPOCHREALTIME; echo "${t/./}" | awk '{ printf "%.3f", $1 / 1000 }'; }

TR="" UP="" PEAK="" TEXT=""
for ((i = 0; i < RUNS; i++)); do
    a=$(now_ms); tr a-z A-Z < "$FILE" > "$WORK/tr.out"; b=$(now_ms)
    TR+=" $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.1f", b - a }')"
    out=$("$TOOL" upper "$FILE")
    UP+=" $(echo "$out" | field upper_ms)"
    PEAK=$(echo "$out" | field peak_kb)
    TEXT=$(echo "$out" | field text_kb)
done
tr_ms=$(echo "$TR" | median)
up_ms=$(echo "$UP" | median)
ratio=$(awk -v t="$tr_ms" -v u="$up_ms" 'BEGIN { printf "%.2f", t / u }')
memory=$(awk -v p="$PEAK" -v t="$TEXT" 'BEGIN { printf "%.2f", p / t }')

CUT="" PASTE="" COL="" REP=""
for ((i = 0; i < RUNS; i++)); do
    out=$("$TOOL" cutpaste 10)
    CUT+=" $(echo "$out" | field cut_ms)"
    PASTE+=" $(echo "$out" | field paste_ms)"
    COL+=" $("$TOOL" column 100000 | field column_ms)"
    REP+=" $("$TOOL" replay 10000 | field replay_ms)"
done
cut_ms=$(echo "$CUT" | median)
paste_ms=$(echo "$PASTE" | median)
col_ms=$(echo "$COL" | median)
rep_ms=$(echo "$REP" | median)

verdict() { awk -v v="$1" -v limit="$2" -v op="$3" 'BEGIN { ok = op == "<=" ? v <= limit : v >= limit; print ok ? "ok" : "OVER" }'; }
printf '%-34s %12s %10s %s\n' "editor_text_bench ($MB MB, $RUNS runs)" "median" "goal" ""
printf '%-34s %10s ms %10s\n' "tr a-z A-Z (page cache to file)" "$tr_ms" ""
printf '%-34s %10s ms %10s %s\n' "BlockToUpper of the whole text" "$up_ms" "<= tr" "$(verdict "$ratio" 1 ">=") (tr / ours = $ratio)"
printf '%-34s %10s x  %10s %s\n' "peak memory / text" "$memory" "<= 2.2" "$(verdict "$memory" 2.2 "<=") (peak ${PEAK} KB, text ${TEXT} KB)"
printf '%-34s %10s ms %10s %s\n' "cut of a 10 MB block" "$cut_ms" "< 100" "$(verdict "$cut_ms" 100 "<=")"
printf '%-34s %10s ms %10s %s\n' "paste of a 10 MB block" "$paste_ms" "< 100" "$(verdict "$paste_ms" 100 "<=")"
printf '%-34s %10s ms %10s %s\n' "copy of a 100,000-line column" "$col_ms" "< 100" "$(verdict "$col_ms" 100 "<=")"
printf '%-34s %10s ms %10s %s\n' "replay of 10,000 typed characters" "$rep_ms" "< 1000" "$(verdict "$rep_ms" 1000 "<=")"

if command -v hyperfine >/dev/null && [ -z "${BENCH_NO_HYPERFINE:-}" ]; then
    echo "whole programs, load included:"
    hyperfine -N -w 1 -r "$RUNS" -u millisecond \
        "sh -c 'tr a-z A-Z < $FILE > $WORK/tr.out'" "$TOOL upper $FILE" 2>&1 | sed 's/^/  /'
fi
