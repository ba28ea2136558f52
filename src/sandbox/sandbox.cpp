#include "sandbox/sandbox.hpp"

#if GRIMSPIRE_SANDBOX_KNOWS_MACHINE
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/personality.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <span>

#include "filter.hpp"
#include "landlock.hpp"

namespace grimspire::sandbox {
namespace {

// EINVAL comes from a kernel built without seccomp filters, or without seccomp at all, or older
// than the prctl; ENOSYS means prctl itself was refused, as some emulators and outer sandboxes do.
Entry failed_with(int error_number) {
    if (error_number == EINVAL || error_number == ENOSYS) {
        return {Outcome::Unsupported, error_number};
    }
    return {Outcome::Refused, error_number};
}

// Restricts the process with Landlock, to `opening`, and then with the filter built for `run`,
// this run's `values` written in.
Entry confine(Run run, const RunValues& values, landlock::Opening opening,
              const char* folder = nullptr) {
    const std::span<const sock_filter> code = allow_list_code(run);
    if (code.empty() || code.size() > MAX_FILTER_LENGTH) {
        return {Outcome::Unsupported};
    }
    // The filter was made while compiling; this run's values are written in here.
    std::array<sock_filter, MAX_FILTER_LENGTH> filter;
    std::copy(code.begin(), code.end(), filter.begin());
    write_run_values(filter, allow_list_patches(run), values);
    // A parent can hand down READ_IMPLIES_EXEC, which makes every readable mapping executable,
    // the heap included; without it the filter's refusal of executable mappings holds.
    const int persona = personality(0xFFFFFFFF);
    if (persona != -1 && (persona & READ_IMPLIES_EXEC) != 0 &&
        personality(static_cast<unsigned long>(persona & ~READ_IMPLIES_EXEC)) == -1) {
        return {Outcome::Refused, errno};
    }
    // The kernel takes a filter or a Landlock domain from an unprivileged process only once it
    // can gain no privileges, not even by starting a set-user-ID program, which either could
    // mislead.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return failed_with(errno);
    }
    // Landlock goes first, so that the filter need not let its calls through.
    if (const int error_number = landlock::restrict_self(opening, folder); error_number != 0) {
        return {Outcome::Refused, error_number};
    }
    const sock_fprog program{static_cast<unsigned short>(code.size()), filter.data()};
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        return failed_with(errno);
    }
    return {Outcome::Confined};
}

// Opens /dev/null, for reading only, as each of standard input, output and error that is closed:
// a save opened later cannot then take its number, which the filter would take for one of them.
// Writing to it fails as writing to a closed descriptor does (EBADF), and reading it is the end
// of input.
void hold_closed_standard_descriptors() {
    for (int standard = 0; standard <= 2; ++standard) {
        if (fcntl(standard, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null >= 0 && null != standard) {
            close(null);
        }
    }
}

}  // namespace

Entry enter_sandbox(int save_descriptor, int second_save_descriptor) {
    if (save_descriptor < 0) {
        return {Outcome::Refused, EBADF};
    }
    // With one save file the second's place holds the first's descriptor again, which lets
    // through nothing more.
    const auto save = static_cast<std::uint32_t>(save_descriptor);
    const auto second_save =
        second_save_descriptor < 0 ? save : static_cast<std::uint32_t>(second_save_descriptor);
    return confine(Run::SavesOpened, {save, second_save, static_cast<std::uint32_t>(getpid())},
                   landlock::Opening::Nothing);
}

Entry enter_sandbox_for_further_saves(const FurtherSaves& further) {
    hold_closed_standard_descriptors();
    // Without a list the list's place holds standard input's descriptor, which lets through
    // nothing more.
    RunValues values{0, 0, static_cast<std::uint32_t>(getpid())};
    values.path_list =
        further.list_descriptor < 0 ? 0 : static_cast<std::uint32_t>(further.list_descriptor);
    values.save_open_flags = static_cast<std::uint32_t>(further.open_flags);
    return confine(Run::FurtherSaves, values, landlock::Opening::ReadOnlyAnywhere);
}

Entry enter_sandbox_for_watch(const WatchedFolder& watched) {
    if (watched.watch_descriptor < 0 || watched.folder == nullptr) {
        return {Outcome::Refused, EBADF};
    }
    hold_closed_standard_descriptors();
    // The watch's descriptor takes the list's place: it is the one descriptor the plain read may
    // read.
    RunValues values{0, 0, static_cast<std::uint32_t>(getpid())};
    values.path_list = static_cast<std::uint32_t>(watched.watch_descriptor);
    values.save_open_flags = static_cast<std::uint32_t>(watched.open_flags);
    return confine(Run::Watch, values, landlock::Opening::ReadOnlyBeneath, watched.folder);
}

// SECCOMP_GET_ACTION_AVAIL (Linux 4.14) answers without installing anything: EINVAL from a
// kernel without seccomp filters, ENOSYS where the call itself is refused.
bool seccomp_filters_available() {
    std::uint32_t action = SECCOMP_RET_KILL_PROCESS;
    return !allow_list_code(Run::SavesOpened).empty() &&
           syscall(SYS_seccomp, SECCOMP_GET_ACTION_AVAIL, 0U, &action) == 0;
}

}  // namespace grimspire::sandbox

#else

namespace grimspire::sandbox {

// A machine whose call numbers the allow-list does not know runs unconfined.
Entry enter_sandbox(int, int) {
    return {Outcome::Unsupported};
}

Entry enter_sandbox_for_further_saves(const FurtherSaves&) {
    return {Outcome::Unsupported};
}

Entry enter_sandbox_for_watch(const WatchedFolder&) {
    return {Outcome::Unsupported};
}

bool seccomp_filters_available() {
    return false;
}

}  // namespace grimspire::sandbox

#endif
