#!/usr/bin/env bash
# Installs what the build, and with `test` the tests too, need on a Debian
# machine, through apt-get as root or sudo otherwise. Does nothing, and needs
# no root, when everything is there.
#   scripts/install-deps.sh build      compiler, 32-bit multilib, cmake, make
#   scripts/install-deps.sh test       the above, the test tools and the peers
#   scripts/install-deps.sh strength   the above, and the engines of the
#                                      strength matches run by hand (docs/strength.md)
#   scripts/install-deps.sh train      the build layer, and Debian's torch and
#                                      numpy for the network's trainer (tools/train)
set -euo pipefail

layer=${1:-build}
case $layer in
build | test | strength | train) ;;
*)
    echo "usage: $0 [build|test|strength|train]" >&2
    exit 2
    ;;
esac

missing=()
have() { command -v "$1" >/dev/null 2>&1; }

# Build layer.
have g++ || missing+=(g++)
have cmake || missing+=(cmake)
have make || missing+=(make)
# The 32-bit build needs the i386 runtime and C++ library.
if ! have g++ || ! printf '#include <cstdio>\nint main(){return 0;}\n' |
        g++ -m32 -x c++ - -o /dev/null >/dev/null 2>&1; then
    missing+=(g++-multilib)
fi

# Test layer.
if [ "$layer" = test ] || [ "$layer" = strength ]; then
    [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
    # The 32-bit tests build GoogleTest from its sources.
    [ -f /usr/src/googletest/googletest/src/gtest-all.cc ] || missing+=(googletest)
    # The fuzzing build uses clang's libFuzzer; the memory checks use valgrind.
    if ! have clang++; then
        missing+=(clang libclang-rt-dev)
    elif ! printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' |
            clang++ -fsanitize=fuzzer,address,undefined -x c++ - -o /dev/null >/dev/null 2>&1; then
        missing+=(libclang-rt-dev)
    fi
    have valgrind || missing+=(valgrind)
    # The install checks copy the tracked tree, render the manual page and
    # build as an unprivileged user.
    have git || missing+=(git)
    have man || missing+=(man-db)
    have groff || missing+=(groff-base)
    have setpriv || missing+=(util-linux)
    # Peers: Debian's xboard with Fairy-Max under a virtual display, the
    # Polyglot tool and the GNU Chess book. Debian puts games in /usr/games,
    # which is not always on PATH.
    [ -x /usr/games/xboard ] || missing+=(xboard)
    [ -x /usr/games/fairymax ] || missing+=(fairymax)
    have xvfb-run || missing+=(xvfb)
    have xauth || missing+=(xauth)
    [ -x /usr/games/polyglot ] || missing+=(polyglot)
    [ -f /usr/share/games/gnuchess/book.bin ] || missing+=(gnuchess-book)
    # A UCI peer with a strength limit, for the UCI match.
    [ -x /usr/games/stockfish ] || missing+=(stockfish)
fi

# Strength layer: the xboard engines the final matches play.
if [ "$layer" = strength ]; then
    [ -x /usr/games/phalanx ] || missing+=(phalanx)
    [ -x /usr/games/sjeng ] || missing+=(sjeng)
    [ -x /usr/games/hoichess ] || missing+=(hoichess)
fi

# Train layer: Debian's packages install for Debian's own interpreter,
# /usr/bin/python3, which the trainer's scripts name (a python3 earlier on
# PATH may be another one).
if [ "$layer" = train ]; then
    /usr/bin/python3 -c 'import numpy' >/dev/null 2>&1 || missing+=(python3-numpy)
    /usr/bin/python3 -c 'import torch' >/dev/null 2>&1 || missing+=(python3-torch)
fi

[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif have sudo; then
    as_root=(sudo)
else
    echo "need root or sudo to install: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
