#!/usr/bin/env bash
# The editor's save, reflow, conversions and sort against the tools that do
# the same job, on 100 MB of 2 million lines in one folder of one disk.
# Every command runs through hyperfine, ours and the tool's one after the
# other in each round (interleaved), each after its input was written and
# synced, and the medians of all rounds are compared. The editor runs as
# the engine's script driver.
#   bench/editor/save/vs_tools.sh [rounds]      (default 5)
#   QP_DRIVER=path/to/quillpad_engine_driver    (default: beside the build's bench folder)
#   QP_BENCH_DIR=folder                         (default: $TMPDIR or /tmp)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
driver=${QP_DRIVER:-$here/../bin/quillpad_engine_driver}
rounds=${1:-5}
for tool in hyperfine python3 vim fmt expand tr sed sort; do
    command -v "$tool" >/dev/null || { echo "vs_tools: $tool is missing" >&2; exit 2; }
done
[ -x "$driver" ] || { echo "vs_tools: no driver at $driver" >&2; exit 2; }
work=$(mktemp -d "${QP_BENCH_DIR:-${TMPDIR:-/tmp}}/qp_vs_tools.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# The texts: paragraphs of nine lines of words (CR LF, and LF), lines with
# tabs, and a million lines to sort; 50 bytes a line for the first three.
python3 - <<'PY'
import random
random.seed(1)
words = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
         "incididunt ut labore et dolore magna aliqua").split()
def line(n):
    s = " ".join(random.choice(words) for _ in range(12))
    return (s + " x" * 30)[:n]
with open("words.txt", "w", newline="") as f:
    for i in range(2000000):
        f.write(("" if i % 10 == 9 else line(48)) + "\r\n")
with open("tabs.txt", "w", newline="") as f:
    for i in range(2000000):
        f.write("\t" + line(20) + "\t" + line(24) + "\r\n")
with open("sort.txt", "w", newline="") as f:
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    for i in range(1000000):
        f.write("".join(random.choice(letters) for _ in range(random.randint(5, 60))) + "\n")
PY
tr -d '\r' < words.txt > lf.txt

script() { printf '%b' "$2" > "$1.qps"; }
script save      "open $work/a.txt\ntype x\ntime save\n"
script loadsave  "open $work/a.txt\ntype x\nsave\n"
script reflow    "open $work/a.txt\nsetting RightMargin 79\nreflow all\nwait\nsave\n"
script spaces    "open $work/a.txt\nblock 0 2147483647\nconvert spaces\nwait\nsave\n"
script tolf      "open $work/a.txt\nconvert lf\nwait\nsave\n"
script tocrlf    "open $work/a.txt\nsetting LineEndMode 1\nconvert crlf\nwait\nsave\n"
script sort      "open $work/a.txt\nsort\nwait\n"
script sortf     "open $work/a.txt\nsort nocase\nwait\n"
script only_spaces "open $work/a.txt\nblock 0 2147483647\ntime convert spaces\n"
script only_tolf   "open $work/a.txt\ntime convert lf\n"
script only_tocrlf "open $work/a.txt\nsetting LineEndMode 1\ntime convert crlf\n"
script only_reflow "open $work/a.txt\nsetting RightMargin 79\ntime reflow all\n"

# The tools' commands, as small scripts (no quoting through the tables).
tool() { printf '%s\n' "$2" > "$1.sh"; }
tool cp_sync  'cp words.txt b.txt && sync b.txt'
tool vim_wq   'vim -n -es -c wq a.txt'
tool fmt      'fmt -w 78 words.txt > out.txt'
tool expand   'expand tabs.txt > out.txt'
tool tr       "tr -d '\r' < words.txt > out.txt"
tool sed      "sed 's/\r*\$/\r/' lf.txt > out.txt"
tool sort_c   'LC_ALL=C sort --parallel=1 sort.txt -o out.txt'
tool sort_cf  'LC_ALL=C sort -f --parallel=1 sort.txt -o out.txt'
tool sort_def 'sort --parallel=1 sort.txt -o out.txt'
tool sort_utf 'LC_ALL=en_US.UTF-8 sort --parallel=1 sort.txt -o out.txt'

# name | input | our script | the tool's script
cases=(
  "save and flush|words.txt|save|cp_sync"
  "load and save|words.txt|loadsave|vim_wq"
  "reflow at 78|words.txt|reflow|fmt"
  "tabs to blanks|tabs.txt|spaces|expand"
  "line ends to LF|words.txt|tolf|tr"
  "line ends to CR LF|lf.txt|tocrlf|sed"
  "sort 1M lines|sort.txt|sort|sort_c"
  "sort 1M lines, no case|sort.txt|sortf|sort_cf"
)
# Other sorts, for the record: the default locale and a UTF-8 one.
others=(
  "sort (default locale)|sort_def"
  "sort (en_US.UTF-8)|sort_utf"
)
# The operations alone, inside the driver (load and save left out).
inner=(
  "tabs to blanks, the conversion|tabs.txt|only_spaces|convert"
  "to LF, the conversion|words.txt|only_tolf|convert"
  "to CR LF, the conversion|lf.txt|only_tocrlf|convert"
  "reflow, the loop|words.txt|only_reflow|reflow"
)

median() { python3 -c 'import sys,statistics; print(statistics.median(float(x) for x in sys.argv[1:]))' "$@"; }
mean_of() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["mean"])' "$1" "$2"; }

printf '%-30s %12s %12s %8s\n' "operation (median of $rounds)" "ours s" "tool s" "tool/ours"
for c in "${cases[@]}"; do
    IFS='|' read -r name input ours tool <<< "$c"
    a=(); b=()
    for ((r = 0; r < rounds; ++r)); do
        hyperfine --runs 1 --shell=bash --style none --export-json run.json \
            --prepare "cp $input a.txt; rm -f b.txt out.txt a.srt a.bak; sync" "$driver $ours.qps" \
            --prepare "cp $input a.txt; cp $input b.txt; rm -f out.txt; sync" "bash $tool.sh" >/dev/null
        a+=("$(mean_of run.json 0)"); b+=("$(mean_of run.json 1)")
    done
    ma=$(median "${a[@]}"); mb=$(median "${b[@]}")
    printf '%-30s %12.3f %12.3f %8.2f\n' "$name" "$ma" "$mb" "$(python3 -c "print($mb/$ma)")"
done
# SaveFile itself, as the driver times it, against cp and sync over the
# file it replaces (both give the old file's space back).
a=(); b=()
for ((r = 0; r < rounds; ++r)); do
    cp words.txt a.txt
    sync
    a+=("$("$driver" save.qps | sed -n 's/^time: save \([0-9.]*\) ms/\1/p' | python3 -c 'import sys; print(float(sys.stdin.read())/1000)')")
    hyperfine --runs 1 --shell=bash --style none --export-json run.json --prepare "cp words.txt b.txt; sync" "bash cp_sync.sh" >/dev/null
    b+=("$(mean_of run.json 0)")
done
ma=$(median "${a[@]}"); mb=$(median "${b[@]}")
printf '%-30s %12.3f %12.3f %8.2f\n' "SaveFile alone vs cp+sync" "$ma" "$mb" "$(python3 -c "print($mb/$ma)")"
for c in "${inner[@]}"; do
    IFS='|' read -r name input qps op <<< "$c"
    a=()
    for ((r = 0; r < rounds; ++r)); do
        cp "$input" a.txt
        a+=("$("$driver" "$qps.qps" | sed -n "s/^time: $op \([0-9.]*\) ms/\1/p" | python3 -c 'import sys; print(float(sys.stdin.read())/1000)')")
    done
    printf '%-30s %12.3f\n' "$name" "$(median "${a[@]}")"
done
for c in "${others[@]}"; do
    IFS='|' read -r name tool <<< "$c"
    hyperfine --runs "$rounds" --shell=bash --style none --export-json run.json "bash $tool.sh" >/dev/null
    printf '%-30s %12s %12.3f\n' "$name" "" "$(python3 -c 'import json; print(json.load(open("run.json"))["results"][0]["median"])')"
done
