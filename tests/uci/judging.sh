#!/usr/bin/env bash
# The match driver's own judgement, against scripted engines whose faults are
# known: each case names what the engines do, what the driver must say, and
# whether it must pass the match (exit status 0) or fail it.
#   judging.sh UCI_MATCH OUTDIR
set -uo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 UCI_MATCH OUTDIR" >&2
    exit 2
fi
driver=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
engine=$here/scripted_engine.sh
rm -rf "$out"
mkdir -p "$out"
echo startpos >"$out/openings.txt"

# Fool's mate, unless a case says otherwise.
white_moves="f2f3 g2g4" black_moves="e7e5 d8h4"
failures=0
# check NAME STATUS TEXT WHITE_MODE BLACK_MODE [DRIVER OPTIONS...]
check() {
    local name=$1 status=$2 text=$3 white=$4 black=$5
    shift 5
    local dir=$out/$name
    local from=(--openings "${openings:-$out/openings.txt}")
    [ "${openings:-}" = chosen ] && from=() # Chess960 start positions of the driver's choice
    "$driver" -n 1 -c 10+0 -o "$dir" "${from[@]}" "$@" \
        --engine "$engine $white $white_moves" ${white_flags:+"$white_flags"} \
        --engine "$engine $black $black_moves" >"$dir.txt" 2>&1
    local got=$?
    if [ $got -ne "$status" ] || ! grep -qF -- "$text" "$dir.txt"; then
        echo "FAILED $name: exit status $got (wanted $status), output without '$text':"
        sed 's/^/    /' "$dir.txt"
        failures=$((failures + 1))
    else
        echo "ok $name"
    fi
}

check clean 0 "game 1: scripted_engine.sh#1 - scripted_engine.sh#2 0-1 {Black mates}, 2 moves" good good
if ! grep -q '^\[Result "0-1"\]$' "$out/clean/games.pgn" ||
    ! grep -qE '^1\. f3 \{\+0\.00/1 [0-9.]+s\} e5 \{\+0\.00/1 [0-9.]+s\} 2\. g4 \{\+0\.00/1 [0-9.]+s\} Qh4#' \
        "$out/clean/games.pgn"; then
    echo "FAILED clean: the PGN is not the game:"
    cat "$out/clean/games.pgn"
    failures=$((failures + 1))
fi
check illegal 1 "fault of scripted_engine.sh#1: an illegal move: bestmove e2e5" illegal good
check time 1 "fault of scripted_engine.sh#1: lost on time: no bestmove within 1.000 s + 0.050 s allowance" \
    slow good -c 1+0
grep -qF "time losses 1, 0" "$out/time.txt" || { echo "FAILED time: no time loss counted"; failures=$((failures + 1)); }
check crash 1 "fault of scripted_engine.sh#1: crashed in a search (exit status 3)" crash good
check noise 1 "a line the protocol does not know, during a search: thinking hard" noise good
check info 1 "malformed info line ('pv' with a move that is not legal there: e2e5)" badinfo good
check mate 0 "uci_match passed" mate good
white_flags=--check-mates check mate-checked 1 \
    "fault of scripted_engine.sh#1: announced mate in 1 at move 1, but no mate followed within those moves" mate good
white_flags=--quiet-start check banner-quiet 1 "printed before it answered uci: Scripted engine, ready" banner good
check banner 0 "uci_match passed" banner good
check ponder 1 "a ponder move that is not legal after its move: bestmove f2f3 ponder a1a8" ponder good
check quit 1 "fault of scripted_engine.sh#1 at the end: did not end within 5 s of quit" linger good
white_moves="g1f3 f3g1 g1f3 f3g1" black_moves="g8f6 f6g8 g8f6 f6g8"
check repetition 0 "1/2-1/2 {Threefold repetition}, 4 moves" good good
white_moves="f2f3 g2g4" black_moves="e7e5 d8h4"
check movestogo 0 "uci_match passed: 1 games at 2/1" good good -c 2/1
for go in "go wtime 1000 btime 1000 movestogo 2" "go wtime [0-9]* btime [0-9]* movestogo 1" \
    "go wtime 1[0-9][0-9][0-9] btime [0-9]* movestogo 2"; do
    grep -q "$go" "$out/movestogo/game-1.log" ||
        { echo "FAILED movestogo: no '$go' in the exchange"; failures=$((failures + 1)); }
done
# Chess960: castling written as the king taking its own rook, here a castling
# on the queen's side that mates (the king goes to c1, the rook to d1).
echo "2rkr3/2p1p3/8/8/8/8/8/R3K3 w Q - 0 1" >"$out/openings-960.txt"
echo "2rkr3/2p1p3/8/6b1/8/8/8/R3K3 w Q - 0 1" >"$out/openings-960-attacked.txt"
openings=$out/openings-960.txt
white_moves=e1a1 black_moves=
check chess960 0 "1-0 {White mates}, 1 moves" good good --chess960
grep -qF '[Variant "chess 960"]' "$out/chess960/games.pgn" && grep -qF '1. O-O-O# {' "$out/chess960/games.pgn" &&
    grep -qF "setoption name UCI_Chess960 value true" "$out/chess960/game-1.log" &&
    grep -qF "position fen 2rkr3/2p1p3/8/8/8/8/8/R3K3 w Q - 0 1" "$out/chess960/game-1.log" ||
    { echo "FAILED chess960: no variant tag, castling, option or position in the record"; failures=$((failures + 1)); }
white_moves=e1c1 # chess's way of writing it is a king's step here
check chess960-notation 1 "fault of scripted_engine.sh#1: an illegal move: bestmove e1c1" good good --chess960
openings=$out/openings-960-attacked.txt white_moves=e1a1 # c1 attacked by the bishop
check chess960-attacked 1 "fault of scripted_engine.sh#1: an illegal move: bestmove e1a1" good good --chess960
openings=$out/openings-960.txt
check chess960-option 1 "fault of scripted_engine.sh#1: offers no check option UCI_Chess960" plain good --chess960
check chess-castling 1 "an illegal move: bestmove e1a1" good good # without --chess960, chess's rules
# A start position chosen by number from the seed (the engines have no move
# for it and lose), set up by its FEN.
openings=chosen white_moves= black_moves=
check chess960-seed 1 "Chess960 start position 495" good good --chess960 --seed 7
grep -qF "position fen qrnknrbb/pppppppp/8/8/8/8/PPPPPPPP/QRNKNRBB w KQkq - 0 1" "$out/chess960-seed/game-1.log" ||
    { echo "FAILED chess960-seed: not the start position of its number"; failures=$((failures + 1)); }
echo "$failures failed"
[ $failures -eq 0 ]
