#!/bin/bash
# completion_test.sh COMPLETION_FILE: completes command lines with the bash completion as bash
# would, in a folder of known files, and compares each list of candidates with the one expected;
# then types command lines with a Tab into an interactive bash, through a pseudo-terminal, and
# checks the arguments the completed line gives, so that readline's quoting is tested too.
set -u
completion=$(realpath "$1") || exit 1
# shellcheck source=/dev/null
source "$completion" || exit 1
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
touch demo.sav other.sav ./-dash.sav "my save.sav" "it's.sav" 'say "hi".sav' "./-my dash.sav"
mkdir saves "old saves"
touch "old saves/a b.sav"

failures=0

# The words given, one a line, after their count: an empty list and a list of one empty word
# differ.
listed() {
    printf '%s\n' "$#"
    for word; do printf '[%s]\n' "$word"; done
}

# expect WORD... :: CANDIDATE...: the last WORD is the one being completed (give "" for a new
# word), and the candidates are listed in the C locale's order.
expect() {
    COMP_WORDS=()
    while [[ $1 != "::" ]]; do
        COMP_WORDS+=("$1")
        shift
    done
    shift
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _grimspire_inspect
    local sorted=()
    if ((${#COMPREPLY[@]} > 0)); then
        mapfile -t sorted < <(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)
    fi
    local got wanted
    got=$(listed "${sorted[@]}")
    wanted=$(listed "$@")
    if [[ $got != "$wanted" ]]; then
        echo "completing '${COMP_WORDS[*]}': expected"
        echo "$wanted"
        echo "got"
        echo "$got"
        failures=$((failures + 1))
    fi
}

everything=(-dash.sav "-my dash.sav" demo.sav "it's.sav" "my save.sav" "old saves" other.sav saves
    'say "hi".sav')
expect grimspire-inspect - :: -- --csv --diff --files --help --json --jsonl --null --saves-from \
    --version --watch --width -h
expect grimspire-inspect --j :: --json --jsonl
expect grimspire-inspect --json -- :: -- --csv --diff --files --help --json --jsonl --null \
    --saves-from --version --watch --width
expect grimspire-inspect --jsonl --saves-from o :: "old saves" other.sav
expect grimspire-inspect --csv --saves-from other.sav --n :: --null
expect grimspire-inspect --csv --saves-from other.sav d :: demo.sav
expect grimspire-inspect --d :: --diff
expect grimspire-inspect --wa :: --watch
expect grimspire-inspect --watch --files 1,1 d :: demo.sav
expect grimspire-inspect --diff --files 2, :: 2,1 2,2 2,3 2,4 2,5 2,6 2,7 2,8
expect grimspire-inspect --diff --files 1,2 --j :: --json --jsonl
expect grimspire-inspect --diff --files 1,2 d :: demo.sav
expect grimspire-inspect --width "" :: 40 50 60 80
expect grimspire-inspect --width 5 :: 50
expect grimspire-inspect --width 50 d :: demo.sav
expect grimspire-inspect --diff --width 60 --j :: --json --jsonl
expect grimspire-inspect --diff demo.sav o :: "old saves" other.sav
expect grimspire-inspect --diff -- demo.sav - :: -dash.sav "-my dash.sav"
expect grimspire-inspect d :: demo.sav
expect grimspire-inspect "" :: "${everything[@]}"
expect grimspire-inspect --json s :: saves 'say "hi".sav'
expect grimspire-inspect -- - :: -dash.sav "-my dash.sav"
expect grimspire-inspect demo.sav - :: -dash.sav "-my dash.sav"
expect grimspire-inspect -- "" :: "${everything[@]}"
expect grimspire-inspect "my s" :: "my save.sav"
expect grimspire-inspect "it'" :: "it's.sav"
expect grimspire-inspect 'say "' :: 'say "hi".sav'
expect grimspire-inspect "old" :: "old saves"
expect grimspire-inspect "old saves/" :: "old saves/a b.sav"
expect grimspire-inspect "my save.sav" "" :: "${everything[@]}"
expect grimspire-inspect --help "" ::
expect grimspire-inspect -h "" ::
expect grimspire-inspect --json --version "" ::

# The interactive shell reads only this file: no history is kept and the user's readline
# settings are left out.
export GRIMSPIRE_COMPLETION=$completion GRIMSPIRE_BASHRC=$folder/.bashrc
cat >"$GRIMSPIRE_BASHRC" <<'EOF' || exit 1
unset HISTFILE
PS1=
source "$GRIMSPIRE_COMPLETION"
grimspire-inspect() { printf 'argument<%s>\n' "$@"; }
EOF

# typed LINE ARGUMENT...: LINE, Tabs and all, typed after "grimspire-inspect ", gives exactly the
# arguments listed.
typed() {
    local line=$1
    shift
    local got wanted
    # The command is the pseudo-terminal's shell's to expand, not this one's.
    # shellcheck disable=SC2016
    got=$(printf 'grimspire-inspect %s\nexit\n' "$line" |
        INPUTRC=/dev/null TERM=dumb timeout 10 script -qec \
            'bash --noprofile --rcfile "$GRIMSPIRE_BASHRC" -i' /dev/null |
        tr -d '\r' | sed -n 's/^argument<\(.*\)>$/\1/p')
    wanted=$(printf '%s\n' "$@")
    if [[ $got != "$wanted" ]]; then
        echo "typing 'grimspire-inspect ${line//$'\t'/<Tab>}': expected"
        echo "$wanted"
        echo "got"
        echo "$got"
        failures=$((failures + 1))
    fi
}

if ! command -v script >/dev/null; then
    echo "script (util-linux) is missing: the completion cannot be typed into a terminal"
    exit 1
fi
if [[ $(timeout 10 script -qec 'echo typed' /dev/null </dev/null | tr -d '\r') != typed ]]; then
    echo "script cannot open a pseudo-terminal here (is /dev/pts mounted?)"
    exit 1
fi
typed $'my\t' "my save.sav"
typed $'"my\t' "my save.sav"
typed $'my\\ s\t' "my save.sav"
typed $'it\t' "it's.sav"
typed $'say\t' 'say "hi".sav'
typed $'-- -m\t' -- "-my dash.sav"
typed $'--diff demo.sav -m\t' --diff demo.sav "-my dash.sav"
typed $'ol\t\t' "old saves/a b.sav"
typed $'\'old saves/\t' "old saves/a b.sav"
typed $'--json d\t' --json demo.sav
exit $((failures > 0))
