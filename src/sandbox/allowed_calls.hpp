// The allow-list's shape: each system call the program may still make once it is confined, and
// what its arguments must be. The list itself is in allowed_calls.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace grimspire::sandbox {

// A value an argument is compared with; the save files' descriptors and the process id are known
// only when the filter is built.
enum class Value : std::uint8_t {
    StandardInput,
    StandardOutput,
    StandardError,
    SaveFile,
    SecondSaveFile,  // the other of the two that a comparison reads; the save file when only one
    ThisProcess,
    FutexWakePrivate,  // futex's operation that only wakes threads of this process
};

struct Condition {
    enum class Kind : std::uint8_t {
        Any,              // whatever the arguments
        ArgumentIsOneOf,  // argument `argument` is one of `values`
        ArgumentLacks,    // argument `argument` has none of `bits`
        ArgumentMasked,   // argument `argument`, of its bits only `bits` taken, is `masked_value`
    };
    Kind kind = Kind::Any;
    // Compared in their low 32 bits, all the kernel reads of a descriptor, a process id or the
    // protection bits and flags of a mapping.
    unsigned argument = 0;
    std::array<Value, 2> values{};
    std::size_t value_count = 0;
    std::uint32_t bits = 0;
    std::uint32_t masked_value = 0;

    friend constexpr bool operator==(const Condition&, const Condition&) = default;
};

// What a call's arguments must be: every one of these conditions, those left Any being none.
// Each condition lengthens the filter, which the kernel then takes longer to install, so a call
// has no more of them than its reason needs.
inline constexpr std::size_t MAX_CONDITIONS = 2;
struct Conditions {
    std::array<Condition, MAX_CONDITIONS> all{};

    constexpr Conditions() = default;
    // Not explicit: in the list a single condition reads as itself.
    constexpr Conditions(Condition only) : all{only} {}
    constexpr Conditions(Condition first, Condition second) : all{first, second} {}

    friend constexpr bool operator==(const Conditions&, const Conditions&) = default;
};

constexpr Conditions any_arguments() {
    return {};
}
constexpr Condition argument_is(unsigned argument, Value value) {
    return {Condition::Kind::ArgumentIsOneOf, argument, {value, value}, 1, 0, 0};
}
constexpr Condition argument_is_one_of(unsigned argument, Value first, Value second) {
    return {Condition::Kind::ArgumentIsOneOf, argument, {first, second}, 2, 0, 0};
}
constexpr Condition argument_lacks(unsigned argument, std::uint32_t bits) {
    return {Condition::Kind::ArgumentLacks, argument, {}, 0, bits, 0};
}
constexpr Condition argument_masked_is(unsigned argument, std::uint32_t mask,
                                       std::uint32_t masked_value) {
    return {Condition::Kind::ArgumentMasked, argument, {}, 0, mask, masked_value};
}

struct AllowedCall {
    std::uint32_t number;  // the system call's number on this machine
    const char* name;      // as strace shows it
    Conditions conditions;
    const char* reason;  // what of the program needs it, and why no more is allowed
};

}  // namespace grimspire::sandbox
