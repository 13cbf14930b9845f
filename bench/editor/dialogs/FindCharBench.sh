#!/usr/bin/env bash
# The find-character search against its goals, in one run: the search to
# the last byte of a 100 MB loaded text at 1 GB/s or more and within 3x of
# `grep -b -o -F -m1` on the same file from the page cache. grep and the
# search run interleaved; medians of BENCH_RUNS runs (5). The search's time
# is the search alone (the file is loaded first, as in the editor).
# Run by ./tw bench, or by hand: FindCharBench.sh BUILD/bin [megabytes].
set -euo pipefail
BIN=${1:?usage: FindCharBench.sh BUILD/bin [megabytes]}
MB=${2:-${BENCH_MB:-100}}
RUNS=${BENCH_RUNS:-5}
TOOL="$BIN/quillpad_dialogs_bench"
[ -x "$TOOL" ] || { echo "editor_dialogs_bench: $TOOL is missing"; exit 1; }

WORK=$(mktemp -d /tmp/dialogsbench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
FILE="$WORK/text.txt"
python3 - "$FILE" "$MB" <<'PY'
import sys
line = b"The Quick Brown Fox jumps over the Lazy Dog, 0123456789 times.\r\n"
size = int(sys.argv[2]) * 1000 * 1000 - 1
with open(sys.argv[1], "wb") as f:
    f.write(line * (size // len(line)) + line[: size % len(line)] + b"#")
PY
cat "$FILE" > /dev/null   # into the page cache

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { sed -n "s/.*$1=\([0-9.-]*\).*/\1/p"; }
now_ms() { local t=$EPOCHREALTIME; echo "${t/./}" | awk '{ printf "%.3f", $1 / 1000 }'; }

GREP="" SCAN="" RATE=""
last=$(( $(stat -c %s "$FILE") - 1 ))
for ((i = 0; i < RUNS; i++)); do
    a=$(now_ms); found=$(grep -b -o -F -m1 '#' "$FILE"); b=$(now_ms)
    [ "${found%%:*}" = "$last" ] || { echo "grep found ${found%%:*}, not $last"; exit 1; }
    GREP+=" $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.1f", b - a }')"
    out=$("$TOOL" findchar "$FILE" '#')
    [ "$(echo "$out" | field offset)" = "$last" ] || { echo "the search found $(echo "$out" | field offset), not $last"; exit 1; }
    SCAN+=" $(echo "$out" | field scan_ms)"
    RATE+=" $(echo "$out" | field gbps)"
done
grep_ms=$(echo "$GREP" | median)
scan_ms=$(echo "$SCAN" | median)
rate=$(echo "$RATE" | median)
ratio=$(awk -v g="$grep_ms" -v s="$scan_ms" 'BEGIN { printf "%.2f", s / g }')

verdict() { awk -v v="$1" -v limit="$2" -v op="$3" 'BEGIN { ok = op == "<=" ? v <= limit : v >= limit; print ok ? "ok" : "OVER" }'; }
printf '%-40s %12s %10s %s\n' "editor_dialogs_bench ($MB MB, $RUNS runs)" "median" "goal" ""
printf '%-40s %10s ms %10s\n' "grep -b -o -F -m1 (page cache)" "$grep_ms" ""
printf '%-40s %10s ms %10s %s\n' "find character to the last byte" "$scan_ms" "<= 3 grep" "$(verdict "$ratio" 3 "<=") (ours / grep = $ratio)"
printf '%-40s %10s GB/s %8s %s\n' "its rate" "$rate" ">= 1" "$(verdict "$rate" 1 ">=")"
