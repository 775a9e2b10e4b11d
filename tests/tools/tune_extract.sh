#!/usr/bin/env bash
# tune_eval's extract on two short games: the quiet positions it writes, as
# FEN with the game's result, are these (in any order: it draws them at random).
#   tune_extract.sh TUNE_EVAL GAMES EXPECTED
set -euo pipefail
diff <("$1" extract "$2" 2>/dev/null | sort) <(sort "$3")
