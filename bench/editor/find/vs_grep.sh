#!/usr/bin/env bash
# The editor's Find All and Replace All against grep and sed, on 100 MB of
# 2 million lines holding one word 10,000 times. Ours run in a buffer the
# engine's script driver has loaded (the driver times the operation alone);
# grep reads the file from the page cache (one warm-up first) and writes its
# count to a file (grep stops at the first match when its output is
# /dev/null); sed -i edits a fresh copy. Each round runs ours and the
# tool's one after the other (interleaved); the medians of all rounds are
# compared. Then the budgets: a Find Next that ends 10 MB from the cursor.
#   bench/editor/find/vs_grep.sh [rounds]     (default 5)
#   QP_DRIVER=path/to/quillpad_engine_driver  (default: beside the build's bench folder)
#   QP_BENCH_DIR=folder                       (default: $TMPDIR or /tmp)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
driver=${QP_DRIVER:-$here/../bin/quillpad_engine_driver}
rounds=${1:-5}
for tool in hyperfine python3 grep sed; do
    command -v "$tool" >/dev/null || { echo "vs_grep: $tool is missing" >&2; exit 2; }
done
[ -x "$driver" ] || { echo "vs_grep: no driver at $driver" >&2; exit 2; }
export TW_DISPLAY=headless
work=$(mktemp -d "${QP_BENCH_DIR:-${TMPDIR:-/tmp}}/qp_vs_grep.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# 2,000,000 lines of 48 bytes and CR LF; "needle" on 10,000 of them, and
# the word "zqzq" once, 10 MB into the text.
python3 - <<'PY'
import random
random.seed(3)
words = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
         "incididunt ut labore et dolore magna aliqua").split()
marked = set(random.sample(range(2000000), 10000))
with open("words.txt", "w", newline="") as f:
    for i in range(2000000):
        s = " ".join(random.choice(words) for _ in range(12))
        if i in marked:
            s = "needle " + s
        f.write((s + " x" * 30)[:48] + "\r\n")
data = open("words.txt", "rb").read()
at = 10000000 + data[10000000:].index(b"\r\n") + 2
open("far.txt", "wb").write(data[:at] + b"zqzq" + data[at + 4:])
PY
[ "$(grep -c -F needle words.txt)" = 10000 ] || { echo "vs_grep: the text does not hold 10,000 lines with the word" >&2; exit 2; }

script() { printf '%b' "$2" > "$1.qps"; }
script findall     "open $work/words.txt\ntime find needle all full\n"
script findall_i   "open $work/words.txt\ntime find NEEDLE nocase all full\n"
script replace     "open $work/a.txt\ntime replace needle thread all full\n"
script replace_len "open $work/a.txt\ntime replace needle pin all full\n"
script findnext    "open $work/far.txt\ngoto 0\ntime find zqzq\n"

tool() { printf '%s\n' "$2" > "$1.sh"; }
tool grep_c   'grep -c -F needle words.txt > out.txt'
tool grep_ci  'grep -ci -F NEEDLE words.txt > out.txt'
tool sed_same "sed -i 's/needle/thread/g' b.txt"
tool sed_len  "sed -i 's/needle/pin/g' b.txt"

# name | our script | the driver's operation | the tool's script
cases=(
  "Find All (grep -c -F)|findall|find|grep_c"
  "Find All, no case (grep -ci -F)|findall_i|find|grep_ci"
  "Replace All, same length (sed -i)|replace|replace|sed_same"
  "Replace All, other length (sed -i)|replace_len|replace|sed_len"
)

median() { python3 -c 'import sys,statistics; print(statistics.median(float(x) for x in sys.argv[1:]))' "$@"; }
mean_of() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["mean"])' "$1" "$2"; }
timed() {   # the driver's own time of the operation, in seconds
    "$driver" "$1.qps" | sed -n "s/^time: $2 \([0-9.]*\) ms/\1/p" | python3 -c 'import sys; print(float(sys.stdin.read())/1000)'
}

grep -c -F needle words.txt > /dev/null   # into the page cache
printf '%-36s %10s %10s %10s\n' "operation (median of $rounds)" "ours s" "tool s" "tool/ours"
for c in "${cases[@]}"; do
    IFS='|' read -r name ours op tool <<< "$c"
    a=(); b=()
    for ((r = 0; r < rounds; ++r)); do
        cp words.txt a.txt
        a+=("$(timed "$ours" "$op")")
        hyperfine --runs 1 --warmup 1 --shell=bash --style none --export-json run.json \
            --prepare "cp words.txt b.txt; sync" "bash $tool.sh" >/dev/null
        b+=("$(mean_of run.json 0)")
    done
    ma=$(median "${a[@]}"); mb=$(median "${b[@]}")
    printf '%-36s %10.3f %10.3f %10.2f\n' "$name" "$ma" "$mb" "$(python3 -c "print($mb/$ma)")"
done

# Budgets.
a=()
for ((r = 0; r < rounds; ++r)); do a+=("$(timed findnext find)"); done
ms=$(python3 -c "print($(median "${a[@]}") * 1000)")
printf '%-36s %10.1f ms  (budget 20 ms: %s)\n' "Find Next 10 MB away" "$ms" "$(python3 -c "print('ok' if $ms < 20 else 'OVER')")"
