#!/usr/bin/env bash
# Checks, with binutils, every defence the release program is built with, in the installed program
# itself where it shows there and otherwise in the compile commands of its build:
#
#   check_program.sh PROGRAM BUILD_DIR [NINJA]
#
# PROGRAM must keep its symbols (`cmake --install` without --strip), which name the project's
# own functions among the C library's.
set -euo pipefail
program=$1
build=$2
ninja=${3:-ninja}
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

headers=$(readelf -hW "$program")
segments=$(readelf -lW "$program")
dynamic=$(readelf -dW "$program")

# A static PIE: position-independent, loaded without an interpreter, asking for no library.
grep -Eq '^ *Type: +DYN ' <<<"$headers" || fail "not position-independent: $(grep Type: <<<"$headers")"
grep -Eq '\(FLAGS_1\).* PIE' <<<"$dynamic" || fail "no PIE flag in the dynamic section"
if grep -q 'INTERP' <<<"$segments"; then fail "it asks for a dynamic loader"; fi
if grep -q '(NEEDED)' <<<"$dynamic"; then fail "it needs libraries: $(grep '(NEEDED)' <<<"$dynamic")"; fi

# Full RELRO: the relocated tables are made read-only, all of them at start.
grep -q 'GNU_RELRO' <<<"$segments" || fail "no GNU_RELRO segment"
grep -Eq '\(FLAGS\).*BIND_NOW' <<<"$dynamic" || fail "no BIND_NOW flag"
grep -Eq '\(FLAGS_1\).* NOW' <<<"$dynamic" || fail "no NOW flag"

# The stack cannot be executed.
stack=$(grep 'GNU_STACK' <<<"$segments" || true)
[[ -n $stack ]] || fail "no GNU_STACK segment: the kernel would make the stack executable"
if grep -Eq 'RWE|  E ' <<<"$stack"; then fail "executable stack: $stack"; fi

disassembly=$(objdump -d --no-show-raw-insn --demangle "$program")

# Stack canaries: the project's functions that keep arrays on the stack check them on return.
guarded=$(awk '/^[0-9a-f]+ <.*>:$/ { name = $0 }
               /call.*<__stack_chk_fail>/ && name ~ /<grimspire::/ { print name }' \
    <<<"$disassembly" | sort -u | wc -l)
if ((guarded == 0)); then fail "no function of the project checks a stack canary"; fi

# Landing pads: every function of the project that other code can call through a pointer or from
# another file begins with endbr64.
mapfile -t entries < <(nm --defined-only --extern-only --demangle "$program" |
    awk '$2 ~ /^[TW]$/ && ($3 ~ /^grimspire::/ || $3 == "main") { print $1 }')
((${#entries[@]} > 0)) || fail "no function of the project found: were its symbols stripped?"
unpadded=$(awk -v list="${entries[*]}" '
    BEGIN { n = split(list, a, " "); for (i = 1; i <= n; i++) want[a[i]] = 1 }
    /^[0-9a-f]+ <.*>:$/ { start = $1; name = $0; getline
                          if (start in want && $2 != "endbr64") print name }' <<<"$disassembly")
[[ -z $unpadded ]] || fail "functions without endbr64:"$'\n'"$unpadded"

# What shows only in the compiles: the stack-clash probes go only where a frame passes a page,
# and the program has no such frame; fortified calls go only where the compiler can size the
# buffer of a C library call, and the program's buffers come in spans it cannot see through. So
# every compile of the program's code must take the options, the last fortify level being 3.
compiles=$(python3 "$(dirname "$0")/program_compiles.py" "$build" "$ninja")
[[ -n $compiles ]] || fail "no compile of the program in $build"
while IFS=$'\t' read -r source compile; do
    compile="$compile "
    for option in -fstack-protector-strong -fstack-clash-protection -fcf-protection; do
        grep -q -- " $option " <<<"$compile" || fail "$source is compiled without $option"
    done
    grep -Eq -- ' -fPI[CE] ' <<<"$compile" || fail "$source is compiled position-dependent"
    level=$(grep -Eo -- '-[DU]_FORTIFY_SOURCE(=[0-9])?' <<<"$compile" | tail -n 1)
    [[ $level == -D_FORTIFY_SOURCE=3 ]] || fail "$source is compiled with fortify '${level:-none}'"
done <<<"$compiles"

if ((failures > 0)); then
    exit 1
fi
echo "$program: static PIE, full RELRO, no executable stack; $guarded functions of the project" \
    "check a canary, ${#entries[@]} begin with endbr64; $(wc -l <<<"$compiles") compiles" \
    "take the canary, stack-clash, CET, PIC and fortify level 3 options"
