#!/bin/sh
# Runs an engine under valgrind's memcheck with the given input file, without
# a book and from an empty working directory; fails on any memcheck error or a
# non-zero exit.
set -eu
engine=$1
input=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite -q "$engine" --no-book < "$input" > output.txt 2> errors.txt || {
    status=$?
    cat errors.txt
    tail -n 20 output.txt
    exit "$status"
}
cat errors.txt
grep -q '^move ' output.txt || grep -q '^Nodecount:5072213 $' output.txt
