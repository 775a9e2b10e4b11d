#!/usr/bin/env bash
# A long fuzzing campaign over every mode (console, --xboard, --uci), run by
# hand:
#
#   scripts/fuzz-campaign.sh WORKERS SECONDS [DIR]
#
# Builds the two fuzz targets (build-fuzz, clang with libFuzzer, ASan and
# UBSan) and runs them side by side for SECONDS, in libFuzzer's fork mode:
# the fast target (searches of a few dozen nodes) on three quarters of the
# WORKERS, the slow one (searches to the modes' budgets, input heard while
# they run) on the rest, each from the seeds and regressions of tests/fuzz.
# Every finding (crash, timeout, out of memory) is kept and the run goes on.
# DIR (default build-fuzz/campaign) keeps each target's grown corpus, its
# log and its findings; a campaign started again in the same DIR goes on from
# its corpus. At the end the corpus of each target is merged to the inputs
# that still add coverage (DIR/TARGET/merged), and one line a target gives
# its executions, coverage and findings, then one line the total. The exit
# status is 1 when anything was found, else 0. MAX_LEN in the environment
# bounds an input's length.
set -euo pipefail

[ $# -ge 2 ] && [[ $1 =~ ^[0-9]+$ ]] && [[ $2 =~ ^[0-9]+$ ]] && [ "$1" -ge 1 ] || {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
}
workers=$1 seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
out=${3:-$build/campaign}
fuzz=$root/tests/fuzz

"$root/scripts/install-deps.sh" test </dev/null
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DTARNOK_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_commands fuzz_commands_slow >/dev/null

slow=$((workers / 4))
fast=$((workers - slow))
# Inputs of up to MAX_LEN bytes (default 1024: some fifty commands; the
# short runs of the tests allow 4096).
maxLen=${MAX_LEN:-1024}
options=(-rss_limit_mb=2048 -timeout=30 "-max_len=$maxLen" "-dict=$fuzz/commands.dict"
         -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 "-max_total_time=$seconds")

# One target in fork mode: TARGET FORKS.
campaign() {
    local target=$1 forks=$2 dir=$out/$1
    mkdir -p "$dir/corpus" "$dir/findings"
    (cd "$dir" && ASAN_OPTIONS=detect_leaks=1 "$build/$target" -fork="$forks" "${options[@]}" \
        -artifact_prefix="$dir/findings/" "$dir/corpus" "$fuzz/corpus" "$fuzz/regressions" \
        >"$dir/log.txt" 2>&1) || true
}

started=$(date +%s)
campaign fuzz_commands "$fast" &
[ "$slow" -ge 1 ] && campaign fuzz_commands_slow "$slow" &
wait
elapsed=$(($(date +%s) - started))

# Fork mode's status lines: "#EXECUTIONS: cov: C ft: F corp: N exec/s: R
# oom/timeout/crash: O/T/K time: S ...": the last one is the campaign's.
total=0 found=0
for target in fuzz_commands fuzz_commands_slow; do
    dir=$out/$target
    [ -f "$dir/log.txt" ] || continue
    mkdir -p "$dir/merged"
    "$build/$target" -merge=1 "-dict=$fuzz/commands.dict" "-max_len=$maxLen" -timeout=30 \
        "$dir/merged" "$dir/corpus" >"$dir/merge.txt" 2>&1 || true
    status=$(grep -E '^#[0-9]+: cov:' "$dir/log.txt" | tail -1 || true)
    executions=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$status")
    coverage=$(sed -E 's/.* cov: ([0-9]+) ft: ([0-9]+) .*/\1 edges, \2 features/' <<<"$status")
    findings=$(find "$dir/findings" -type f | wc -l)
    kept=$(find "$dir/merged" -type f | wc -l)
    echo "$target: ${executions:-0} executions, ${coverage:-no coverage}, corpus $kept inputs after merge, $findings findings ($dir)"
    find "$dir/findings" -type f | sed 's/^/  /'
    total=$((total + ${executions:-0}))
    found=$((found + findings))
done
echo "campaign: $total executions in $elapsed s on $workers workers ($((total / (elapsed > 0 ? elapsed : 1) / workers)) a second a worker), $found findings"
[ "$found" -eq 0 ]
