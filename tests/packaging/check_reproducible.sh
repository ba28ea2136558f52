#!/usr/bin/env bash
# Builds the last commit's downloads (`cmake --workflow --preset dist`) twice, from two clones in
# different folders, at different times, under different umasks, time zones and locales, and
# checks that every download, SHA256SUMS and each machine's program are the same bytes; prints
# their SHA-256. The release packages are among the downloads.
#
#   tests/packaging/check_reproducible.sh [DIST_DIR]
#
# Given the build/dist folder of a checkout of the last commit, already built, it builds once
# more, in a clone, and compares with that folder.
set -euo pipefail
repository=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
commit=$(git -C "$repository" rev-parse HEAD)
if [[ -n $(git -C "$repository" status --porcelain --untracked-files=no) ]]; then
    echo "note: this builds commit $commit; the changes not committed are not in it"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The time comes from the commit alone, and never from the builder's clock.
unset SOURCE_DATE_EPOCH

build() {
    local tree=$1 started=$SECONDS
    git clone --quiet --no-checkout "$repository" "$tree"
    git -C "$tree" checkout --quiet --detach "$commit"
    (cd "$tree" && cmake --workflow --preset dist >"$tree.log" 2>&1) ||
        { tail -n 40 "$tree.log"; exit 1; }
    echo "built in $tree in $((SECONDS - started)) s"
}

if (($# > 0)); then
    first=$(cd "$1" && pwd)
else
    (umask 022 && TZ=UTC LC_ALL=C build "$work/a/grimspire-inspect")
    first=$work/a/grimspire-inspect/build/dist
    sleep 1
fi
(umask 002 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 build "$work/second-build/deeper/src")
second=$work/second-build/deeper/src/build/dist

[ -s "$first/SHA256SUMS" ] || { echo "$first holds no SHA256SUMS"; exit 1; }
mapfile -t downloads < <(sed 's/^[0-9a-f]*  //' "$first/SHA256SUMS")
differ=0
for name in SHA256SUMS "${downloads[@]}" host/grimspire-inspect arm64/grimspire-inspect \
    windows/grimspire-inspect.exe; do
    sha256sum "$first/$name" "$second/$name" | sed "s|$work/||"
    if ! cmp "$first/$name" "$second/$name"; then
        differ=1
    fi
done
# And each set is what its SHA256SUMS says.
for dist in "$first" "$second"; do
    (cd "$dist" && sha256sum --check --quiet SHA256SUMS)
done
if ((differ)); then
    echo "the two builds of $commit differ"
    exit 1
fi
echo "the two builds of $commit are the same, byte for byte: ${#downloads[@]} downloads," \
    "SHA256SUMS and the three programs"
