#!/usr/bin/env bash
# A scripted UCI engine for the match driver's own tests: it answers the
# hand-shake and isready, plays the given moves one a go (0000 once they run
# out), and at its first go does what MODE says:
#   scripted_engine.sh MODE MOVE...
# MODE: good (plays as said), illegal (e2e5), slow (sleeps 2 s first), crash
# (exits with status 3), noise (a line the protocol does not know), badinfo
# (an info line whose line is illegal), mate (announces mate in 1), banner
# (prints a line before it answers uci), ponder (an illegal ponder move),
# linger (does not end on quit), plain (offers no UCI_Chess960).
mode=$1
shift
moves=("$@")
played=0
[ "$mode" = banner ] && echo "Scripted engine, ready"
while read -r command _; do
    case $command in
    uci)
        echo "id name Scripted $mode"
        echo "id author the tests"
        echo "option name Hash type spin default 1 min 1 max 16"
        [ "$mode" = plain ] || echo "option name UCI_Chess960 type check default false"
        echo "uciok"
        ;;
    isready) echo "readyok" ;;
    go)
        move=${moves[$played]:-0000}
        ponder=
        echo "info depth 1 seldepth 1 score cp 0 nodes 1 nps 1000 time 1 hashfull 0 pv $move"
        if [ $played -eq 0 ]; then
            case $mode in
            illegal) move=e2e5 ;;
            slow) sleep 2 ;;
            crash) exit 3 ;;
            noise) echo "thinking hard" ;;
            badinfo) echo "info depth 3 score cp 20 pv e2e5" ;;
            mate) echo "info depth 2 score mate 1 nodes 1 pv $move" ;;
            ponder) ponder=" ponder a1a8" ;;
            esac
        fi
        played=$((played + 1))
        echo "bestmove $move$ponder"
        ;;
    quit)
        [ "$mode" = linger ] && sleep 30
        exit 0
        ;;
    esac
done
