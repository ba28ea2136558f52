// Turns the allow-list into the classic BPF program that seccomp runs on system calls.
#pragma once

#include <linux/filter.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "allowed_calls.hpp"

namespace grimspire::sandbox {

// The values of this run that the list names: Value::SaveFile and Value::ThisProcess.
struct RunValues {
    std::uint32_t save_descriptor;
    std::uint32_t process_id;
};

// Room for a list of about twenty calls; the program is kept in place, as nothing is allocated
// for it.
inline constexpr std::size_t MAX_FILTER_LENGTH = 128;

struct Filter {
    std::array<sock_filter, MAX_FILTER_LENGTH> code{};
    std::size_t length = 0;  // 0: no program could be made

    std::span<const sock_filter> instructions() const { return {code.data(), length}; }
};

// A program that allows exactly `calls` (in ascending order of number, each number once) made
// with `architecture`'s calling convention (an AUDIT_ARCH_ value), and kills the process on any
// other call. The numbers are searched as a tree of ranges weighted by how many call numbers each
// holds, so that the wide gaps between the allowed calls are left in a comparison or two: the
// kernel runs the program for every call number as it installs it. Empty when `calls` is empty
// or out of order, or the program does not fit.
Filter build_filter(std::span<const AllowedCall> calls, std::uint32_t architecture,
                    const RunValues& values);

}  // namespace grimspire::sandbox
