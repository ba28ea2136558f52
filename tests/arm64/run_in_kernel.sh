#!/usr/bin/env bash
# The 64-bit ARM program, its sandbox and its tests in a real aarch64 kernel: Debian's arm64 kernel
# booted under qemu-system-aarch64 (emulated, no KVM), whose initramfs holds the static program
# and demo save of a cross build, its test program with the C and C++ libraries it loads, a 32-bit
# ARM probe of the filter and, as its first process, tests/arm64/kernel_init.cpp. Under qemu-user
# the program's calls would go to this machine's kernel, and its filter would never be tried.
#
#   tests/arm64/run_in_kernel.sh [BUILD_DIR]    (default build/arm64-kernel)
#
# Needs Debian's g++-aarch64-linux-gnu, g++-arm-linux-gnueabihf, qemu-user, qemu-system-arm and
# cpio. The kernel, the one Debian's linux-image-arm64 names, and Debian's strace for arm64 (which
# the tests that watch the program's calls need) are downloaded into BUILD_DIR/downloads once,
# after adding arm64 to dpkg's architectures, which takes root. Fails, saying why, unless every
# step passed.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mkdir -p "${1:-$source/build/arm64-kernel}" && cd "${1:-$source/build/arm64-kernel}" && pwd)
fail() {
  echo "run_in_kernel.sh: $*" >&2
  exit 1
}
for tool in aarch64-linux-gnu-g++ arm-linux-gnueabihf-g++ qemu-aarch64 qemu-system-aarch64 cpio; do
  command -v "$tool" >/dev/null || fail "$tool is missing (see the top of this script)"
done

echo "-- The cross build: the release program (a static PIE) and its tests"
cmake --preset release -S "$source" -B "$build" \
  --toolchain "$source/cmake/toolchains/aarch64-linux-gnu.cmake" -DGRIMSPIRE_BUILD_TESTS=ON \
  -DSTRACE_PROGRAM=/usr/bin/strace >/dev/null
cmake --build "$build" --target grimspire-inspect demo_save grimspire_tests
warnings=(-std=c++20 -O2 -static -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Wformat=2 -Werror)
aarch64-linux-gnu-g++ "${warnings[@]}" -o "$build/kernel_init" "$source/tests/arm64/kernel_init.cpp"
arm-linux-gnueabihf-g++ "${warnings[@]}" -o "$build/aarch32_probe" \
  "$source/tests/sandbox/aarch32_probe.cpp"

downloads="$build/downloads"
if [ ! -e "$downloads/done" ]; then
  echo "-- Fetching Debian's arm64 kernel and strace"
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    dpkg --add-architecture arm64
    apt-get update
  fi
  kernel_package=$(apt-cache depends linux-image-arm64:arm64 |
    sed -n 's/^ *Depends: \(linux-image-[0-9][^:]*-arm64\).*/\1/p' | head -n 1)
  [ -n "$kernel_package" ] || fail "linux-image-arm64:arm64 names no kernel package"
  rm -rf "$downloads" && mkdir -p "$downloads"
  (cd "$downloads" && apt-get download "$kernel_package:arm64" strace:arm64)
  for package in "$downloads"/*.deb; do
    dpkg-deb -x "$package" "$downloads/unpacked"
    rm "$package"
  done
  touch "$downloads/done"
fi
kernel=$(find "$downloads/unpacked/boot" -name 'vmlinuz-*' | head -n 1)
[ -n "$kernel" ] || fail "the kernel package holds no boot/vmlinuz"
echo "-- Kernel: $kernel"

# The test program finds the program, the man page and the golden copies where the build left
# them, so the initramfs has them at those paths too.
root="$build/initramfs"
rm -rf "$root" && mkdir -p "$root/grimspire"
cp "$build/kernel_init" "$root/init"
mkdir -p "$root/lib" "$root/usr/bin"
cp "$downloads/unpacked/usr/bin/strace" "$root/usr/bin/"
sysroot=/usr/aarch64-linux-gnu/lib
for library in ld-linux-aarch64.so.1 $(readelf -d "$build/tests/grimspire_tests" \
  "$root/usr/bin/strace" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | sort -u); do
  cp -L "$sysroot/$library" "$root/lib/"
done
cp "$build/grimspire-inspect" "$build/demo.sav" "$build/tests/grimspire_tests" \
  "$build/aarch32_probe" "$source/tests/screens/golden/every_page_of_file_1.input" \
  "$source/tests/screens/golden/every_page_of_file_1.expected" \
  "$source/tests/json/golden/demo_save.json" "$root/grimspire/"
mkdir -p "$root$build/doc" "$root$source/tests"
cp "$build/grimspire-inspect" "$root$build/"
cp "$build/doc/grimspire-inspect.1" "$root$build/doc/"
cp "$source/README.md" "$root$source/"
cp -r "$source/completion" "$root$source/"
# All of tests/, so that a test that reads a golden copy of its own finds it.
cp -r "$source/tests/." "$root$source/tests/"
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$build/initramfs.gz"

echo "-- Booting it: qemu-system-aarch64, cortex-a57, 2 processors, 1 GiB"
log="$build/console.log"
start=$SECONDS
status=0
timeout 540 qemu-system-aarch64 -M virt -cpu cortex-a57 -smp 2 -m 1G -nic none -nographic \
  -no-reboot -kernel "$kernel" -initrd "$build/initramfs.gz" \
  -append "console=ttyAMA0 panic=-1 quiet" </dev/null 2>&1 | tee "$log" || status=$?
echo "-- The machine ran for $((SECONDS - start)) s"
((status == 0)) || fail "qemu-system-aarch64 ended with status $status (124: it ran out of time)"

grep -q '^\[ kernel   \] ALL PASSED' "$log" || fail "a step failed in the kernel; $log has it all"
# Every test must have run there, none skipped for want of something.
if grep -E '^\[  SKIPPED \] [^ ]+ \(' "$log"; then
  fail "tests were skipped in the kernel"
fi
for required in SandboxTest.OfEveryCallNumberOnlyThoseListedGetThrough \
  SandboxTest.OfEveryAArch32CallNumberNoneGetsThrough \
  SandboxTest.OpeningFurtherSavesLetsThroughWhatEachNeedsAndNothingElse \
  LandlockTest.RefusesEveryRightOfTheKernelsAbiButReadingWhatTheRunMayRead \
  ConfinementTest.UnderTheFilterARunShowsExactlyWhatItShowsWithout; do
  grep -q "^\[       OK \] $required " "$log" || fail "$required did not pass in the kernel"
done
# The Landlock test checks the rights of the ABI it finds: that kernel must offer one.
grep -E '^\[ landlock \] this kernel offers Landlock ABI [1-9]' "$log" ||
  fail "the kernel offers no Landlock, so its rights were not checked there"
echo "-- Passed in the aarch64 kernel: $(grep -c '^\[       OK \]' "$log") tests, none skipped"
