# Judges one analysis session in xboard from its debug file and, where xboard
# saved one, the annotated game:
#   awk -v session=game|position -f analysis.awk debug.txt [game.pgn]
# The engine is xboard's first. The debug file's lines read "<ms> >first : text"
# (sent) and "<ms> <first : text" (received). A session starts at "analyze";
# each move xboard sends while the engine analyses, and the final "exit",
# closes the analysis of one position. For each position xboard keeps the
# score and line of the last thinking line it read and the depth of the last
# thinking or "stat01:" line, and in Analyze File mode writes them into the
# game as a comment ("{+0.27/10}", the last one "{final score ...}") and a
# variation: the comments must hold exactly what the engine sent. Prints, one
# fact a line:
#   POSITION number lines score depth line   one line per position analysed
#   COMMENT number score depth line          one line per comment xboard wrote
#   FACT name value                          counts: analyze, moves, dots, stat01, ...
#   FAIL text                                one line per fault found
#   NOTE text                                what is worth telling, not a fault

function fail(text) { print "FAIL " text }

function lastWord(line,    n, words) { n = split(line, words, " "); return n ? words[n] : "" }

# Closes the analysis of the current position.
function closePosition() {
    if (!analysing) return
    positions++
    if (!linesHere) fail("position " positions ": no thinking line while it was analysed")
    print "POSITION " positions " " linesHere " " score " " depth " " line
    expectedScore[positions] = score
    expectedDepth[positions] = depth
    expectedLine[positions] = line
    linesHere = 0
    score = depth = line = ""
}

FNR == 1 { file++ }

# ---- the debug file --------------------------------------------------------
file == 1 {
    if (tolower($0) ~ /protocol error|feature timeout/) fail("debug: " $0)
    if ($0 ~ /exited unexpectedly|Error reading from|Error writing to/) fail("engine crash: " $0)
    if ($0 ~ /[Ii]llegal move|refuses own move|Ignoring move out of turn/) fail("move: " $0)
    if ($0 !~ /^[0-9]+ [<>]first : /) next
    dir = substr($0, index($0, " ") + 1, 1)
    text = substr($0, index($0, ": ") + 2)
    if (dir == ">") {
        if (text == "analyze") {
            if (analysing) fail("analyze sent while analysing")
            analysing = 1
            analyses++
            linesHere = 0
        } else if (text ~ /^usermove / || text ~ /^(new|setboard|undo|remove)( |$)/) {
            if (text ~ /^setboard /) setboards++
            if (analysing) { closePosition(); movesWhileAnalysing++ }
        } else if (text == ".") {
            if (analysing) dots++
        } else if (text == "exit") {
            closePosition()
            exitedAnalysis = analysing
            analysing = 0
            exits++
        } else if (text == "quit") {
            # xboard leaving analysis at its end sends "exit" and "quit" together.
            quitWhileAnalysing = analysing || (previous == "exit" && exitedAnalysis)
            closePosition()
            analysing = 0
            quits++
        }
        previous = text
        next
    }
    if (text ~ /^move /) { fail("the engine played a move in analysis: " text); next }
    if (text ~ /^ *-?[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+/) {
        # depth score centiseconds nodes, then the line the engine expects.
        n = split(text, fields, " ")
        if (n < 5) fail("thinking line without a move: " text)
        if (!analysing) { lateLines++; next }
        thinking++
        linesHere++
        depth = fields[1]
        score = fields[2]
        line = fields[5]
        for (i = 6; i <= n; i++) line = line " " fields[i]
        next
    }
    if (text ~ /^stat01:/) {
        # time nodes ply mvleft mvtot [mvname]
        n = split(text, fields, " ")
        if (text !~ /^stat01: [0-9]+ [0-9]+ [0-9]+ [0-9]+ [0-9]+( [a-h][1-8][a-h][1-8][qrbn]?)?$/ || fields[5] + 0 > fields[6] + 0)
            fail("malformed status line: " text)
        stats++
        if (analysing) depth = fields[4]
        next
    }
    if (text ~ /^Error/ || text ~ /^telluser/) fail("the engine said: " text)
    next
}

# ---- the annotated game ----------------------------------------------------
/^\[/ { next }
{ movetext = movetext " " $0 }

END {
    if (!analyses) fail("xboard sent no analyze")
    if (!thinking) fail("no thinking line while analysing")
    if (!stats) fail("no stat01: line answered a \".\"")
    if (stats > dots) fail(stats " stat01: lines for " dots " \".\" sent while analysing")
    else if (stats < dots) print "NOTE " dots - stats " \".\" of " dots " unanswered (sent as the engine took a new position)"
    if (lateLines) print "NOTE " lateLines " thinking lines read after the analysis ended"
    if (session == "game") {
        if (!movesWhileAnalysing) fail("xboard sent no move while the engine analysed")
        if (!exits) fail("xboard never left analysis (exit)")
        # Comments and variations, in the order xboard wrote them.
        comments = 0
        rest = movetext
        while (match(rest, /[{(]/)) {
            opener = substr(rest, RSTART, 1)
            rest = substr(rest, RSTART + 1)
            if (opener == "{") {
                closing = index(rest, "}")
                comment[++comments] = substr(rest, 1, closing - 1)
                variation[comments] = ""
            } else {
                closing = index(rest, ")")
                if (comments) variation[comments] = substr(rest, 1, closing - 1)
            }
            rest = substr(rest, closing + 1)
        }
        if (comments != positions) fail(comments " comments in the saved game for " positions " positions analysed")
        for (k = 1; k <= comments && k <= positions; k++) {
            c = comment[k]
            sub(/^final score /, "", c)
            slash = index(c, "/")
            written = substr(c, 1, slash - 1)
            writtenScore = written * 100
            writtenScore = writtenScore < 0 ? int(writtenScore - 0.5) : int(writtenScore + 0.5)
            writtenDepth = substr(c, slash + 1)
            v = variation[k]
            gsub(/[ \t]+/, " ", v)
            sub(/^ /, "", v)
            sub(/ $/, "", v)
            print "COMMENT " k " " writtenScore " " writtenDepth " " v
            if (writtenScore != expectedScore[k] || writtenDepth != expectedDepth[k])
                fail("position " k ": xboard wrote {" comment[k] "}, the engine sent score " expectedScore[k] " depth " expectedDepth[k])
            # The last position gets only the final score.
            if (k < positions && v != expectedLine[k])
                fail("position " k ": xboard wrote the line (" v "), the engine sent (" expectedLine[k] ")")
        }
    } else {
        if (!setboards) fail("xboard sent no setboard")
        if (!quits) fail("xboard sent no quit")
        else if (!quitWhileAnalysing) fail("xboard's quit did not come while the engine analysed")
    }
    print "FACT analyze " analyses + 0
    print "FACT positions " positions + 0
    print "FACT moves " movesWhileAnalysing + 0
    print "FACT thinking " thinking + 0
    print "FACT dots " dots + 0
    print "FACT stat01 " stats + 0
    print "FACT exit " exits + 0
    print "FACT quit " quits + 0
}
