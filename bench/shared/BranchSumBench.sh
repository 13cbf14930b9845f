#!/usr/bin/env bash
# GetBranchSum over 100,000 files in 1,000 folders, warm, against du -s and
# find | wc -l, side by side with hyperfine (medians of 5 runs, interleaved).
#   bench/shared/BranchSumBench.sh BUILD_DIR [TREE_DIR]
set -euo pipefail
build=${1:?build dir}
tree=${2:-${TMPDIR:-/tmp}/tarncore-branch-bench}
tool="$build/bin/tarncore_branch_sum"
if [ ! -f "$tree/.made" ]; then
    rm -rf "$tree"
    for d in $(seq 0 999); do
        mkdir -p "$tree/d$((d / 100))/d$d"
        (cd "$tree/d$((d / 100))/d$d" && for f in $(seq 0 99); do : > "f$f.txt"; done)
    done
    touch "$tree/.made"
fi
"$tool" "$tree"
du -s "$tree" > /dev/null && find "$tree" | wc -l > /dev/null  # warm
hyperfine --style basic --warmup 2 --runs 5 --export-markdown "${tree}.md" \
    "du -s '$tree'" "find '$tree' | wc -l" "'$tool' '$tree'"
cat "${tree}.md"
