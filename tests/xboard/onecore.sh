#!/bin/sh
# Runs an engine on one thread although xboard asks for more: xboard has one
# -smpCores setting for both engines, and match.sh -s gives the cores to the
# first only. Every "cores N" on the way in becomes "cores 1"; every other
# line passes unchanged, in both directions.
#   onecore.sh PROGRAM [ARGUMENTS...]
trap '' INT
sed -u 's/^cores [0-9]*$/cores 1/' | "$@"
