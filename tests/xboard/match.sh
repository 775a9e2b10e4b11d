#!/usr/bin/env bash
# Plays engine matches in Debian's xboard, without a window (-noGUI under a
# private Xvfb), and judges them from xboard's debug file and the PGN:
#
#   match.sh [-c CONTROL] [-n GAMES] [-j MATCHES] [-m MOVES] [-t SECONDS] [-o DIR] [-p PONDER] [-g OPENINGS] [-s CORES] [-v VARIANT] [-1] FIRST SECOND
#
# FIRST and SECOND are engine command lines ("build/tarnok64 --xboard",
# "fairymax", which plays through fairymax.sh, or "polyglot build/tarnok64
# --uci", a UCI engine through Debian's polyglot adapter, polyglot.sh); the
# engines whose program name starts with "tarnok" have their clock and
# protocol checked (through polyglot: polyglot's side of the protocol, and in
# its log every line the engine sent must be UCI, and polyglot must report
# no error). CONTROL
# is "M/S" (M moves in S seconds) or "S+I" (S seconds, I seconds a move;
# "60+0" is sudden death). The GAMES are split
# over MATCHES xboard instances running side by side (at most 4; each keeps
# two engines busy). MOVES lets xboard adjudicate a draw after that many
# moves (0: never). Everything is killed after SECONDS (default: a generous
# bound from the control). DIR keeps the debug files and PGNs (default: a new
# temporary directory). -1 has xboard speak the protocol's first version to
# FIRST, as older front ends do: no hand-shake, every move sent bare.
# PONDER ("first", "second" or "both") turns xboard's pondering on: xboard
# has one switch for both engines and sends "hard" to each, so an engine not
# named plays through noponder.sh, which keeps the line from it. Without -p
# neither engine ponders. OPENINGS is a PGN file of openings (openings.pgn
# here has thirty): each game starts from the end of one, each opening is
# played twice with the engines' colours swapped, and the matches side by side
# take the file's openings in turn, so that engines that play alike still
# meet different games.
# CORES has xboard send "cores CORES" (its -smpCores) to FIRST; xboard has one
# setting for both engines, so SECOND plays through onecore.sh, which turns
# the line into "cores 1" on its way in.
# VARIANT has xboard play that variant (its -variant): "fischerandom" for
# Chess960, each game from a start position xboard shuffles itself, or from
# OPENINGS (a PGN whose games carry the variant and their FEN); every checked
# engine must then be told the variant before each game and every game's PGN
# must name it.
#
# The run passes when every game ended by checkmate, a draw rule, a
# resignation, xboard's adjudication or the opponent's flag, no clock of a
# checked engine fell, xboard saw no illegal move, the checked engines sent
# no error, never crashed and answered the feature hand-shake in time, and
# all games were played. One summary line a
# run; the exit status is 0 on a pass, 1 on a fault, 2 on bad usage or tools.
#   match.sh -T    only checks the tools (installing them if missing)
#   match.sh -r ... judges the games already in DIR again, without playing
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
export PATH="$PATH:/usr/games"
BOOK=/usr/share/games/gnuchess/book.bin

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
}

toolsMissing() {
    local missing=()
    for tool in xboard fairymax xvfb-run xauth Xvfb polyglot stockfish; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    [ -f "$BOOK" ] || missing+=("$BOOK")
    echo "${missing[*]}"
}

# xboard, Fairy-Max, Stockfish, Xvfb and the GNU Chess book come from the
# project's dependency script (Debian packages xboard fairymax xvfb xauth
# polyglot stockfish gnuchess-book).
ensureTools() {
    local missing
    missing=$(toolsMissing)
    [ -z "$missing" ] && return 0
    echo "match.sh: missing $missing; running scripts/install-deps.sh test" >&2
    "$root/scripts/install-deps.sh" test </dev/null >&2 || true
    missing=$(toolsMissing)
    [ -z "$missing" ] && return 0
    echo "match.sh: still missing after scripts/install-deps.sh test: $missing" >&2
    echo "match.sh: install the Debian packages xboard fairymax xvfb xauth polyglot stockfish gnuchess-book" >&2
    exit 2
}

control=40/30 games=1 matches=1 maxMoves=0 limit=0 out="" play=1 firstVersion=2 ponder=none openings="" cores=0 variant=""
while getopts "c:n:j:m:t:o:p:g:s:v:1rTh" opt; do
    case $opt in
        c) control=$OPTARG ;;
        n) games=$OPTARG ;;
        j) matches=$OPTARG ;;
        m) maxMoves=$OPTARG ;;
        t) limit=$OPTARG ;;
        o) out=$OPTARG ;;
        p) ponder=$OPTARG ;;
        g) openings=$OPTARG ;;
        s) cores=$OPTARG ;;
        v) variant=$OPTARG ;;
        1) firstVersion=1 ;;
        T) ensureTools; exit 0 ;;
        r) play=0 ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || usage
first=$1 second=$2
for n in "$games" "$matches" "$maxMoves" "$limit" "$cores"; do
    [[ $n =~ ^[0-9]+$ ]] || usage
done
[ "$games" -ge 1 ] && [ "$matches" -ge 1 ] && [ "$matches" -le 4 ] || usage
[ "$matches" -le "$games" ] || matches=$games
[[ $ponder =~ ^(none|first|second|both)$ ]] || usage
[[ $variant =~ ^[a-z0-9]*$ ]] || usage
if [ -n "$openings" ]; then
    [ -f "$openings" ] || usage
    openings=$(cd "$(dirname "$openings")" && pwd)/$(basename "$openings")
    openingCount=$(grep -c '^\[Event ' "$openings" || true)
    [ "$openingCount" -ge 1 ] || usage
fi

# xboard's time-control flags; worst is the longest a game may last, in seconds.
lengthBound=$([ "$maxMoves" -gt 0 ] && echo "$maxMoves" || echo 250)
clockText() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
if [[ $control =~ ^([0-9]+)/([0-9]+)$ ]]; then
    moves=${BASH_REMATCH[1]} base=${BASH_REMATCH[2]}
    [ "$moves" -ge 1 ] && [ "$base" -ge 1 ] || usage
    timeFlags=(-mps "$moves" -tc "$(clockText "$base")")
    worst=$((2 * base * ((lengthBound + moves - 1) / moves)))
elif [[ $control =~ ^([0-9]+)\+([0-9]+)$ ]]; then
    base=${BASH_REMATCH[1]} inc=${BASH_REMATCH[2]}
    [ "$base" -ge 1 ] || usage
    timeFlags=(-tc "$(clockText "$base")" -inc "$inc")
    worst=$((2 * (base + inc * lengthBound)))
else
    usage
fi

[ "$play" -eq 1 ] || [ -d "$out" ] || usage
[ "$play" -eq 0 ] || ensureTools
[ -n "$out" ] || out=$(mktemp -d /tmp/tarnok-match.XXXXXX)
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The engine's own program, behind polyglot if it plays through it.
programOf() { local command=${1#polyglot }; echo "${command%% *}"; }
isTarnok() { local program; program=$(programOf "$1"); [[ ${program##*/} == tarnok* ]]; }
nameOf() { local program; program=$(programOf "$1"); echo "${program##*/}"; }
checked=()
isTarnok "$first" && checked+=(first)
isTarnok "$second" && checked+=(second)
# The checked engines that ponder.
pondering=()
for who in "${checked[@]}"; do
    [ "$ponder" = both ] || [ "$ponder" = "$who" ] && pondering+=("$who")
done
firstName=$(nameOf "$first")
secondName=$(nameOf "$second")
[ "$secondName" != "$firstName" ] || secondName="$secondName (2)"
# The engines start in the scratch directory: a relative program path is made
# absolute, a plain "fairymax" plays through the wrapper that keeps it from
# crashing, and with pondering on an engine that is not to ponder plays
# through the one that keeps "hard" from it.
engineCommand() {
    local program=${1%% *} rest=${1#"${1%% *}"} who=$2 adapter=""
    if [ "$program" = polyglot ]; then
        adapter="$here/polyglot.sh "
        rest=${rest# }
        program=${rest%% *} rest=${rest#"${rest%% *}"}
    fi
    if [ "$program" = fairymax ]; then
        program=$here/fairymax.sh
    elif [[ $program == */* && $program != /* ]]; then
        program=$PWD/$program
    fi
    if [ "$ponder" != none ] && [ "$ponder" != both ] && [ "$ponder" != "$who" ]; then
        program="$here/noponder.sh $program"
    fi
    if [ "$cores" -gt 0 ] && [ "$who" = second ]; then
        program="$here/onecore.sh $program"
    fi
    echo "$adapter$program$rest"
}
first=$(engineCommand "$first" first)
second=$(engineCommand "$second" second)
ponderFlag=$([ "$ponder" = none ] && echo false || echo true)
coresFlags=()
[ "$cores" -eq 0 ] || coresFlags=(-smpCores "$cores")
variantFlags=()
[ -z "$variant" ] || variantFlags=(-variant "$variant")

# One xboard match of $2 games in directory $1: the scratch directory is the
# engines' working directory (with the book) and xboard's home (its settings
# file lands there, not in the user's). Tarnok takes a book.bin in its working
# directory before a book installed with it, so the GNU Chess book plays on
# every machine, whatever is installed at the prefix.
# With openings, $3 is the number of the first this match plays; it plays
# them from its own file, each twice, in turn (the file's start follows its end).
playMatch() {
    local dir=$1 count=$2 firstOpening=${3:-1} attempt
    local perMatchLimit=$limit
    [ "$perMatchLimit" -gt 0 ] || perMatchLimit=$((count * (worst + 60) + 60))
    mkdir -p "$dir"
    [ -f "$BOOK" ] && ln -sf "$BOOK" "$dir/book.bin"
    local openingFlags=()
    if [ -n "$openings" ]; then
        awk -v first="$firstOpening" -v count=$(((count + 1) / 2)) -v all="$openingCount" '
            /^\[Event / { n++ }
            n { game[n] = game[n] $0 "\n" }
            END { for (i = 0; i < count; i++) printf "%s", game[(first - 1 + i) % all + 1] }' \
            "$openings" >"$dir/openings.pgn"
        openingFlags=(-loadGameFile "$dir/openings.pgn" -loadGameIndex -2)
    fi
    local xboardArgs=(
        -noGUI -matchMode true -matchGames "$count"
        -fcp "$first" -fd "$dir" -fn "$firstName" -firstProtocolVersion "$firstVersion"
        -scp "$second" -sd "$dir" -sn "$secondName"
        "${timeFlags[@]}" -autoCallFlag true -ponderNextMove "$ponderFlag"
        "${openingFlags[@]}" "${coresFlags[@]}" "${variantFlags[@]}"
        -adjudicateDrawMoves "$maxMoves" -testClaims true -checkMates true -materialDraws true
        -debugMode true -nameOfDebugFile "$dir/debug.txt"
        -saveGameFile "$dir/games.pgn" -autoSaveGames true -pgnExtendedInfo true
        -popupExitMessage false -popupMoveErrors false -saveSettingsOnExit false
        -soundMove "" -soundProgram ""
    )
    { printf 'cd %q && HOME=%q DISPLAY= timeout -k 30 %s xvfb-run -a -n N -e xvfb.err xboard' "$dir" "$dir" "$perMatchLimit"
      printf ' %q' "${xboardArgs[@]}"; echo; } >"$dir/command.txt"
    # xvfb-run -a can race another one for the same display number: retry
    # a start that failed before any game began.
    for attempt in 1 2 3; do
        rm -f "$dir/debug.txt" "$dir/games.pgn"
        local status=0
        (cd "$dir" && HOME=$dir DISPLAY='' timeout -k 30 "$perMatchLimit" \
            xvfb-run -a -n $((100 + RANDOM % 800)) -e "$dir/xvfb.err" xboard "${xboardArgs[@]}" \
            </dev/null >"$dir/xboard.out" 2>&1) || status=$?
        echo "$status" >"$dir/status"
        [ -s "$dir/debug.txt" ] && break
        sleep $((attempt * 3))
    done
}

started=$(date +%s)
pids=()
nextOpening=1
for ((k = 1; k <= matches && play; k++)); do
    count=$(((games + matches - k) / matches))
    playMatch "$out/match$k" "$count" "$nextOpening" &
    pids+=($!)
    nextOpening=$((nextOpening + (count + 1) / 2))
    sleep 2
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
elapsed=$(($(date +%s) - started))
[ "$play" -eq 1 ] || elapsed=$(cat "$out/elapsed" 2>/dev/null || echo "?")
echo "$elapsed" >"$out/elapsed"

# Judge every match, then add the figures up.
facts="$out/facts.txt"
: >"$facts"
for ((k = 1; k <= matches; k++)); do
    dir="$out/match$k"
    count=$(((games + matches - k) / matches))
    status=$(cat "$dir/status" 2>/dev/null || echo 1)
    [ -f "$dir/debug.txt" ] || echo "FAIL match$k: xboard wrote no debug file (see $dir/xboard.out)" >>"$facts"
    case $status in
        0) ;;
        124 | 137) echo "FAIL match$k: killed after its time limit" >>"$facts" ;;
        *) echo "FAIL match$k: xboard ended with status $status" >>"$facts" ;;
    esac
    touch "$dir/debug.txt" "$dir/games.pgn"
    awk -v tarnok="${checked[*]}" -v ponder="${pondering[*]}" -v firstname="$firstName" -v firstversion="$firstVersion" -v variant="$variant" \
        -f "$here/judge.awk" \
        "$dir/debug.txt" "$dir/games.pgn" | sed "s/^FAIL /FAIL match$k: /" >"$dir/facts.txt"
    played=$(awk '$1 == "GAMES" { print $2 }' "$dir/facts.txt")
    [ "$played" = "$count" ] || echo "FAIL match$k: $played of $count games played" >>"$facts"
    grep -v '^GAMES' "$dir/facts.txt" >>"$facts" || true
    # Through polyglot: every line a checked engine sent is a UCI line, and
    # polyglot found nothing to complain of.
    for log in "$dir"/polyglot-tarnok*.log; do
        [ -f "$log" ] || continue
        awk -v where="match$k: ${log##*/}" '
            / Engine->Adapter: / {
                line = $0; sub(/^[^ ]+ Engine->Adapter: /, "", line)
                # (polyglot logs the end of the output it reads as "EOF")
                if (line !~ /^(id (name|author) |option name |uciok$|readyok$|info |bestmove |EOF$)/)
                    printf "FAIL %s: not a UCI line: %s\n", where, line
            }
            / Adapter->GUI: (tellusererror|Error|Illegal)/ || /POLYGLOT .*([Ee]rror|[Ii]llegal)/ {
                printf "FAIL %s: %s\n", where, $0
            }' "$log" | head -20 >>"$facts"
    done
done

# The median of the numbers read, in seconds from milliseconds; plainMedian as it is.
plainMedian() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else printf "%g", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else printf "%.2f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) / 1000 }'; }
countLines() { grep -c "$1" "$facts" || true; }
wins=$(awk '$1 == "GAME" && $3 == "+"' "$facts" | wc -l)
losses=$(awk '$1 == "GAME" && $3 == "-"' "$facts" | wc -l)
draws=$(awk '$1 == "GAME" && $3 == "="' "$facts" | wc -l)
played=$(awk '$1 == "GAME"' "$facts" | wc -l)
timeLosses=$(awk '$1 == "GAME" && $4 == "time"' "$facts" | wc -l)
opponentTimeLosses=$(awk '$1 == "GAME" && $4 == "opponent-time"' "$facts" | wc -l)
endings=$(awk '$1 == "GAME" { n[$4]++ } END { for (k in n) printf "%s%s %d", (s++ ? ", " : ""), k, n[k] }' "$facts")
least=$(awk '$1 == "MOVE" { if (min == "" || $5 < min) min = $5 } END { if (min == "") print "-"; else printf "%.2f", min / 1000 }' "$facts")
perEngine=""
for who in "${checked[@]}"; do
    name=$([ "$who" = first ] && echo "$firstName" || echo "$secondName")
    all=$(awk -v w="$who" '$1 == "MOVE" && $2 == w { print $3 }' "$facts" | median)
    searched=$(awk -v w="$who" '$1 == "MOVE" && $2 == w && $4 == 1 { print $3 }' "$facts" | median)
    moveCount=$(awk -v w="$who" '$1 == "MOVE" && $2 == w' "$facts" | wc -l)
    longest=$(awk -v w="$who" '$1 == "MOVE" && $2 == w && $3 > max { max = $3 } END { printf "%.2f", max / 1000 }' "$facts")
    first40=$(awk -v w="$who" '$1 == "FIRST40" && $2 == w { print $3 }' "$facts" | median)
    perEngine="$perEngine; $name: median $all s a move ($searched s searched, longest $longest s, $moveCount moves)"
    perEngine="$perEngine, median $first40 s for its first 40 moves"
    [[ " ${pondering[*]} " == *" $who "* ]] || continue
    # Pondering: how often the opponent played the announced move, and what
    # the moves after a hit and after a miss cost and reached.
    hints=$(awk -v w="$who" '$1 == "HINTS" && $2 == w { n += $3 } END { print n + 0 }' "$facts")
    theirTime=$(awk -v w="$who" '$1 == "HINTS" && $2 == w { n += $4 } END { print n + 0 }' "$facts")
    ponderText="pondering: $hints hints, $theirTime thinking lines on the opponent's time"
    for kind in hit:hits miss:misses; do
        count=$(awk -v w="$who" -v k="${kind%:*}" '$1 == "PONDER" && $2 == w && $3 == k' "$facts" | wc -l)
        took=$(awk -v w="$who" -v k="${kind%:*}" '$1 == "PONDER" && $2 == w && $3 == k { print $4 }' "$facts" | median)
        reached=$(awk -v w="$who" -v k="${kind%:*}" '$1 == "PONDER" && $2 == w && $3 == k { print $5 }' "$facts" | plainMedian)
        ponderText="$ponderText, $count ${kind#*:} (median $took s a move, depth $reached)"
    done
    perEngine="$perEngine, $ponderText"
done
# The first engine's Elo difference from its score p, -400 log10(1/p - 1),
# with a 95% interval from the games' own spread (each game 1, 1/2 or 0: the
# standard error of p is the spread of the game scores over the root of
# their number; p +- 1.96 of it, turned into Elo the same way).
eloText=""
if [ "$played" -ge 10 ]; then
    eloText=$(awk -v w="$wins" -v d="$draws" -v l="$losses" '
        function elo(p) { return p <= 0 ? "-inf" : p >= 1 ? "+inf" : sprintf("%+.0f", -400 * log(1 / p - 1) / log(10)) }
        BEGIN {
            n = w + d + l
            p = (w + d / 2) / n
            sd = sqrt((w * (1 - p) ^ 2 + d * (0.5 - p) ^ 2 + l * p ^ 2) / n / n)
            printf ", score %.1f%%, Elo %s (95%%: %s to %s)", 100 * p, elo(p), elo(p - 1.96 * sd), elo(p + 1.96 * sd)
        }')
fi
faults=$(countLines '^FAIL')
verdict=$([ "$faults" -eq 0 ] && [ "$played" -eq "$games" ] && echo PASS || echo FAIL)

echo "$control $firstName vs $secondName: $played/$games games, +$wins -$losses =$draws ($endings)$eloText," \
     "time losses $timeLosses (the opponent's $opponentTimeLosses), least time left ${least} s$perEngine; late moves dropped $(countLines '^NOTE late move');" \
     "${elapsed} s; $verdict ($out)"
grep '^FAIL' "$facts" | head -20 | sed 's/^FAIL /  /' || true
[ "$verdict" = PASS ]
