# Judges one xboard match from its debug file and its PGN file:
#   awk -v tarnok="first second" -v firstname=NAME [-v firstversion=1] [-v ponder="first second"] [-v variant=NAME] -f judge.awk debug.txt games.pgn
# tarnok names the engines ("first", "second") whose clock and protocol are
# checked; firstname is the first engine's PGN name, the side the results are
# counted for; firstversion 1 says xboard spoke the protocol's first version
# to the first engine (no hand-shake to wait for); ponder names the checked
# engines that were let ponder (the others must not); variant names the
# variant xboard was to play (each checked engine told it before every game,
# every game's PGN naming it). Prints, one fact a line:
#   MOVE engine milliseconds searched(0/1) msleft   one line per move of a checked engine
#   PONDER engine kind milliseconds depth           the same move: kind "hit" when the
#                                                   opponent played the move the engine
#                                                   announced with "Hint:", "miss" for
#                                                   another move, "none" when it announced
#                                                   none; depth of its last thinking line
#   HINTS engine hints lines                        its "Hint:" lines, and the thinking
#                                                   lines it sent on the opponent's time
#   FIRST40 engine milliseconds                     its moves up to the game's 40th (the first
#                                                   period), in a game that got that far
#   GAME number result ending                       one line per game
#   FAIL text                                       one line per fault found
#   NOTE text                                       what is worth telling, not a fault
# The debug file's lines read "<ms> >first : text" (sent) and "<ms> <second: text"
# (received); xboard's own notes have no prefix.

function fail(text) { print "FAIL " text }

function lastWord(line,    n, words) { n = split(line, words, " "); return n ? words[n] : "" }

function engineLine(line,    rest) {
    # Sets when, dir, who and text from a prefixed line; 0 for other lines.
    if (line !~ /^[0-9]+ [<>](first |second): /) return 0
    when = substr(line, 1, index(line, " ") - 1) + 0
    rest = substr(line, index(line, " ") + 1)
    dir = substr(rest, 1, 1)
    who = substr(rest, 2, 6)
    sub(/ $/, "", who)
    text = substr(rest, 10)
    return 1
}

function classify(ending) {
    if (ending ~ /flag fell|wins on time/) return "time"
    if (ending ~ /^X[Bb]oard adjudication: Checkmate/ || ending ~ /^(White|Black) mates$/) return "mate"
    if (ending ~ /^X[Bb]oard adjudication: (Stalemate|50-move rule|Insufficient mating material|repetition|3-fold|Trivial draw)/) return "draw"
    if (ending ~ /^Draw claim: (3-fold repetition|50-move rule|insufficient mating material)$/) return "draw"
    if (ending ~ /^(Stalemate|Draw by repetition|Draw by fifty move rule|Insufficient material)$/) return "draw"
    if (ending ~ /^X[Bb]oard adjudication/) return "adjudication"
    if (ending ~ /^(White|Black) resigns$/) return "resign"
    return "other"
}

function endGame(    movetext, ending, kind, score) {
    if (!inGame) return
    inGame = 0
    games++
    movetext = moves
    ending = ""
    if (match(movetext, /\{[^}]*\} *(1-0|0-1|1\/2-1\/2|\*) *$/)) {
        ending = substr(movetext, RSTART + 1)
        ending = substr(ending, 1, index(ending, "}") - 1)
    }
    kind = classify(ending)
    if (result == "1/2-1/2") score = "="
    else if ((result == "1-0") == (white == firstname) && result != "*") score = "+"
    else if (result != "*") score = "-"
    else score = "?"
    if (kind == "time") {
        # Whose flag fell: a checked engine's is a fault, the opponent's is told.
        whiteEngine = (white == firstname) ? "first" : "second"
        blackEngine = (white == firstname) ? "second" : "first"
        fallen = ""
        if (ending ~ /Black wins on time|White's flag fell|Both flags fell/) fallen = fallen " " whiteEngine
        if (ending ~ /White wins on time|Black's flag fell|Both flags fell/) fallen = fallen " " blackEngine
        n = split(fallen, losers, " ")
        kind = "opponent-time"
        for (i = 1; i <= n; i++)
            if (index(" " tarnok " ", " " losers[i] " ")) kind = "time"
    }
    print "GAME " games " " score " " kind " " ending
    if (variant != "" && gameVariant != variant) fail("game " games ": the PGN's variant is \"" gameVariant "\", not " variant)
    if (kind == "time") fail("game " games ": loss on time (" ending ")")
    else if (kind == "other") fail("game " games ": ended by \"" ending "\" " result)
}

# The time a checked engine took for its moves up to the game's 40th, in a
# game that lasted that long; the moves of an opening xboard set up count in
# the game's number, not in the time.
function endClockGame(who) {
    if (movesMade[who] >= 40) print "FIRST40 " who " " first40[who]
    movesMade[who] = plies[who] = 0
    first40[who] = 0
}

FNR == 1 { file++ }

# ---- the debug file --------------------------------------------------------
file == 1 {
    low = tolower($0)
    if (low ~ /protocol error|feature timeout/) fail("debug: " $0)
    if ($0 ~ /exited unexpectedly|Error reading from|Error writing to/) fail("engine crash: " $0)
    if ($0 ~ /[Ii]llegal move|False (draw|win|illegal-move) claim|refuses own move/) fail("illegal move: " $0)
    if ($0 ~ /Ignoring move out of turn/) fail("move out of turn: " $0)
    # A search that was already running when the game ended still sends its
    # move; xboard drops it, as the protocol means it to.
    if ($0 ~ /Ignoring extra move/) print "NOTE late move dropped by xboard"
    if (!engineLine($0) || index(" " tarnok " ", " " who " ") == 0) next
    if (dir == ">") {
        if (text == "new" && !doneSeen[who] && !newSeen[who] && !(who == "first" && firstversion == 1))
            fail(who ": no feature done=1 before the first game (feature timeout)")
        # The first version sends moves bare; the hand-shake's usermove=1 asks for the word.
        if (who == "first" && firstversion == 1 && text ~ /^usermove /) fail(who ": usermove sent in the first version")
        if (variant != "" && text == "variant " variant) variantSent[who]++
        if (text == "new") { newSeen[who] = 1; endClockGame(who); hinted[who] = 0; delete kind[who] }
        if (text ~ /^time -?[0-9]+$/) { start[who] = when; clockMs[who] = 10 * substr(text, 6); thought[who] = 0 }
        # The opponent's move (xboard logs "usermove" and the move as two
        # pieces of one line): was it the one the engine pondered on?
        if (text ~ /^usermove / || text ~ /^[a-h][1-8][a-h][1-8][qrbn]?$/) {
            plies[who]++
            kind[who] = !hinted[who] ? "none" : lastWord(text) == hint[who] ? "hit" : "miss"
            # After a hit the search that thought on the opponent's time goes
            # on as the engine's own; after a miss it starts again.
            if (kind[who] == "hit" && linesOnTheirTime[who]) thought[who] = 1
            if (kind[who] != "hit") depth[who] = 0
            hinted[who] = 0
            linesOnTheirTime[who] = 0
        }
        next
    }
    if (text ~ /^move /) {
        if (who in start) {
            used = when - start[who]
            print "MOVE " who " " used " " thought[who] " " (clockMs[who] - used)
            searchedMoves[who] += thought[who]
            print "PONDER " who " " (who in kind ? kind[who] : "none") " " used " " depth[who] + 0
            # The game's number of this move.
            movesMade[who] = int(plies[who] / 2) + 1
            if (movesMade[who] <= 40) first40[who] += used
            delete start[who]
        }
        delete kind[who]
        depth[who] = 0
        plies[who]++
        next
    }
    if (text ~ /^Hint: /) { hint[who] = lastWord(text); hinted[who] = 1; linesOnTheirTime[who] = 0; hints[who]++; next }
    if (text ~ /^ *-?[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+/) {
        split(text, fields, " ")
        depth[who] = fields[1]
        if (hinted[who]) { ponderLines[who]++; linesOnTheirTime[who]++ }
        else thought[who] = 1
        next
    }
    if (text ~ /^feature .*done=1/) doneSeen[who] = 1
    if (text ~ /feature / && text !~ /^feature /) fail(who ": feature line the front end cannot read: " text)
    if (text ~ /^Error/ || text ~ /^telluser/) fail(who ": " text)
    next
}

# ---- the PGN file ----------------------------------------------------------
/^\[Event / { endGame(); inGame = 1; moves = ""; white = ""; result = ""; gameVariant = "" }
/^\[Variant "/ { gameVariant = substr($0, 11); sub(/"\]$/, "", gameVariant) }
/^\[White "/ { white = substr($0, 9); sub(/"\]$/, "", white) }
/^\[Result "/ { result = substr($0, 10); sub(/"\]$/, "", result) }
/^\[/ { next }
{ moves = moves " " $0 }

END {
    endGame()
    n = split(tarnok, checkedEngines, " ")
    for (i = 1; i <= n; i++) {
        who = checkedEngines[i]
        endClockGame(who)
        if (variant != "" && variantSent[who] < games)
            fail(who ": told \"variant " variant "\" before " variantSent[who] + 0 " of " games + 0 " games")
        print "HINTS " who " " hints[who] + 0 " " ponderLines[who] + 0
        # Let ponder, an engine that searched moves announces what it
        # expects; kept from it, it never does.
        if (index(" " ponder " ", " " who " ")) {
            if (searchedMoves[who] >= 10 && !hints[who]) fail(who ": pondering on, yet no Hint: line in " searchedMoves[who] " searched moves")
        } else if (hints[who]) fail(who ": " hints[who] " Hint: lines with pondering off")
    }
    print "GAMES " games + 0
}
