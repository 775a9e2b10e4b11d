#!/usr/bin/env bash
# The positions the evaluation's weights are fitted to: GAMES games of the
# engine against itself at 1 s + 0.01 s a move (JOBS at once), from the
# openings of tests/strength/openings.txt, played by build/uci_match; their
# quiet positions with each game's result go to DIR/positions.txt, the games
# to DIR/games.*. Then: build/tune_eval fit DIR/positions.txt > weights.txt
#
#   tools/tuning_positions.sh GAMES DIR [JOBS] [ENGINE]
set -euo pipefail
cd "$(dirname "$0")/.."
games=${1:?games}
dir=${2:?directory}
jobs=${3:-$(nproc)}
engine=${4:-build/tarnok64}
mkdir -p "$dir"
build/uci_match -n "$games" -j "$jobs" -c 1+0.01 -m 200 --openings tests/strength/openings.txt -o "$dir" \
    --engine "$engine --uci --no-book" --engine "$engine --uci --no-book" | tail -1
build/tune_eval extract "$dir/games.txt" > "$dir/positions.txt"
wc -l < "$dir/positions.txt"
