// Describes the allow-list's shape: each system call the program may still make once it is
// confined, and what its arguments must be. The list itself is in allowed_calls.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace grimspire::sandbox {

// Names a value an argument is compared with; the save files' descriptors, the list's, the flags
// a further save is opened with and the process id are known only when the filter is installed.
enum class Value : std::uint8_t {
    StandardInput,
    StandardOutput,
    StandardError,
    SaveFile,
    SecondSaveFile,  // names the other of the two a comparison reads, or the only save file
    ThisProcess,
    PathList,           // names the list of paths a run reads, or standard input where it has none
    SaveOpenFlags,      // names the exact flags of open(2) each further save is opened with
    FutexWakePrivate,   // names futex's operation that only wakes threads of this process
    WindowSizeRequest,  // names ioctl's request for a terminal's size, TIOCGWINSZ
    SetFileFlags,       // names fcntl's command F_SETFL
    MonotonicClock,     // names the clock CLOCK_MONOTONIC
    RealtimeClock,      // names the clock CLOCK_REALTIME
};

struct Condition {
    enum class Kind : std::uint8_t {
        Any,              // holds whatever the arguments are
        ArgumentIsOneOf,  // holds when argument `argument` is one of `values`
        ArgumentLacks,    // holds when argument `argument` has none of `bits`
        ArgumentMasked,   // holds when argument `argument`, masked by `bits`, is `masked_value`
        ArgumentAbove,    // holds when argument `argument`, read as unsigned, is above `bits`
    };
    Kind kind = Kind::Any;
    // Arguments are compared in their low 32 bits, all the kernel reads of a descriptor, a process
    // id or the protection bits and flags of a mapping.
    unsigned argument = 0;
    std::array<Value, 2> values{};
    std::size_t value_count = 0;
    std::uint32_t bits = 0;
    std::uint32_t masked_value = 0;

    friend constexpr bool operator==(const Condition&, const Condition&) = default;
};

// Says what a call's arguments must be: every one of these conditions, those left Any being none.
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

// Gives the last descriptor that a run may not treat as its own: those above it were opened by
// the run itself, its inherited ones being closed before it is confined. Read as unsigned, the
// AT_FDCWD of the calls that take a folder's descriptor lies above it too.
inline constexpr std::uint32_t STANDARD_ERROR = 2;
constexpr Condition argument_is_own_descriptor(unsigned argument) {
    return {Condition::Kind::ArgumentAbove, argument, {}, 0, STANDARD_ERROR, 0};
}

// The runs a filter is built for: each allowed call names those that make it.
enum class Run : std::uint8_t {
    SavesOpened = 1 << 0,  // the menus, the dump and a comparison of two: their saves are open
    FurtherSaves =
        1 << 1,      // a list of saves or a chain of comparisons, which opens them one by one
    Watch = 1 << 2,  // --watch, which opens each new version of its save beneath its folder
};
inline constexpr std::uint8_t EVERY_RUN = static_cast<std::uint8_t>(Run::SavesOpened) |
                                          static_cast<std::uint8_t>(Run::FurtherSaves) |
                                          static_cast<std::uint8_t>(Run::Watch);
constexpr std::uint8_t only(Run run) {
    return static_cast<std::uint8_t>(run);
}

struct AllowedCall {
    std::uint32_t number = 0;       // is the system call's number on this machine
    std::uint8_t runs = EVERY_RUN;  // the runs that make it, as bits of Run
    const char* name = "";          // is spelt as strace shows it
    Conditions conditions;
    const char* reason = "";  // says what of the program needs it, and why no more is allowed

    constexpr AllowedCall() = default;
    // Lists a call, made by every run unless `only_in` says which.
    constexpr AllowedCall(std::uint32_t call_number, const char* call_name,
                          Conditions call_conditions, const char* why,
                          std::uint8_t only_in = EVERY_RUN)
        : number(call_number),
          runs(only_in),
          name(call_name),
          conditions(call_conditions),
          reason(why) {}
};

}  // namespace grimspire::sandbox
