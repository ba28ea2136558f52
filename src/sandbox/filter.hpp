// Turns the allow-list into the classic BPF program that seccomp runs on system calls, while
// compiling: the program only copies it and writes in the values known at run time.
#pragma once

#include <linux/filter.h>
#include <linux/futex.h>
#include <linux/seccomp.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "allowed_calls.hpp"

namespace grimspire::sandbox {

// Room for a list of about twenty calls.
inline constexpr std::size_t MAX_FILTER_LENGTH = 64;
inline constexpr std::size_t MAX_PATCHES = 8;

// An instruction whose constant is one of this run's save file descriptors or its process id.
struct Patch {
    std::uint8_t at;
    Value value;
};

struct Filter {
    std::array<sock_filter, MAX_FILTER_LENGTH> code{};
    std::size_t length = 0;  // 0: the list makes no program
    std::array<Patch, MAX_PATCHES> patches{};
    std::size_t patch_count = 0;
};

// The allow-list made into a filter while compiling. Defined beside the list, in
// allowed_calls.cpp, on a machine whose calls it knows.
std::span<const sock_filter> allow_list_code();
std::span<const Patch> allow_list_patches();

namespace filter_building {

inline constexpr std::uint32_t NUMBER_OFFSET = offsetof(seccomp_data, nr);
inline constexpr std::uint32_t ARCHITECTURE_OFFSET = offsetof(seccomp_data, arch);
inline constexpr std::uint32_t INSTRUCTION_POINTER_OFFSET =
    offsetof(seccomp_data, instruction_pointer);

// The low half of a 64-bit argument: its first four bytes on a little-endian machine, its last
// four on a big-endian one.
constexpr std::uint32_t argument_offset(unsigned argument) {
    constexpr std::size_t low_half = std::endian::native == std::endian::little ? 0 : 4;
    return static_cast<std::uint32_t>(offsetof(seccomp_data, args) +
                                      argument * sizeof(std::uint64_t) + low_half);
}

// Where a jump goes: an instruction, or one of the two returns at the program's end.
struct Target {
    enum Kind : std::uint8_t { Instruction, Allow, Kill } kind;
    std::size_t at = 0;
};

// Lays out instructions whose forward jumps are filled in once the program is complete.
class Assembler {
  public:
    constexpr std::size_t here() const { return filter_.length; }
    constexpr bool failed() const { return failed_; }

    constexpr void load(std::uint32_t offset) { add(BPF_LD | BPF_W | BPF_ABS, offset); }
    constexpr void give(std::uint32_t action) { add(BPF_RET | BPF_K, action); }
    constexpr void keep_only(std::uint32_t mask) { add(BPF_ALU | BPF_AND | BPF_K, mask); }
    // A comparison with `k`; both ways go on with the next instruction until told otherwise.
    constexpr std::size_t compare(std::uint16_t operation, std::uint32_t k) {
        add(static_cast<std::uint16_t>(BPF_JMP | operation | BPF_K), k);
        return here() - 1;
    }
    // A comparison with this run's `value`, written in when the filter is installed.
    constexpr std::size_t compare_with_run_value(Value value) {
        const std::size_t at = compare(BPF_JEQ, 0);
        if (filter_.patch_count == filter_.patches.size()) {
            failed_ = true;
        } else {
            filter_.patches[filter_.patch_count++] = {static_cast<std::uint8_t>(at), value};
        }
        return at;
    }
    constexpr void when_true(std::size_t at, Target target) { jump(at, true, target); }
    constexpr void when_false(std::size_t at, Target target) { jump(at, false, target); }

    // Appends the two returns, the killing one first, where a program that found nothing ends,
    // and points the jumps at them; empty when anything did not fit.
    constexpr Filter finish() {
        const std::size_t kill = here();
        give(SECCOMP_RET_KILL_PROCESS);
        const std::size_t allow = here();
        give(SECCOMP_RET_ALLOW);
        for (std::size_t i = 0; i < jump_count_ && !failed_; ++i) {
            const Jump& j = jumps_[i];
            const std::size_t target = j.target.kind == Target::Allow  ? allow
                                       : j.target.kind == Target::Kill ? kill
                                                                       : j.target.at;
            const std::size_t distance = target - j.at - 1;
            if (target <= j.at || distance > std::numeric_limits<std::uint8_t>::max()) {
                failed_ = true;
                break;
            }
            auto& field = j.when_true ? filter_.code[j.at].jt : filter_.code[j.at].jf;
            field = static_cast<std::uint8_t>(distance);
        }
        return failed_ ? Filter{} : filter_;
    }

  private:
    struct Jump {
        std::size_t at = 0;
        bool when_true = false;
        Target target{};
    };

    constexpr void add(std::uint16_t code, std::uint32_t k) {
        if (filter_.length == filter_.code.size()) {
            failed_ = true;
            return;
        }
        filter_.code[filter_.length++] = {code, 0, 0, k};
    }
    constexpr void jump(std::size_t at, bool when_true, Target target) {
        if (target.kind == Target::Instruction && target.at == at + 1) {
            return;  // the next instruction: offset 0, as laid out
        }
        if (jump_count_ == jumps_.size()) {
            failed_ = true;
            return;
        }
        jumps_[jump_count_++] = {at, when_true, target};
    }

    Filter filter_{};
    std::array<Jump, 2 * MAX_FILTER_LENGTH> jumps_{};
    std::size_t jump_count_ = 0;
    bool failed_ = false;
};

// The values the list compares arguments with that are the same in every run.
constexpr bool is_run_value(Value value) {
    return value == Value::SaveFile || value == Value::SecondSaveFile ||
           value == Value::ThisProcess;
}
constexpr std::uint32_t constant_value(Value value) {
    switch (value) {
        case Value::StandardInput:
            return 0;
        case Value::StandardOutput:
            return 1;
        case Value::StandardError:
            return 2;
        case Value::FutexWakePrivate:
            return FUTEX_WAKE | FUTEX_PRIVATE_FLAG;
        case Value::SaveFile:
        case Value::SecondSaveFile:
        case Value::ThisProcess:
            break;
    }
    return std::numeric_limits<std::uint32_t>::max();
}

// One condition's check of a call whose number matched: a call that fails it is killed, and one
// that passes goes on to the next condition's check, laid out right after this one, or is allowed
// after the `last`.
constexpr void check_condition(Assembler& code, const Condition& condition, bool last) {
    code.load(argument_offset(condition.argument));
    if (condition.kind == Condition::Kind::ArgumentLacks) {
        const std::size_t at = code.compare(BPF_JSET, condition.bits);
        code.when_true(at, {Target::Kill});
        code.when_false(at, last ? Target{Target::Allow} : Target{Target::Instruction, at + 1});
        return;
    }
    if (condition.kind == Condition::Kind::ArgumentMasked) {
        code.keep_only(condition.bits);
        const std::size_t at = code.compare(BPF_JEQ, condition.masked_value);
        code.when_true(at, last ? Target{Target::Allow} : Target{Target::Instruction, at + 1});
        code.when_false(at, {Target::Kill});
        return;
    }
    const std::size_t passed = code.here() + condition.value_count;
    for (std::size_t i = 0; i < condition.value_count; ++i) {
        const Value value = condition.values[i];
        const std::size_t at = is_run_value(value) ? code.compare_with_run_value(value)
                                                   : code.compare(BPF_JEQ, constant_value(value));
        code.when_true(at, last ? Target{Target::Allow} : Target{Target::Instruction, passed});
        if (i + 1 == condition.value_count) {
            code.when_false(at, {Target::Kill});
        }
    }
}

}  // namespace filter_building

// A program that allows exactly `calls` made with `architecture`'s calling convention (an
// AUDIT_ARCH_ value) and kills the process on any other call, testing the calls in their order.
// Empty when the program does not fit.
//
// Since Linux 5.11 the kernel runs a new filter once for every call number of both
// architectures as it installs it, to learn which calls it may then allow without running the
// filter. A program that makes a few dozen calls in all gains less from that than the run costs
// its start-up, so the filter begins with a load that the kernel's trial run does not follow (the
// instruction pointer, which nothing then reads), and the trial stops there for every number. With
// nothing to gain from the trial, the calls are tested one after another: the filter is short,
// and the kernel's work to take it in grows with its length.
constexpr Filter build_filter(std::span<const AllowedCall> calls, std::uint32_t architecture) {
    using namespace filter_building;
    if (calls.empty()) {
        return {};
    }
    Assembler code;
    code.load(INSTRUCTION_POINTER_OFFSET);
    // Another architecture's numbers name other calls (a 64-bit program can still make 32-bit
    // calls), so none of them is allowed.
    code.load(ARCHITECTURE_OFFSET);
    code.when_false(code.compare(BPF_JEQ, architecture), {Target::Kill});
    code.load(NUMBER_OFFSET);
    for (const AllowedCall& call : calls) {
        const std::size_t at = code.compare(BPF_JEQ, call.number);
        std::size_t conditions = 0;
        for (const Condition& condition : call.conditions.all) {
            conditions += condition.kind == Condition::Kind::Any ? 0 : 1;
        }
        if (conditions == 0) {
            code.when_true(at, {Target::Allow});
            continue;
        }
        std::size_t checked = 0;
        for (const Condition& condition : call.conditions.all) {
            if (condition.kind != Condition::Kind::Any) {
                check_condition(code, condition, ++checked == conditions);
            }
        }
        code.when_false(at, {Target::Instruction, code.here()});
    }
    return code.failed() ? Filter{} : code.finish();
}

}  // namespace grimspire::sandbox
