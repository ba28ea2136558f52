#!/bin/bash
# completion_test.sh COMPLETION_FILE: completes command lines with the bash completion as bash
# would, in a folder of known files, and compares each list of candidates with the one expected.
set -u
source "$1" || exit 1
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
touch demo.sav other.sav ./-dash.sav
mkdir saves

failures=0
# expect "WORDS..." "EXPECTED CANDIDATES": the last word is the one being completed.
expect() {
    read -r -a COMP_WORDS <<<"$1"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _grimspire_inspect
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
    if [[ $got != "$2" ]]; then
        echo "completing '$1': expected '$2', got '$got'"
        failures=$((failures + 1))
    fi
}

expect "grimspire-inspect -" "-- --diff --files --help --json --version -h"
expect "grimspire-inspect --j" "--json"
expect "grimspire-inspect --json --" "-- --diff --files --help --json --version"
expect "grimspire-inspect --d" "--diff"
expect "grimspire-inspect --diff --files 2," "2,1 2,2 2,3 2,4 2,5 2,6 2,7 2,8"
expect "grimspire-inspect --diff --files 1,2 --j" "--json"
expect "grimspire-inspect --diff --files 1,2 d" "demo.sav"
expect "grimspire-inspect --diff demo.sav o" "other.sav"
expect "grimspire-inspect --diff -- demo.sav -" "-dash.sav"
expect "grimspire-inspect d" "demo.sav"
expect "grimspire-inspect " "-dash.sav demo.sav other.sav saves"
expect "grimspire-inspect --json s" "saves"
expect "grimspire-inspect -- -" "-dash.sav"
expect "grimspire-inspect demo.sav -" "-dash.sav"
expect "grimspire-inspect --help " ""
expect "grimspire-inspect -h " ""
expect "grimspire-inspect --json --version " ""
exit $((failures > 0))
