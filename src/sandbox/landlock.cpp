// Landlock: the kernel's own refusal of file and network access, which the process asks for
// itself. Every right the running kernel's ABI knows is handled, so that nothing the program does
// not grant is left to the seccomp filter alone. The constants are the kernel's, from its
// uapi header linux/landlock.h; they are written out here because older C library headers (Debian
// 12's among them) lack the newer ones.
#include "landlock.hpp"

#include "sandbox/sandbox.hpp"

#if defined(__linux__)
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace grimspire::sandbox {
namespace landlock {
namespace {

// The calls' numbers are the same on every Linux machine.
constexpr long CREATE_RULESET = 444;
constexpr long ADD_RULE = 445;
constexpr long RESTRICT_SELF = 446;

constexpr std::uint32_t CREATE_RULESET_VERSION = 1U << 0;
constexpr int RULE_PATH_BENEATH = 1;

// The rights to the file system, each with the first ABI that has it.
constexpr std::uint64_t FS_EXECUTE = 1ULL << 0;
constexpr std::uint64_t FS_WRITE_FILE = 1ULL << 1;
constexpr std::uint64_t FS_READ_FILE = 1ULL << 2;
constexpr std::uint64_t FS_READ_DIR = 1ULL << 3;
constexpr std::uint64_t FS_REMOVE_DIR = 1ULL << 4;
constexpr std::uint64_t FS_REMOVE_FILE = 1ULL << 5;
constexpr std::uint64_t FS_MAKE_CHAR = 1ULL << 6;
constexpr std::uint64_t FS_MAKE_DIR = 1ULL << 7;
constexpr std::uint64_t FS_MAKE_REG = 1ULL << 8;
constexpr std::uint64_t FS_MAKE_SOCK = 1ULL << 9;
constexpr std::uint64_t FS_MAKE_FIFO = 1ULL << 10;
constexpr std::uint64_t FS_MAKE_BLOCK = 1ULL << 11;
constexpr std::uint64_t FS_MAKE_SYM = 1ULL << 12;
constexpr std::uint64_t FS_ABI_1 = FS_EXECUTE | FS_WRITE_FILE | FS_READ_FILE | FS_READ_DIR |
                                   FS_REMOVE_DIR | FS_REMOVE_FILE | FS_MAKE_CHAR | FS_MAKE_DIR |
                                   FS_MAKE_REG | FS_MAKE_SOCK | FS_MAKE_FIFO | FS_MAKE_BLOCK |
                                   FS_MAKE_SYM;
constexpr std::uint64_t FS_REFER = 1ULL << 13;      // ABI 2
constexpr std::uint64_t FS_TRUNCATE = 1ULL << 14;   // ABI 3
constexpr std::uint64_t FS_IOCTL_DEV = 1ULL << 15;  // ABI 5
// The network rights, ABI 4, and the scopes, ABI 6.
constexpr std::uint64_t NET_BIND_TCP = 1ULL << 0;
constexpr std::uint64_t NET_CONNECT_TCP = 1ULL << 1;
constexpr std::uint64_t SCOPE_ABSTRACT_UNIX_SOCKET = 1ULL << 0;
constexpr std::uint64_t SCOPE_SIGNAL = 1ULL << 1;

// The newest ABI whose rights this program knows by name. A newer kernel may know more rights;
// each kind's are numbered on from the known ones without a gap, so the kernel is asked about
// each next one until it refuses it.
constexpr int NEWEST_KNOWN_ABI = 6;
constexpr std::uint64_t FS_NEWEST_KNOWN = FS_IOCTL_DEV;
constexpr std::uint64_t NET_NEWEST_KNOWN = NET_CONNECT_TCP;
constexpr std::uint64_t SCOPE_NEWEST_KNOWN = SCOPE_SIGNAL;

// The kernel's struct landlock_ruleset_attr as of ABI 6. An older kernel takes it too, as long as
// the members it does not know are 0.
struct RulesetAttributes {
    std::uint64_t handled_access_fs;
    std::uint64_t handled_access_net;
    std::uint64_t scoped;
};

// The kernel's struct landlock_path_beneath_attr, which it reads packed: 12 bytes.
struct __attribute__((packed)) PathBeneath {
    std::uint64_t allowed_access;
    std::int32_t parent_fd;
};
static_assert(sizeof(PathBeneath) == 12);

// Gives the rights after `newest_known` in `member` that the kernel takes, asking it about one
// at a time.
std::uint64_t newer_rights(std::uint64_t RulesetAttributes::*member, std::uint64_t newest_known) {
    std::uint64_t newer = 0;
    for (std::uint64_t right = newest_known << 1; right != 0; right <<= 1) {
        RulesetAttributes only_this{0, 0, 0};
        only_this.*member = right;
        const long ruleset = syscall(CREATE_RULESET, &only_this, sizeof only_this, 0U);
        if (ruleset < 0) {
            break;
        }
        close(static_cast<int>(ruleset));
        newer |= right;
    }
    return newer;
}

// Gives every right of the kernel's `abi`, the rights to files newer than this program knows
// apart in `newer_fs`.
RulesetAttributes handled_by(int abi, std::uint64_t& newer_fs) {
    RulesetAttributes handled{FS_ABI_1, 0, 0};
    if (abi >= 2) handled.handled_access_fs |= FS_REFER;
    if (abi >= 3) handled.handled_access_fs |= FS_TRUNCATE;
    if (abi >= 4) handled.handled_access_net = NET_BIND_TCP | NET_CONNECT_TCP;
    if (abi >= 5) handled.handled_access_fs |= FS_IOCTL_DEV;
    if (abi >= 6) handled.scoped = SCOPE_ABSTRACT_UNIX_SOCKET | SCOPE_SIGNAL;
    newer_fs = 0;
    if (abi > NEWEST_KNOWN_ABI) {
        newer_fs = newer_rights(&RulesetAttributes::handled_access_fs, FS_NEWEST_KNOWN);
        handled.handled_access_fs |= newer_fs;
        handled.handled_access_net |=
            newer_rights(&RulesetAttributes::handled_access_net, NET_NEWEST_KNOWN);
        handled.scoped |= newer_rights(&RulesetAttributes::scoped, SCOPE_NEWEST_KNOWN);
    }
    return handled;
}

// Gives 0, or the errno of a failed call, having closed `ruleset` in either case. Where files
// are opened for reading, the rights to files newer than this program knows are granted with the
// reading, so that a newer kernel refuses none of what these runs do; where nothing is opened
// they stay refused with every other.
int restrict_by(int ruleset, Opening opening, const char* folder, std::uint64_t newer_fs) {
    int error_number = 0;
    if (opening != Opening::Nothing) {
        // O_PATH opens the folder for naming it in the rule only: nothing is read through it.
        const int root = open(opening == Opening::ReadOnlyBeneath ? folder : "/",
                              O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) {
            error_number = errno;
        } else {
            const PathBeneath rule{FS_READ_FILE | newer_fs, root};
            if (syscall(ADD_RULE, ruleset, RULE_PATH_BENEATH, &rule, 0U) != 0) {
                error_number = errno;
            }
            close(root);
        }
    }
    if (error_number == 0 && syscall(RESTRICT_SELF, ruleset, 0U) != 0) {
        error_number = errno;
    }
    close(ruleset);
    return error_number;
}

}  // namespace

int restrict_self(Opening opening, const char* folder) {
    const int abi = landlock_abi();
    if (abi <= 0) {
        return 0;
    }
    std::uint64_t newer_fs = 0;
    const RulesetAttributes handled = handled_by(abi, newer_fs);
    const long ruleset = syscall(CREATE_RULESET, &handled, sizeof handled, 0U);
    if (ruleset < 0) {
        return errno;
    }
    return restrict_by(static_cast<int>(ruleset), opening, folder, newer_fs);
}

}  // namespace landlock

// ENOSYS comes from a kernel built without Landlock, EOPNOTSUPP from one that has it disabled
// (not in the lsm= list it started with); an outer seccomp filter can refuse the call too.
int landlock_abi() {
    const long abi =
        syscall(landlock::CREATE_RULESET, nullptr, 0U, landlock::CREATE_RULESET_VERSION);
    return abi > 0 ? static_cast<int>(abi) : 0;
}

}  // namespace grimspire::sandbox

#else

namespace grimspire::sandbox {
namespace landlock {

int restrict_self(Opening, const char*) {
    return 0;
}

}  // namespace landlock

int landlock_abi() {
    return 0;
}

}  // namespace grimspire::sandbox

#endif
