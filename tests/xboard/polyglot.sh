#!/usr/bin/env bash
# A UCI engine in xboard through Debian's polyglot adapter:
#
#   polyglot.sh ENGINE [ARGUMENTS...]
#
# polyglot starts ENGINE in the working directory (the match's directory) and
# logs every line it passes either way, with its time, to
# polyglot-NAME.log there, where match.sh reads it afterwards.
exec /usr/games/polyglot -noini -log true -lf "$PWD/polyglot-$(basename "$1").log" -ec "$*" -ed "$PWD"
