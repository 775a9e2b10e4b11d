#!/usr/bin/env bash
# The engine's layers, lowest first; each builds only on the layers below it:
#   board  <-  eval, book  <-  search  <-  engine  <-  driver
# eval and book stand side by side and use neither each other.
#
#   check_layers.sh SOURCE_DIR [OBJECT_FILE...]
#
# Fails on an #include that runs from a folder of src/ to a higher or a side
# layer. With the engine library's object files (each in a folder named after
# its source's layer, as the build lays them out) it also fails on an object that uses a symbol defined in a higher or
# side layer (a call or a variable reached without the header), and on a
# circle of files below the driver that use each other: a recursion stays
# inside one file. The driver's files meet in circles by design: the modes'
# command tables name the handlers, and the handlers print in their mode's form.
set -euo pipefail
export LC_ALL=C  # one collation for sort and join

source_dir=$1
shift

rank() {
    case $1 in
    board) echo 0 ;;
    eval | book) echo 1 ;;
    search) echo 2 ;;
    engine) echo 3 ;;
    driver) echo 4 ;;
    *) echo -1 ;;
    esac
}

# May a file of layer $1 use layer $2?
allowed() {
    [ "$1" = "$2" ] && return 0
    local user used
    user=$(rank "$1")
    used=$(rank "$2")
    [ "$used" -ge 0 ] && [ "$used" -lt "$user" ]
}

faults=0
fault() {
    echo "$*"
    faults=$((faults + 1))
}

# Every #include "folder/file" of every source file, folder by folder (a
# layer's subfolders, such as eval/network, belong to it).
for dir in "$source_dir"/src/*/; do
    layer=$(basename "$dir")
    [ "$(rank "$layer")" -ge 0 ] || fault "src/$layer: a folder outside the layers"
    while IFS= read -r file; do
        while IFS= read -r included; do
            used=${included%%/*}
            allowed "$layer" "$used" || fault "src/$layer/${file#"$dir"}: includes $included (layer $used)"
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done < <(find "$dir" -name '*.h' -o -name '*.cpp' | sort)
done

# An object's name: its path below src/ in the build tree, the layer's folder first.
name() { echo "${1##*/src/}"; }

if [ $# -gt 0 ]; then
    # Strong definitions only: inline functions and templates are weak and
    # live in every object that uses them.
    definitions=$(mktemp)
    edges=$(mktemp)
    trap 'rm -f "$definitions" "$edges"' EXIT
    for object in "$@"; do
        nm -P --defined-only "$object" | awk -v o="$(name "$object")" '$2 ~ /^[TDBR]$/ { print $1, o }'
    done | sort -u >"$definitions"
    for object in "$@"; do
        nm -P -u "$object" | awk '{ print $1 }' | sort -u |
            join -o 2.2 - "$definitions" | sort -u | awk -v o="$(name "$object")" '$1 != o { print o, $1 }'
    done >"$edges"
    while read -r user used; do
        allowed "${user%%/*}" "${used%%/*}" || fault "$user uses $used (a higher or side layer)"
    done <"$edges"
    # tsort names the files of any circle on its standard error.
    if ! loop=$({ grep -v '^driver/' "$edges" || true; } | tsort 2>&1 >/dev/null) || [ -n "$loop" ]; then
        fault "files that use each other in a circle:" $(echo "$loop" | sed -n 's/^tsort: \([^ ]*\.o\)$/\1/p' | sort -u)
    fi
    echo "$# objects, $(wc -l <"$edges") uses between them"
fi

if [ "$faults" -ne 0 ]; then
    echo "$faults faults against the layers"
    exit 1
fi
echo "layers in order"
