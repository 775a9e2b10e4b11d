#!/usr/bin/env bash
# The set-up and the install as a new user meets them, on a copy of the source
# tree: `make run` as a user without root (and with sudo and apt-get replaced by
# stand-ins that only record a call), then `make install` into a DESTDIR and
# into a prefix of its own with a book, and the checks of what was laid out:
# both programs run, xboard's engine-list entry starts an engine that completes
# the hand-shake, the manual page renders without warnings, the installed book
# is found without --book, the copy's black-box tests pass against those very
# programs while their book is installed, and `make uninstall` leaves nothing
# behind.
#   check_install.sh SOURCE_DIR [JOBS]
set -uo pipefail

source_dir=$(cd "$1" && pwd)
jobs=${2:-4}
book=/usr/share/games/gnuchess/book.bin
work=$(mktemp -d /tmp/tarnok-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
tree=$work/tree
stage=$work/stage
prefix=$work/prefix
mkdir -p "$tree" "$work/bin" "$work/home" "$work/empty" "$stage" "$prefix"
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# The tracked files as they stand in the working tree (new files included),
# or everything but the build trees where the source is not a checkout.
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        tar -C "$source_dir" --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$tree" -xf -
else
    tar -C "$source_dir" --exclude='./build*' -cf - . | tar -C "$tree" -xf -
fi
[ -f "$tree/Makefile" ] || { echo "FAIL: could not copy the source tree"; exit 1; }

# Installing anything would go through sudo or apt-get: both are stand-ins here.
for tool in sudo apt-get; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/install-attempts"\nexit 1\n' "$tool" "$work" > "$work/bin/$tool"
    chmod 755 "$work/bin/$tool"
done
: > "$work/install-attempts"
chmod 666 "$work/install-attempts"

# As root the steps run as nobody; as anyone else, as that user.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody: "$tree" "$work/home" "$work/empty" "$stage" "$prefix"
    as_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
fi
user_env=(env -i PATH="$work/bin:/usr/local/bin:/usr/bin:/bin" HOME="$work/home" LANG=C)
run_as_user() { "${as_user[@]}" "${user_env[@]}" "$@"; }

no_install_attempts() {
    if [ -s "$work/install-attempts" ]; then
        fail "$1 tried to install: $(tr '\n' ';' < "$work/install-attempts")"
    else
        pass "$1 installed nothing"
    fi
}

# The engine's side of the xboard hand-shake, read line by line as a front end
# reads it: "feature done=1" within 10 seconds, then quit ends it with status 0.
handshake() {
    local what=$1
    shift
    local line done=0 deadline=$((SECONDS + 10))
    coproc ENGINE { cd "$work/empty" && exec timeout 60 "$@" 2>&1; }
    local engine_pid=$ENGINE_PID out=${ENGINE[0]} in=${ENGINE[1]}
    printf 'xboard\nprotover 2\n' >&"$in"
    while [ $SECONDS -lt $deadline ] && IFS= read -r -t 10 line <&"$out"; do
        case $line in *"feature done=1"*) done=1; break ;; esac
    done
    printf 'quit\n' >&"$in" 2>/dev/null
    exec {in}>&-
    cat <&"$out" >/dev/null 2>&1
    wait "$engine_pid"
    local status=$?
    if [ $done -eq 1 ] && [ $status -eq 0 ]; then
        pass "$what completes the xboard hand-shake"
    else
        fail "$what: hand-shake done=$done, exit status $status"
    fi
}

# The three lines of an entry; prints the command line.
check_entry() {
    local entry=$1 expected=$2
    if [ "$(sed -n 1p "$entry")" = "plugin spec 0.0" ] && [ "$(sed -n 3p "$entry")" = chess ] &&
        [ "$(wc -l < "$entry")" -eq 3 ] && [ "$(sed -n 2p "$entry")" = "$expected" ]; then
        pass "engine-list entry names '$expected'"
    else
        fail "engine-list entry $entry:"$'\n'"$(cat "$entry")"
    fi
}

check_versions() {
    local games=$1 bits
    for bits in 64 32; do
        local out
        out=$(run_as_user "$games/tarnok$bits" --version 2>&1 </dev/null)
        [ "$out" = "tarnok$bits (Tarnok 0181 KW)" ] && pass "installed tarnok$bits --version" ||
            fail "installed tarnok$bits --version printed:"$'\n'"$(head -n 3 <<<"$out")"
    done
}

# Uninstall removes what was installed and nothing else: another program's
# file beside ours stays.
check_uninstall() {
    local root=$1 left
    run_as_user touch "$root/games/another-engine"
    run_as_user make -C "$tree" uninstall >/dev/null || fail "make uninstall failed"
    left=$(find "$root" -type f 2>&1)
    [ "$left" = "$root/games/another-engine" ] && pass "make uninstall removed exactly the installed files" ||
        fail "left after uninstall: $left"
}

# 1. make run without root: only the build layer, only the two programs.
out=$(printf 'quit\n' | run_as_user make -C "$tree" run JOBS="$jobs" 2>&1)
status=$?
if [ $status -eq 0 ] && [ -x "$tree/build/tarnok64" ] && [ -x "$tree/build/tarnok32" ] &&
    grep -q 'Tarnok 0181 KW' <<<"$out"; then
    pass "make run built both programs and started tarnok64 as $(run_as_user id -un)"
else
    fail "make run (status $status):"$'\n'"$out"
fi
no_install_attempts "make run"
if grep -qi gtest "$tree/build/CMakeCache.txt" 2>/dev/null || [ -e "$tree/build/unit_tests" ]; then
    fail "the plain build looked for GoogleTest or built tests"
else
    pass "the plain build has no tests and no GoogleTest"
fi

# 2. make install into a DESTDIR, default prefix, no book.
out=$(run_as_user make -C "$tree" install DESTDIR="$stage" JOBS="$jobs" 2>&1) || fail "make install DESTDIR:"$'\n'"$out"
no_install_attempts "make install"
expected="games/tarnok32 games/tarnok64 share/games/plugins/xboard/tarnok.eng share/man/man6/tarnok.6"
laid=$(cd "$stage/usr/local" 2>/dev/null && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
[ "$laid" = "$expected " ] && pass "laid out: $expected" || fail "laid out: $laid, expected: $expected"
[ -z "$(find "$stage" -type f -not -path "$stage/usr/local/*")" ] || fail "files outside PREFIX in the DESTDIR"
check_versions "$stage/usr/local/games"
entry=$stage/usr/local/share/games/plugins/xboard/tarnok.eng
check_entry "$entry" "/usr/local/games/tarnok64 --xboard"
command=$(sed -n 2p "$entry")
read -r -a words <<<"${command/#\/usr\/local\//$stage/usr/local/}"
handshake "the DESTDIR entry's command" "${as_user[@]}" "${words[@]}"
manpage=$stage/usr/local/share/man/man6/tarnok.6
warnings=$(LC_ALL=C MANWIDTH=80 man --warnings -l "$manpage" 2>&1 >"$work/man.txt")
if [ $? -eq 0 ] && [ -z "$warnings" ] && grep -q SYNOPSIS "$work/man.txt" && grep -q 'tarnok64 \[--xboard | --uci\]' "$work/man.txt"; then
    pass "man -l renders tarnok.6 without warnings"
else
    fail "man -l tarnok.6:"$'\n'"$warnings"
fi
check_uninstall "$stage/usr/local"

# 3. make install into a prefix of its own with the GNU Chess book: the entry's
# command line runs as it stands and the programs find the book without --book.
out=$(run_as_user make -C "$tree" install PREFIX="$prefix" BOOK="$book" JOBS="$jobs" 2>&1) ||
    fail "make install PREFIX BOOK:"$'\n'"$out"
no_install_attempts "make install BOOK"
cmp -s "$book" "$prefix/share/games/tarnok/book.bin" && pass "book installed as share/games/tarnok/book.bin" ||
    fail "book not installed as $prefix/share/games/tarnok/book.bin"
entry=$prefix/share/games/plugins/xboard/tarnok.eng
check_entry "$entry" "$prefix/games/tarnok64 --xboard"
read -r -a words <<<"$(sed -n 2p "$entry")"
handshake "the entry's command" "${as_user[@]}" "${words[@]}"
for bits in 64 32; do
    out=$(cd "$work/empty" && printf 'level 40 5 0\nnew\ngo\nquit\n' | run_as_user timeout 60 "$prefix/games/tarnok$bits" 2>&1)
    grep -q '# Bookmove:move [a-h][1-8][a-h][1-8]' <<<"$out" && pass "installed tarnok$bits plays from the installed book" ||
        fail "installed tarnok$bits found no book in an empty directory:"$'\n'"$(tail -n 5 <<<"$out")"
done

# 4. The tests that start the programs (ctest label "blackbox": the black-box
# tests, the soak, the memcheck runs) pass on a machine with a book installed:
# the copy's own build, whose programs are the installed ones and fall back on
# the book just installed, built with its tests and run as the user. The
# xboard matches are left out: they give the engines the GNU Chess book in
# their working directory, which comes before any installed book.
out=$(run_as_user cmake -S "$tree" -B "$tree/build" -DTARNOK_PROGRAMS_ONLY=OFF 2>&1 &&
    run_as_user cmake --build "$tree/build" -j "$jobs" --target blackbox_tests selfplay 2>&1) ||
    fail "building the copy's black-box tests:"$'\n'"$(tail -n 20 <<<"$out")"
for bits in 64 32; do
    cmp -s "$tree/build/tarnok$bits" "$prefix/games/tarnok$bits" ||
        fail "the copy's build/tarnok$bits is not the installed program"
done
out=$(cd "$tree/build" && run_as_user ctest -L blackbox -j "$jobs" --timeout 300 --no-tests=error --output-on-failure 2>&1)
status=$?
summary=$(grep -E '^[0-9]+% tests passed' <<<"$out")
if [ $status -eq 0 ]; then
    pass "with the book installed at the prefix: $summary"
else
    fail "with the book installed at the prefix: ${summary:-ctest status $status}"$'\n'"$(sed -n '/tests FAILED:/,$p' <<<"$out" | head -n 40)"
fi
check_uninstall "$prefix"
[ ! -e "$prefix/share/games/tarnok" ] || fail "the book's directory is left after uninstall"

echo "$failures failed"
[ $failures -eq 0 ]
