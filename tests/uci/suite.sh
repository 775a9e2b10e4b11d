#!/usr/bin/env bash
# The engine's UCI mode against Debian's Stockfish at a limited strength, on
# a real clock, through the match driver uci_match:
#
#   suite.sh short|long UCI_MATCH TARNOK64 TARNOK32 OUTDIR
#
# short (the test run, about a minute; four on a machine of fewer than eight
# processors, where the matches run one after another): two
# games of tarnok64 --uci at 10 s + 0.1 s a move, two at 20 moves in 10 s
# (movestogo), one of tarnok32 --uci, one of plain tarnok64, the console
# engine that turns to UCI when its first line is "uci", and two of Chess960
# (tarnok64 --uci with UCI_Chess960, one start position chosen at random by
# the driver, its number and seed printed, with both colours); Stockfish at
# UCI_Elo 1350, every game adjudicated a draw after 120 moves.
# long (by hand, about 10 minutes): 24 games of tarnok64 --uci against
# Stockfish at UCI_Elo 2000, 10 s + 0.1 s, four at a time.
# Each match's summary line goes to standard output, its games (PGN) and the
# engines' exchanges with their times to OUTDIR/NAME; the exit status is 0
# when every game finished with no fault of either engine.
set -euo pipefail

if [ $# -ne 5 ] || [[ $1 != short && $1 != long ]]; then
    echo "usage: $0 short|long UCI_MATCH TARNOK64 TARNOK32 OUTDIR" >&2
    exit 2
fi
kind=$1 driver=$2 t64=$3 t32=$4 out=$5
stockfish=/usr/games/stockfish
if [ ! -x "$stockfish" ]; then
    echo "FAILED: $stockfish is missing; scripts/install-deps.sh test installs Debian's stockfish" >&2
    exit 1
fi
rm -rf "$out"
mkdir -p "$out"

# Tarnok without a book (the openings come from the driver) and held to its
# mate scores; Stockfish limited, with room for the pipe in its own clock.
peer() { # ELO: the words that name the peer, into the array "peer"
    peer=(--engine "$stockfish" --option UCI_LimitStrength=true --option "UCI_Elo=$1" --option "Move Overhead=100")
}
match() { # NAME ARGUMENTS...: one match, its summary into OUTDIR/NAME.txt
    local name=$1
    shift
    "$driver" -o "$out/$name" "$@" >"$out/$name.txt" 2>&1
}

failed=0
if [ "$kind" = short ]; then
    # The four matches side by side (four games at a time) where the machine
    # has room for their clocks, else one after another.
    side_by_side=1
    [ "$(nproc)" -ge 8 ] || side_by_side=0
    names=(increment movestogo tarnok32 console chess960)
    runs=(
        "increment -n 2 -c 10+0.1 -m 120"
        "movestogo -n 2 -c 20/10 -m 120"
        "tarnok32 -n 1 -c 10+0.1 -m 120"
        "console -n 1 -c 10+0.1 -m 120"
        "chess960 -n 2 -c 10+0.1 -m 120 --chess960")
    engines=("$t64 --uci --no-book" "$t64 --uci --no-book" "$t32 --uci --no-book" "$t64 --no-book"
        "$t64 --uci --no-book")
    peer 1350
    for i in "${!names[@]}"; do
        quiet=(--quiet-start)
        [ "${names[$i]}" = console ] && quiet=() # the console's start-up lines come before uciok
        # shellcheck disable=SC2086 # the run's words are split on purpose
        if [ $side_by_side = 1 ]; then
            match ${runs[$i]} --engine "${engines[$i]}" "${quiet[@]}" --check-mates "${peer[@]}" &
        else
            match ${runs[$i]} --engine "${engines[$i]}" "${quiet[@]}" --check-mates "${peer[@]}" || failed=1
        fi
    done
    for pid in $(jobs -p); do wait "$pid" || failed=1; done
    for name in "${names[@]}"; do
        echo "== $name"
        cat "$out/$name.txt"
    done
else
    peer 2000
    match long -n 24 -j 4 -c 10+0.1 --engine "$t64 --uci --no-book" --quiet-start --check-mates "${peer[@]}" ||
        failed=1
    cat "$out/long.txt"
fi
exit $failed
