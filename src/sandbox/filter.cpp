#if defined(__linux__)
#include "filter.hpp"

#include <linux/futex.h>
#include <linux/seccomp.h>

#include <bit>
#include <cstddef>
#include <limits>

namespace grimspire::sandbox {
namespace {

constexpr std::uint32_t NUMBER_OFFSET = offsetof(seccomp_data, nr);
constexpr std::uint32_t ARCHITECTURE_OFFSET = offsetof(seccomp_data, arch);

// How many call numbers the kernel tries when it installs a filter, at most: the weights only
// shape the tree, so a bound above every machine's count of calls will do.
constexpr std::uint64_t TRIED_NUMBERS = 512;

// The low half of a 64-bit argument, on a little-endian machine, is its first four bytes.
constexpr std::uint32_t argument_offset(unsigned argument) {
    static_assert(std::endian::native == std::endian::little);
    return static_cast<std::uint32_t>(offsetof(seccomp_data, args) +
                                      argument * sizeof(std::uint64_t));
}

// Where a jump goes: an instruction, or one of the two returns at the program's end.
struct Target {
    enum Kind : std::uint8_t { Instruction, Allow, Kill } kind;
    std::size_t at = 0;
};

// A run of call numbers that the tree decides alike: a gap between allowed calls (killed), calls
// allowed whatever their arguments, or one call whose arguments are checked.
struct Leaf {
    std::uint64_t first;
    std::uint64_t end;  // one past the last number
    const AllowedCall* checked;
    bool allowed;

    std::uint64_t weight() const {
        const std::uint64_t tried_end = end < TRIED_NUMBERS ? end : TRIED_NUMBERS;
        return first < tried_end ? tried_end - first : 0;
    }
    bool decided_by_number() const { return checked == nullptr; }
};

// Gaps, allowed calls and checked calls in order of number; at most one leaf per call and one
// per gap between two calls.
struct Leaves {
    std::array<Leaf, 2 * MAX_FILTER_LENGTH> leaf{};
    std::size_t count = 0;

    void add(std::uint64_t first, std::uint64_t end, const AllowedCall* checked, bool allowed) {
        if (first >= end) {
            return;
        }
        if (count > 0) {
            Leaf& last = leaf[count - 1];
            if (last.decided_by_number() && checked == nullptr && last.allowed == allowed) {
                last.end = end;
                return;
            }
        }
        leaf[count++] = {first, end, checked, allowed};
    }
};

// Lays out instructions whose forward jumps are filled in once the program is complete.
class Assembler {
  public:
    std::size_t here() const { return length_; }
    bool failed() const { return failed_; }

    void load(std::uint32_t offset) { add(BPF_LD | BPF_W | BPF_ABS, offset); }
    void give(std::uint32_t action) { add(BPF_RET | BPF_K, action); }
    // A comparison with `k`; both ways go on with the next instruction until told otherwise.
    std::size_t compare(std::uint16_t operation, std::uint32_t k) {
        add(static_cast<std::uint16_t>(BPF_JMP | operation | BPF_K), k);
        return length_ - 1;
    }
    void when_true(std::size_t at, Target target) { jump(at, true, target); }
    void when_false(std::size_t at, Target target) { jump(at, false, target); }

    // Appends the two returns and points the jumps at them.
    Filter finish() {
        const std::size_t allow = here();
        give(SECCOMP_RET_ALLOW);
        const std::size_t kill = here();
        give(SECCOMP_RET_KILL_PROCESS);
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
        if (failed_) {
            return {};
        }
        filter_.length = length_;
        return filter_;
    }

  private:
    struct Jump {
        std::size_t at;
        bool when_true;
        Target target;
    };

    void add(std::uint16_t code, std::uint32_t k) {
        // Two places are kept for the returns.
        if (length_ + 2 >= MAX_FILTER_LENGTH) {
            failed_ = true;
            return;
        }
        filter_.code[length_++] = {code, 0, 0, k};
    }
    void jump(std::size_t at, bool when_true, Target target) {
        if (target.kind == Target::Instruction && target.at == at + 1) {
            return;  // the next instruction: offset 0, as laid out
        }
        if (jump_count_ == jumps_.size()) {
            failed_ = true;
            return;
        }
        jumps_[jump_count_++] = {at, when_true, target};
    }

    Filter filter_;
    std::size_t length_ = 0;
    std::array<Jump, 2 * MAX_FILTER_LENGTH> jumps_{};
    std::size_t jump_count_ = 0;
    bool failed_ = false;
};

std::uint32_t value_of(Value value, const RunValues& run) {
    switch (value) {
        case Value::StandardInput:
            return 0;
        case Value::StandardOutput:
            return 1;
        case Value::StandardError:
            return 2;
        case Value::SaveFile:
            return run.save_descriptor;
        case Value::ThisProcess:
            return run.process_id;
        case Value::FutexWakePrivate:
            return FUTEX_WAKE | FUTEX_PRIVATE_FLAG;
    }
    return std::numeric_limits<std::uint32_t>::max();
}

// The arguments' check of a call whose number matched.
void check_arguments(Assembler& code, const Condition& condition, const RunValues& run) {
    code.load(argument_offset(condition.argument));
    if (condition.kind == Condition::Kind::ArgumentLacks) {
        const std::size_t at = code.compare(BPF_JSET, condition.bits);
        code.when_true(at, {Target::Kill});
        code.when_false(at, {Target::Allow});
        return;
    }
    for (std::size_t i = 0; i < condition.value_count; ++i) {
        const std::size_t at = code.compare(BPF_JEQ, value_of(condition.values[i], run));
        code.when_true(at, {Target::Allow});
        if (i + 1 == condition.value_count) {
            code.when_false(at, {Target::Kill});
        }
    }
}

// Where the decision over `leaves` starts: a return when the number alone decides it, else the
// code that is laid out next.
Target entry_of(std::span<const Leaf> leaves, std::size_t next) {
    if (leaves.size() == 1 && leaves[0].decided_by_number()) {
        return {leaves[0].allowed ? Target::Allow : Target::Kill};
    }
    return {Target::Instruction, next};
}

// Splits the leaves where the call numbers on both sides weigh most nearly the same, compares the
// number with the first of the upper side, and goes on the same way on each side.
void search(Assembler& code, std::span<const Leaf> leaves, const RunValues& run) {
    if (leaves.size() == 1) {
        if (!leaves[0].decided_by_number()) {
            check_arguments(code, leaves[0].checked->condition, run);
        }
        return;
    }
    std::uint64_t total = 0;
    for (const Leaf& leaf : leaves) {
        total += leaf.weight();
    }
    std::size_t split = 1;
    std::uint64_t below = leaves[0].weight();
    std::uint64_t best = std::max(below, total - below);
    std::uint64_t running = below;
    for (std::size_t i = 2; i < leaves.size(); ++i) {
        running += leaves[i - 1].weight();
        const std::uint64_t heavier = std::max(running, total - running);
        if (heavier < best) {
            best = heavier;
            split = i;
        }
    }
    const auto lower = leaves.first(split);
    const auto upper = leaves.subspan(split);
    const std::size_t at = code.compare(BPF_JGE, static_cast<std::uint32_t>(upper[0].first));
    code.when_false(at, entry_of(lower, code.here()));
    search(code, lower, run);
    code.when_true(at, entry_of(upper, code.here()));
    search(code, upper, run);
}

bool ascending(std::span<const AllowedCall> calls) {
    for (std::size_t i = 1; i < calls.size(); ++i) {
        if (calls[i].number <= calls[i - 1].number) {
            return false;
        }
    }
    return true;
}

}  // namespace

Filter build_filter(std::span<const AllowedCall> calls, std::uint32_t architecture,
                    const RunValues& values) {
    if (calls.empty() || calls.size() > MAX_FILTER_LENGTH / 2 || !ascending(calls)) {
        return {};
    }
    Leaves leaves;
    std::uint64_t next = 0;
    for (const AllowedCall& call : calls) {
        leaves.add(next, call.number, nullptr, false);
        const bool checked = call.condition.kind != Condition::Kind::Any;
        leaves.add(call.number, std::uint64_t{call.number} + 1, checked ? &call : nullptr, true);
        next = std::uint64_t{call.number} + 1;
    }
    leaves.add(next, std::uint64_t{1} << 32, nullptr, false);

    Assembler code;
    // Another architecture's numbers name other calls (a 64-bit program can still make 32-bit
    // calls), so none of them is allowed.
    code.load(ARCHITECTURE_OFFSET);
    code.when_false(code.compare(BPF_JEQ, architecture), {Target::Kill});
    code.load(NUMBER_OFFSET);
    const std::span<const Leaf> all(leaves.leaf.data(), leaves.count);
    const Target start = entry_of(all, code.here());
    if (start.kind == Target::Instruction) {
        search(code, all, values);
    } else {
        code.give(start.kind == Target::Allow ? SECCOMP_RET_ALLOW : SECCOMP_RET_KILL_PROCESS);
    }
    return code.failed() ? Filter{} : code.finish();
}

}  // namespace grimspire::sandbox
#endif
