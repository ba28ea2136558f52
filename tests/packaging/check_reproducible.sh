#!/usr/bin/env bash
# Builds the last commit's release preset and packages twice, from two clones in different
# folders, at different times, under different umasks, time zones and locales, and checks that the
# program, the .deb and the .tar.gz are the same bytes; prints their SHA-256.
#
#   tests/packaging/check_reproducible.sh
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
    local tree=$1
    git clone --quiet --no-checkout "$repository" "$tree"
    git -C "$tree" checkout --quiet --detach "$commit"
    (
        cd "$tree"
        cmake --preset release >/dev/null
        cmake --build --preset release -j4 >/dev/null
        cpack --preset release >/dev/null
    )
}

first=$work/a/grimspire-inspect
second=$work/second-build/deeper/src
(umask 022 && TZ=UTC LC_ALL=C build "$first")
sleep 1
(umask 002 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 build "$second")

differ=0
for file in build/release/grimspire-inspect build/release/packages/grimspire-inspect_*.deb \
    build/release/packages/grimspire-inspect-*.tar.gz; do
    # The package names hold the version: the same in both trees.
    mapfile -t found < <(cd "$first" && compgen -G "$file")
    if ((${#found[@]} != 1)); then
        echo "expected one $file, found ${#found[@]}"
        exit 1
    fi
    name=${found[0]}
    sha256sum "$first/$name" "$second/$name" | sed "s|$work/||"
    if ! cmp "$first/$name" "$second/$name"; then
        differ=1
    fi
done
if ((differ)); then
    echo "the two builds of $commit differ"
    exit 1
fi
echo "the two builds of $commit are the same, byte for byte"
