#!/usr/bin/env bash
# A packager's CXXFLAGS and LDFLAGS (dpkg-buildflags') reach every compile and the link of the
# release program beside the project's own options, and the fortify level stays the project's 3:
#
#   check_packager_flags.sh SOURCE_DIR WORK_DIR [NINJA]
set -euo pipefail
source_dir=$1
build=$2/build
ninja=${3:-ninja}
rm -rf "$build"
# Debian's level, then marks that nothing else adds.
CXXFLAGS="-D_FORTIFY_SOURCE=2 -DGRIMSPIRE_PACKAGER_MARK" \
    LDFLAGS="-Wl,--defsym=grimspire_packager_mark=0" \
    cmake -S "$source_dir" --preset release -B "$build" >/dev/null
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

compiles=$(python3 "$(dirname "$0")/program_compiles.py" "$build" "$ninja")
[[ -n $compiles ]] || fail "no compile of the program"
while IFS=$'\t' read -r source compile; do
    compile="$compile "
    grep -q -- ' -DGRIMSPIRE_PACKAGER_MARK ' <<<"$compile" || fail "CXXFLAGS miss $source"
    grep -q -- ' -fstack-protector-strong ' <<<"$compile" || fail "the project's options miss $source"
    level=$(grep -Eo -- '-[DU]_FORTIFY_SOURCE(=[0-9])?' <<<"$compile" | tail -n 1)
    [[ $level == -D_FORTIFY_SOURCE=3 ]] || fail "$source ends at fortify '$level'"
done <<<"$compiles"

link=$(awk '/^build grimspire-inspect:/ { found = 1 } found && /LINK_FLAGS/ { print; exit }' \
    "$build/build.ninja")
grep -q -- '-Wl,--defsym=grimspire_packager_mark=0' <<<"$link" || fail "LDFLAGS miss the link: $link"
grep -q -- '-static-pie' <<<"$link" || fail "the project's link options miss the link: $link"

rm -rf "$build"
((failures == 0))
echo "CXXFLAGS reach $(wc -l <<<"$compiles") compiles and LDFLAGS the link, beside the project's options"
