#!/bin/sh
# Runs an engine with pondering kept off although xboard turns it on: xboard
# has one pondering switch for both engines and sends "hard" to each at the
# start of every game. The line is dropped on the way in, so the engine stays
# in its default (no pondering); every other line passes unchanged, in both
# directions.
#   noponder.sh PROGRAM [ARGUMENTS...]
trap '' INT
grep --line-buffered -v -e '^hard$' | "$@"
