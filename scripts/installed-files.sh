#!/bin/sh
# Keeps the list of files that `make install` put in place, so that
# `make uninstall` removes exactly those, wherever DESTDIR sent them.
#   installed-files.sh add RECORD MANIFEST [DESTDIR]   after cmake --install
#   installed-files.sh remove RECORD                   removes them, then the list
# The manifest cmake writes names the files without DESTDIR; the record holds
# their real paths and gathers every install from the same build tree until
# the next uninstall. The engine's own data directory goes once it is empty;
# directories shared with other programs (games, man6, xboard's plugins) stay.
set -eu
action=${1:-}
record=${2:-}
case $action in
add)
    manifest=$3
    destdir=${4:-}
    case $destdir in
    '' | /*) ;;
    *) destdir=$(pwd)/$destdir ;;
    esac
    {
        [ ! -f "$record" ] || cat "$record"
        # The manifest's last line has no newline of its own.
        while IFS= read -r file || [ -n "$file" ]; do
            [ -z "$file" ] || printf '%s%s\n' "$destdir" "$file"
        done < "$manifest"
    } | sort -u > "$record.new"
    mv -- "$record.new" "$record"
    ;;
remove)
    if [ ! -f "$record" ]; then
        echo "nothing to uninstall: no $record (make install writes it)" >&2
        exit 1
    fi
    while IFS= read -r file; do
        [ -n "$file" ] || continue
        if [ -e "$file" ] || [ -L "$file" ]; then
            echo "removing $file"
            rm -f -- "$file"
        fi
        case $file in
        */share/games/tarnok/*) rmdir -- "${file%/*}" 2>/dev/null || true ;;
        esac
    done < "$record"
    rm -f -- "$record"
    ;;
*)
    echo "usage: $0 add RECORD MANIFEST [DESTDIR] | remove RECORD" >&2
    exit 2
    ;;
esac
