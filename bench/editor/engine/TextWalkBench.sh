#!/usr/bin/env bash
# The text engine's reads against their goals, in one run: the sequential
# walks over a 100 MB text (GetCharAt through a cursor, the buffer's own
# read, TextWalk) against the raw walk over the same blocks, interleaved,
# and a typed character at a random offset. Goals: GetCharAt and TextWalk
# at least half the raw walk's rate; a typed character at the caret under
# 20 us.
# Medians of BENCH_RUNS repetitions (5) with their spread and the load.
# Run by ./tw bench or CI, or by hand: TextWalkBench.sh BUILD/bench.
set -euo pipefail
DIR=${1:?usage: TextWalkBench.sh BUILD/bench}
RUNS=${BENCH_RUNS:-5}
TOOL="$DIR/quillpad_engine_bench"
[ -x "$TOOL" ] || { echo "quillpad_engine_text_walk: $TOOL is missing"; exit 1; }
command -v python3 > /dev/null || { echo "quillpad_engine_text_walk: python3 is missing"; exit 1; }

WORK=$(mktemp -d /tmp/textwalk-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
# The walks interleaved; the typing after them, in its own run, since a
# typed character splits the full blocks the walks read.
"$TOOL" --benchmark_filter='sequential' --benchmark_repetitions="$RUNS" \
    --benchmark_enable_random_interleaving=true --benchmark_min_time=0.3 \
    --benchmark_format=json --benchmark_out="$WORK/walks.json" > /dev/null
"$TOOL" --benchmark_filter='TypeChar' --benchmark_format=json --benchmark_out="$WORK/typing.json" > /dev/null

python3 - "$WORK/walks.json" "$WORK/typing.json" <<'PY'
import json, os, statistics, sys
benchmarks = []
for path in sys.argv[1:]:
    benchmarks += json.load(open(path))["benchmarks"]
runs = {}
aggregates = {}
for b in benchmarks:
    name = b["run_name"].split("/")[0]
    if b.get("run_type") != "iteration":
        # Benchmarks that report aggregates only: take their median.
        if b.get("aggregate_name") == "median" and name not in runs:
            aggregates[name] = [b["real_time"]]
        continue
    if "bytes_per_second" in b:
        runs.setdefault(name, []).append(b["bytes_per_second"] / 1e6)
    else:
        runs.setdefault(name, []).append(b["real_time"])  # microseconds
def med(name):
    v = runs.get(name) or aggregates.get(name, [])
    return (statistics.median(v), min(v), max(v)) if v else (float("nan"),) * 3
print("quillpad_engine_text_walk: load %.1f, %d runs each, interleaved" % (os.getloadavg()[0], len(runs.get("RawBlockSum_sequential_100mb", []))))
raw = med("RawBlockSum_sequential_100mb")[0]
for name in ["RawBlockSum_sequential_100mb", "BufferCharAt_sequential_100mb", "GetCharAt_sequential_100mb",
             "TextWalk_sequential_100mb"]:
    m, lo, hi = med(name)
    print("  %-32s %8.0f MB/s (%.0f-%.0f)  %.2fx raw" % (name, m, lo, hi, m / raw))
for name in ["TypeChar_at_caret_random_offset_100mb", "TypeChar_random_offset_100mb"]:
    m, lo, hi = med(name)
    print("  %-40s %6.2f us (%.2f-%.2f)" % (name, m, lo, hi))
def verdict(goal, ok):
    print("  goal: %-52s %s" % (goal, "met" if ok else "NOT met"))
verdict("GetCharAt sequential >= 0.5x raw block walk", med("GetCharAt_sequential_100mb")[0] >= 0.5 * raw)
verdict("TextWalk sequential >= 0.5x raw block walk", med("TextWalk_sequential_100mb")[0] >= 0.5 * raw)
# The caret stands where the user types (the access cache is there, as after
# any move); the walk from elsewhere to the offset is the second figure.
verdict("typed character at a random offset < 20 us", med("TypeChar_at_caret_random_offset_100mb")[0] < 20)
PY
