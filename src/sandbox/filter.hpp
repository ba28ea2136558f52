// Turns the allow-list into the classic BPF program that seccomp runs on system calls, while
// compiling: the program only copies it and writes in the values known at run time.
#pragma once

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/futex.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "allowed_calls.hpp"

namespace grimspire::sandbox {

// These bound the calls a list may name, the instructions its filter may take and those of them
// that compare with this run's values: the builder makes no filter of a list beyond any of them,
// and allowed_calls.cpp then does not compile. The kernel's work to take a filter in grows with
// its length (bench/run.py measures the start-up), so the room stays close to what the list needs.
inline constexpr std::size_t MAX_CALLS = 32;
inline constexpr std::size_t MAX_FILTER_LENGTH = 80;
inline constexpr std::size_t MAX_PATCHES = 8;

// A patch marks an instruction whose constant is one of this run's values (a save file's
// descriptor, the list's, the flags a save is opened with, the process id), which the sandbox
// writes in as it installs the filter.
struct Patch {
    std::uint8_t at;
    Value value;
};

struct Filter {
    std::array<sock_filter, MAX_FILTER_LENGTH> code{};
    std::size_t length = 0;  // 0 when the list makes no program
    std::array<Patch, MAX_PATCHES> patches{};
    std::size_t patch_count = 0;
};

// These give a run's allow-list and the filter made of it while compiling. They are defined
// beside the list, in allowed_calls.cpp, on a machine whose calls it knows.
std::span<const AllowedCall> allow_list(Run run);
std::span<const sock_filter> allow_list_code(Run run);
std::span<const Patch> allow_list_patches(Run run);

// RunValues holds what the values known only at run time are in this run.
struct RunValues {
    std::uint32_t save_file;
    std::uint32_t second_save_file;  // repeats the save file's where the run reads only one
    std::uint32_t this_process;
    std::uint32_t path_list = 0;  // standard input's where the run reads no list
    std::uint32_t save_open_flags = 0;
};

// Writes this run's `values` into `code`, a copy of a filter whose `patches` say where.
constexpr void write_run_values(std::span<sock_filter> code, std::span<const Patch> patches,
                                const RunValues& values) {
    for (const Patch& patch : patches) {
        std::uint32_t& k = code[patch.at].k;
        switch (patch.value) {
            case Value::SaveFile:
                k = values.save_file;
                break;
            case Value::SecondSaveFile:
                k = values.second_save_file;
                break;
            case Value::PathList:
                k = values.path_list;
                break;
            case Value::SaveOpenFlags:
                k = values.save_open_flags;
                break;
            default:
                k = values.this_process;
                break;
        }
    }
}

namespace filter_building {

inline constexpr std::uint32_t NUMBER_OFFSET = offsetof(seccomp_data, nr);
inline constexpr std::uint32_t ARCHITECTURE_OFFSET = offsetof(seccomp_data, arch);
inline constexpr std::uint32_t INSTRUCTION_POINTER_OFFSET =
    offsetof(seccomp_data, instruction_pointer);

// Gives where the low half of a 64-bit argument lies: in its first four bytes on a little-endian
// machine, in its last four on a big-endian one.
constexpr std::uint32_t argument_offset(unsigned argument) {
    constexpr std::size_t low_half = std::endian::native == std::endian::little ? 0 : 4;
    return static_cast<std::uint32_t>(offsetof(seccomp_data, args) +
                                      argument * sizeof(std::uint64_t) + low_half);
}

// A target says where a jump goes: to an instruction, or to one of the two returns at the
// program's end.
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
    // Adds a comparison with `k`; both ways go on with the next instruction until told otherwise.
    constexpr std::size_t compare(std::uint16_t operation, std::uint32_t k) {
        add(static_cast<std::uint16_t>(BPF_JMP | operation | BPF_K), k);
        return here() - 1;
    }
    // Adds a comparison with this run's `value`, which is written in when the filter is installed.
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
            return;  // offset 0, as laid out, already goes to the next instruction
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

// Tells whether a value is known only when the filter is installed; the others are the same in
// every run.
constexpr bool is_run_value(Value value) {
    return value == Value::SaveFile || value == Value::SecondSaveFile ||
           value == Value::ThisProcess || value == Value::PathList || value == Value::SaveOpenFlags;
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
        case Value::WindowSizeRequest:
            return TIOCGWINSZ;
        case Value::SetFileFlags:
            return F_SETFL;
        case Value::MonotonicClock:
            return CLOCK_MONOTONIC;
        case Value::RealtimeClock:
            return CLOCK_REALTIME;
        case Value::SaveFile:
        case Value::SecondSaveFile:
        case Value::ThisProcess:
        case Value::PathList:
        case Value::SaveOpenFlags:
            break;
    }
    return std::numeric_limits<std::uint32_t>::max();
}

// Lays out one condition's check of a call whose number matched: a call that fails it is killed,
// and one that passes goes on to the next condition's check, laid out right after this one, or is
// allowed after the `last`.
constexpr void check_condition(Assembler& code, const Condition& condition, bool last) {
    code.load(argument_offset(condition.argument));
    if (condition.kind == Condition::Kind::ArgumentLacks) {
        const std::size_t at = code.compare(BPF_JSET, condition.bits);
        code.when_true(at, {Target::Kill});
        code.when_false(at, last ? Target{Target::Allow} : Target{Target::Instruction, at + 1});
        return;
    }
    if (condition.kind == Condition::Kind::ArgumentAbove) {
        const std::size_t at = code.compare(BPF_JGT, condition.bits);
        code.when_true(at, last ? Target{Target::Allow} : Target{Target::Instruction, at + 1});
        code.when_false(at, {Target::Kill});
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

// Counts the conditions of a call that test an argument.
constexpr std::size_t count_conditions(const Conditions& conditions) {
    std::size_t count = 0;
    for (const Condition& condition : conditions.all) {
        count += condition.kind == Condition::Kind::Any ? 0 : 1;
    }
    return count;
}

// Lays out the checks of one set of conditions, which every call listed with that set jumps to: a
// call that fails one is killed, and one that passes all is allowed.
constexpr void check_conditions(Assembler& code, const Conditions& conditions) {
    const std::size_t count = count_conditions(conditions);
    std::size_t checked = 0;
    for (const Condition& condition : conditions.all) {
        if (condition.kind != Condition::Kind::Any) {
            check_condition(code, condition, ++checked == count);
        }
    }
}

// Once the search has narrowed the numbers down, it tests at most this many one after another.
// Each step of the search costs an instruction, so a run of a few keeps the filter short while
// every number is still decided after a few comparisons.
inline constexpr std::size_t RUN_LENGTH = 4;

// A search holds the listed calls in the order of their numbers, and where it tests each call's
// number, for the jump to its conditions once they are laid out.
struct Search {
    std::span<const AllowedCall* const> calls;
    std::array<std::size_t, MAX_CALLS> tests{};
};

// Decides a call whose number is one of the `count` listed from `first` on or lies between them:
// it searches by halves down to a run of numbers tested one after another. A number that matches
// goes to its call's conditions, or is allowed where it has none; any other is killed.
constexpr void search(Assembler& code, Search& numbers, std::size_t first, std::size_t count) {
    const std::size_t runs = (count + RUN_LENGTH - 1) / RUN_LENGTH;
    if (runs <= 1) {
        for (std::size_t i = first; i < first + count; ++i) {
            const AllowedCall& call = *numbers.calls[i];
            const std::size_t at = code.compare(BPF_JEQ, call.number);
            numbers.tests[i] = at;
            if (count_conditions(call.conditions) == 0) {
                code.when_true(at, {Target::Allow});
            }
            if (i + 1 == first + count) {
                code.when_false(at, {Target::Kill});
            }
        }
        return;
    }
    // The lower numbers are laid out first, where a number below the split goes on; the split
    // shares the calls out as evenly as it can between the runs on either side.
    const std::size_t lower = (count * (runs / 2) + runs - 1) / runs;
    const std::size_t at = code.compare(BPF_JGE, numbers.calls[first + lower]->number);
    search(code, numbers, first, lower);
    code.when_true(at, {Target::Instruction, code.here()});
    search(code, numbers, first + lower, count - lower);
}

}  // namespace filter_building

// Builds a program that allows exactly `calls` made with `architecture`'s calling convention (an
// AUDIT_ARCH_ value) and kills the process on any other call. The program is empty when it does
// not fit, or when a number is listed twice.
//
// Since Linux 5.11 the kernel runs a new filter once for every call number of both
// architectures as it installs it, to learn which calls it may then allow without running the
// filter. The filter begins with a load that the kernel's trial run does not follow (the
// instruction pointer, which nothing then reads), so that the trial stops there for every number:
// followed through the search for every number, the trial would cost the start-up more than the
// few calls it let skip the filter would gain. The rest of the kernel's work to take the filter
// in grows with its length (bench/run.py measures the start-up), so the search ends in short runs
// of tests, and calls whose conditions are the same share their checks.
constexpr Filter build_filter(std::span<const AllowedCall> calls, std::uint32_t architecture) {
    using namespace filter_building;
    if (calls.empty() || calls.size() > MAX_CALLS) {
        return {};
    }
    std::array<const AllowedCall*, MAX_CALLS> sorted{};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        sorted[i] = &calls[i];
    }
    const std::span<const AllowedCall*> by_number(sorted.data(), calls.size());
    std::sort(by_number.begin(), by_number.end(),
              [](const AllowedCall* a, const AllowedCall* b) { return a->number < b->number; });
    for (std::size_t i = 1; i < by_number.size(); ++i) {
        if (by_number[i - 1]->number == by_number[i]->number) {
            return {};
        }
    }
    Assembler code;
    code.load(INSTRUCTION_POINTER_OFFSET);
    // Another architecture's numbers name other calls (a 64-bit program can still make 32-bit
    // calls), so none of them is allowed.
    code.load(ARCHITECTURE_OFFSET);
    code.when_false(code.compare(BPF_JEQ, architecture), {Target::Kill});
    code.load(NUMBER_OFFSET);
    Search numbers{by_number};
    search(code, numbers, 0, by_number.size());
    // Each set of conditions is laid out once, after the search, for every call listed with it.
    for (std::size_t i = 0; i < by_number.size(); ++i) {
        const Conditions& conditions = by_number[i]->conditions;
        bool laid_out = count_conditions(conditions) == 0;
        for (std::size_t j = 0; j < i && !laid_out; ++j) {
            laid_out = by_number[j]->conditions == conditions;
        }
        if (laid_out) {
            continue;
        }
        for (std::size_t j = i; j < by_number.size(); ++j) {
            if (by_number[j]->conditions == conditions) {
                code.when_true(numbers.tests[j], {Target::Instruction, code.here()});
            }
        }
        check_conditions(code, conditions);
    }
    return code.failed() ? Filter{} : code.finish();
}

}  // namespace grimspire::sandbox
