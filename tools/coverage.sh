#!/usr/bin/env bash
# Line and branch coverage of src/ with clang's source-based coverage (the `coverage` preset).
#
#   tools/coverage.sh [--corpus] [--uncovered]
#
# By default it builds the preset, runs the whole test suite and reports what the tests ran: every
# process writes its own profile, the real program started by the end-to-end tests included.
# --corpus reports instead what one replay of the fuzz regression inputs (fuzz/regressions/, each
# target's folder by its replay driver) runs; without those targets in the tree it falls back to
# the tests.
# --uncovered also lists each line of src/ that never ran and each branch side never taken.
# CMAKE_BUILD_PARALLEL_LEVEL limits the build's jobs, as for any CMake build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build/coverage"

mode=tests
list_uncovered=false
for argument in "$@"; do
  case "$argument" in
    --corpus) mode=corpus ;;
    --uncovered) list_uncovered=true ;;
    *) echo "usage: $0 [--corpus] [--uncovered]" >&2; exit 2 ;;
  esac
done

cmake --preset coverage >/dev/null
cmake --build --preset coverage

# Each fuzz target's replay driver, and the folder of the inputs it replays.
replays=(session_replay:sessions descriptor_replay:descriptors)
if [ "$mode" = corpus ] && ! ninja -C "$build" -t targets all | grep -q '^session_replay:'; then
  echo "No session_replay target in this tree: coverage by the tests instead."
  mode=tests
fi

profiles="$build/profiles/$mode"
rm -rf "$profiles"
mkdir -p "$profiles"
objects=()
if [ "$mode" = tests ]; then
  # The test preset points LLVM_PROFILE_FILE into $profiles, one file per process.
  ctest --preset coverage >"$build/coverage-tests.log" 2>&1 || {
    cat "$build/coverage-tests.log"
    echo "The tests failed; no coverage figures." >&2
    exit 1
  }
  # Every program a test runs, and the inspector that the end-to-end tests start themselves.
  objects=("$build/grimspire-inspect")
  while read -r program; do
    objects+=(-object "$program")
  done < <(ctest --preset coverage --show-only=json-v1 |
    awk '/"command" :/ { getline; getline; gsub(/^ *"|",?$/, ""); print }' | sort -u |
    grep "^$build/")
else
  for entry in "${replays[@]}"; do
    target=${entry%%:*}
    cmake --build --preset coverage --target "$target"
    replay=$(find "$build" -name "$target" -type f -perm -u+x | head -n 1)
    LLVM_PROFILE_FILE="$profiles/%p.profraw" "$replay" "$root/fuzz/regressions/${entry#*:}"
    objects+=(-object "$replay")
  done
fi

llvm-profdata-14 merge -sparse -o "$profiles/merged.profdata" "$profiles"/*.profraw
# llvm-cov may warn of "1 functions have mismatched data": an inline function of a header that the
# inspector itself never calls (its record there is empty). The figures are not affected.
# Only the program's own sources count: not the tests, the fuzzer, the tools or system headers.
escaped_root=$(printf '%s' "$root" | sed 's/[][\.*^$(){}+?|/]/\\&/g')
report=(-instr-profile "$profiles/merged.profdata"
  "-ignore-filename-regex=^$escaped_root/(tests|fuzz|tools)/|^/usr/" "${objects[@]}")

echo "Coverage of src/ by $([ "$mode" = tests ] && echo 'the test suite' || echo 'one replay of fuzz/regressions/'):"
llvm-cov-14 report -show-branch-summary -show-region-summary=false "${report[@]}" |
  sed "s|$root/||"

if $list_uncovered; then
  echo
  echo "Lines that never ran, and branch sides never taken (file:line):"
  llvm-cov-14 show -show-line-counts -show-branches=count -show-instantiations=false \
    -show-expansions=false -use-color=false "${report[@]}" |
    awk -v root="$root/" '
      /^\/.*:$/ { file = substr($0, 1, length($0) - 1); sub(root, "", file); next }
      /^ *[0-9]+\| *0\|/ {
        split($0, cells, "|"); line = cells[1] + 0
        text = substr($0, index($0, cells[3]))
        printf "%s:%d: never ran: %s\n", file, line, text; next
      }
      /Branch \([0-9]+:[0-9]+\): \[True: 0,|, False: 0\]/ {
        match($0, /\([0-9]+:[0-9]+\)/); where = substr($0, RSTART + 1, RLENGTH - 2)
        split(where, at, ":")
        side = ($0 ~ /True: 0,/) ? "true" : "false"
        if ($0 ~ /True: 0,/ && $0 ~ /False: 0\]/) side = "either"
        printf "%s:%d: branch at column %d never %s\n", file, at[1], at[2], \
          (side == "either" ? "reached" : "taken " side)
      }'
fi
