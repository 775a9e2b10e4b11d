#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, through
# apt-get as root or sudo otherwise. Does nothing when everything is there.
set -euo pipefail

missing=()
command -v g++ >/dev/null 2>&1 || missing+=(g++)
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
command -v make >/dev/null 2>&1 || missing+=(make)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
# The 32-bit build needs the i386 runtime and C++ library.
if ! printf '#include <cstdio>\nint main(){return 0;}\n' | g++ -m32 -x c++ - -o /dev/null >/dev/null 2>&1; then
    missing+=(g++-multilib)
fi
# The fuzzing build uses clang's libFuzzer; the memory checks use valgrind.
if ! command -v clang++ >/dev/null 2>&1; then
    missing+=(clang libclang-rt-dev)
elif ! printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' |
        clang++ -fsanitize=fuzzer,address,undefined -x c++ - -o /dev/null >/dev/null 2>&1; then
    missing+=(libclang-rt-dev)
fi
command -v valgrind >/dev/null 2>&1 || missing+=(valgrind)

[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "need root or sudo to install: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
