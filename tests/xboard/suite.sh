#!/usr/bin/env bash
# The engine in the real xboard, at every kind of clock:
#
#   suite.sh short|long TARNOK64 TARNOK32 OUTDIR
#
# short (the test run): one game of tarnok64 against Fairy-Max at sudden death,
# at 40 moves in 30 s and at 30 s + 1 s a move, one at sudden death with xboard
# speaking the protocol's first version to tarnok64 (moves sent bare), one
# game tarnok32 against tarnok64 at sudden death, and two with xboard's
# pondering on for both engines: tarnok64 against Fairy-Max at 40 moves in
# 30 s and tarnok32 against tarnok64 at 30 s + 1 s a move; and tarnok64 in its
# UCI mode through Debian's polyglot adapter against Fairy-Max, one game at
# sudden death and one at 30 s + 1 s a move; and one game of Chess960
# (xboard's variant fischerandom, from a start position xboard shuffles)
# against Debian's Stockfish through polyglot at sudden death in 30 s; the
# ten matches run side by side (the two pondering ones keep two processors busy each),
# each game is adjudicated a draw after 120 moves so the whole stays within a
# few minutes.
# long (by hand, about 80 minutes): 30 games against Fairy-Max at each of those
# controls and at 40 moves in 60 s, then 12 games tarnok32 against tarnok64,
# then 20 games of the UCI mode through polyglot against Fairy-Max at sudden
# death and 20 at 30 s + 1 s, one control at a time, four matches side by side.
# Every run's summary line goes to standard output; the exit status is 0 when
# every run passed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 4 ] && [[ $1 == short || $1 == long ]] || {
    echo "usage: $0 short|long TARNOK64 TARNOK32 OUTDIR" >&2
    exit 2
}
kind=$1 t64="$2 --xboard" t32="$3 --xboard" uci64="polyglot $2 --uci" out=$4
"$here/match.sh" -T
rm -rf "$out"
mkdir -p "$out"

failed=0
if [ "$kind" = short ]; then
    names=(sudden-death 40-moves increment first-version tarnok32 ponder ponder-tarnok32 uci-sudden-death uci-increment
        fischerandom)
    "$here/match.sh" -m 120 -c 60+0 -o "$out/sudden-death" "$t64" fairymax >"$out/sudden-death.txt" 2>&1 &
    "$here/match.sh" -m 120 -c 40/30 -o "$out/40-moves" "$t64" fairymax >"$out/40-moves.txt" 2>&1 &
    "$here/match.sh" -m 120 -c 30+1 -o "$out/increment" "$t64" fairymax >"$out/increment.txt" 2>&1 &
    "$here/match.sh" -1 -m 120 -c 60+0 -o "$out/first-version" "$t64" fairymax >"$out/first-version.txt" 2>&1 &
    "$here/match.sh" -m 120 -c 60+0 -o "$out/tarnok32" "$t32" "$t64" >"$out/tarnok32.txt" 2>&1 &
    "$here/match.sh" -p both -m 120 -c 40/30 -o "$out/ponder" "$t64" fairymax >"$out/ponder.txt" 2>&1 &
    "$here/match.sh" -p both -m 120 -c 30+1 -o "$out/ponder-tarnok32" "$t32" "$t64" >"$out/ponder-tarnok32.txt" 2>&1 &
    "$here/match.sh" -m 120 -c 60+0 -o "$out/uci-sudden-death" "$uci64" fairymax >"$out/uci-sudden-death.txt" 2>&1 &
    "$here/match.sh" -m 120 -c 30+1 -o "$out/uci-increment" "$uci64" fairymax >"$out/uci-increment.txt" 2>&1 &
    "$here/match.sh" -v fischerandom -m 120 -c 30+0 -o "$out/fischerandom" "$t64" "polyglot /usr/games/stockfish" \
        >"$out/fischerandom.txt" 2>&1 &
    for pid in $(jobs -p); do wait "$pid" || failed=1; done
    for name in "${names[@]}"; do cat "$out/$name.txt"; done
else
    for control in 60+0 40/30 30+1 40/60; do
        "$here/match.sh" -n 30 -j 4 -c "$control" -o "$out/${control/\//-in-}" "$t64" fairymax || failed=1
    done
    "$here/match.sh" -n 12 -j 4 -c 40/30 -o "$out/tarnok32" "$t32" "$t64" || failed=1
    for control in 60+0 30+1; do
        "$here/match.sh" -n 20 -j 4 -c "$control" -o "$out/uci-$control" "$uci64" fairymax || failed=1
    done
fi
exit $failed
