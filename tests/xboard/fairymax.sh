#!/bin/sh
# Fairy-Max as an opponent in xboard. Debian's Fairy-Max 5.0b reads an
# uninitialised value after a command it does not know and then crashes about
# every other time; xboard sends it two such commands in every game
# ("computer" and "result"). They are dropped on the way in; every other line
# passes unchanged, in both directions.
trap '' INT
PATH="$PATH:/usr/games"
grep --line-buffered -v -e '^computer$' -e '^result ' | fairymax "$@"
