#!/usr/bin/env bash
# The engine analysing in Debian's xboard, without a window (-noGUI under a
# private Xvfb), driven by xboard's own commands; two sessions side by side:
#
#   analysis.sh TARNOK OUTDIR
#
# game: xboard's Analyze File mode steps through a short game it loads, 1.5 s
#   a position: it sends the first move, "analyze", each further move while
#   the engine analyses, "." every 2 s for the status line and "exit" after
#   the last position, and writes into the saved game, for each position, the
#   score and depth it read from the engine as a comment and the engine's line
#   as a variation. The game ends in a mate in one, so a mate score goes
#   through as well.
# position: xboard's Analysis mode on a position it loads (setboard, then
#   analyze), ended after a few seconds by a terminate signal to xboard, which
#   sends "exit" and "quit" while the engine analyses.
# Each session is judged by analysis.awk from xboard's debug file and the saved
# game; the engine must also have ended by itself within 5 s of xboard's end.
# TARNOK is the program ("build/tarnok64"); it runs with --xboard and no book.
# One summary line a session; the exit status is 0 when both passed, 1 on a
# fault, 2 on bad usage or tools. The debug files stay in OUTDIR.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
export PATH="$PATH:/usr/games"
[ $# -eq 2 ] || {
    echo "usage: $0 TARNOK OUTDIR" >&2
    exit 2
}
program=$1 out=$2
[[ $program == /* ]] || program=$PWD/$program
"$here/match.sh" -T
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Runs the engine and notes when it started and ended, in milliseconds of the
# epoch, and its exit status. The terminate signal is ignored here and so in
# the engine: it has to end on xboard's quit or the end of its input.
cat >"$out/lifetime.sh" <<'EOF'
#!/bin/sh
trap '' TERM INT
log=$1
shift
echo "start $(($(date +%s%N) / 1000000))" >>"$log"
status=0
"$@" || status=$?
echo "end $(($(date +%s%N) / 1000000)) $status" >>"$log"
EOF
chmod +x "$out/lifetime.sh"

mkdir -p "$out/game" "$out/position"
cat >"$out/game/game.pgn" <<'EOF'
[Event "Analysis"]
[Site "?"]
[Date "????.??.??"]
[Round "1"]
[White "?"]
[Black "?"]
[Result "*"]

1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 *
EOF
echo '6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1' >"$out/position/position.fen"

# One xboard in directory $1 (its home and the engine's working directory)
# with the further options $3...; its session is ended after $2 seconds by a
# terminate signal, or, for 0, when xboard has left analysis by itself.
session() {
    local dir=$1 seconds=$2
    shift 2
    local xboardArgs=(
        -noGUI -fcp "$out/lifetime.sh $dir/lifetime.txt $program --xboard --no-book" -fd "$dir" -fn tarnok
        -debugMode true -nameOfDebugFile "$dir/debug.txt"
        -popupExitMessage false -popupMoveErrors false -saveSettingsOnExit false
        -soundMove "" -soundProgram "" "$@"
    )
    # xvfb-run -a can race another one for the same display number: retry a
    # start that never reached the engine.
    local attempt
    for attempt in 1 2 3; do
        rm -f "$dir/debug.txt" "$dir/pid" "$dir/lifetime.txt"
        (status=0
         cd "$dir" && HOME=$dir DISPLAY='' timeout -k 10 120 \
            xvfb-run -a -n $((100 + RANDOM % 800)) -e "$dir/xvfb.err" \
            sh -c 'echo $$ >"$0"; exec xboard "$@"' "$dir/pid" "${xboardArgs[@]}" \
            </dev/null >"$dir/xboard.out" 2>&1 || status=$?
         echo "$status" >"$dir/status") &
        local runner=$! waited=0
        while kill -0 "$runner" 2>/dev/null && [ "$waited" -lt 1000 ]; do
            if [ "$seconds" -eq 0 ]; then
                grep -q '^[0-9]* >first : exit$' "$dir/debug.txt" 2>/dev/null && break
            elif grep -q '^[0-9]* >first : analyze$' "$dir/debug.txt" 2>/dev/null; then
                sleep "$seconds"
                break
            fi
            sleep 0.1
            waited=$((waited + 1))
        done
        # The last status line, then the end.
        sleep 1
        date +%s%3N >"$dir/ended"
        [ -s "$dir/pid" ] && kill -TERM "$(cat "$dir/pid")" 2>/dev/null || true
        wait "$runner" || true
        [ -s "$dir/lifetime.txt" ] && break
        sleep $((attempt * 3))
    done
}

session "$out/game" 0 -loadGameFile "$out/game/game.pgn" -initialMode AnalyzeFile -timeDelay 1.5 \
    -saveGameFile "$out/game/saved.pgn" -autoSaveGames true &
session "$out/position" 4 -loadPositionFile "$out/position/position.fen" -initialMode Analysis &
wait

failed=0
for name in game position; do
    dir=$out/$name
    touch "$dir/debug.txt" "$dir/saved.pgn" "$dir/lifetime.txt"
    {
        awk -v session="$name" -f "$here/analysis.awk" "$dir/debug.txt" "$dir/saved.pgn"
        # xboard ends on the terminate signal with that signal's number, 15.
        status=$(cat "$dir/status" 2>/dev/null || echo none)
        [ "$status" = 15 ] || echo "FAIL xboard ended with status $status (see $dir/xboard.out)"
        ended=$(cat "$dir/ended" 2>/dev/null || echo 0)
        awk -v ended="$ended" '
            $1 == "start" { started++ }
            $1 == "end" { finished++; at = $2; status = $3 }
            END {
                if (started != 1) print "FAIL the engine started " started + 0 " times"
                else if (!finished) print "FAIL the engine did not end by itself"
                else {
                    if (status != 0) print "FAIL the engine ended with status " status
                    if (at - ended > 5000) print "FAIL the engine ended " (at - ended) / 1000 " s after xboard"
                    print "FACT ended " at - ended
                }
            }' "$dir/lifetime.txt"
    } >"$dir/facts.txt"
    fact() { awk -v k="$1" '$1 == "FACT" && $2 == k { print $3 }' "$dir/facts.txt"; }
    faults=$(grep -c '^FAIL' "$dir/facts.txt" || true)
    verdict=$([ "$faults" -eq 0 ] && echo PASS || echo FAIL)
    [ "$verdict" = PASS ] || failed=1
    echo "analysis in xboard, $name: $(fact positions) positions, $(fact moves) moves sent while analysing," \
         "$(fact thinking) thinking lines, $(grep -c '^COMMENT' "$dir/facts.txt" || true) comments as sent," \
         "$(fact stat01) status lines for $(fact dots) \".\", exit $(fact exit), quit $(fact quit)," \
         "the engine ended $(fact ended) ms after xboard's end; $verdict ($dir)"
    grep -E '^(FAIL|NOTE)' "$dir/facts.txt" | sed 's/^/  /' || true
done
exit $failed
