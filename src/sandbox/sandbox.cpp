#include "sandbox/sandbox.hpp"

#if GRIMSPIRE_SANDBOX_KNOWS_MACHINE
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

}  // namespace

Entry enter_sandbox(int save_descriptor, int second_save_descriptor) {
    const std::span<const sock_filter> code = allow_list_code();
    if (code.empty() || code.size() > MAX_FILTER_LENGTH) {
        return {Outcome::Unsupported};
    }
    if (save_descriptor < 0) {
        return {Outcome::Refused, EBADF};
    }
    // The filter was made while compiling; this run's values are written in here. With one save
    // file the second's place holds the first's descriptor again, which lets through nothing more.
    std::array<sock_filter, MAX_FILTER_LENGTH> filter;
    std::copy(code.begin(), code.end(), filter.begin());
    const auto save = static_cast<std::uint32_t>(save_descriptor);
    const auto second_save =
        second_save_descriptor < 0 ? save : static_cast<std::uint32_t>(second_save_descriptor);
    write_run_values(filter, allow_list_patches(),
                     {save, second_save, static_cast<std::uint32_t>(getpid())});
    // A parent can hand down READ_IMPLIES_EXEC, which makes every readable mapping executable,
    // the heap included; without it the filter's refusal of executable mappings holds.
    const int persona = personality(0xFFFFFFFF);
    if (persona != -1 && (persona & READ_IMPLIES_EXEC) != 0 &&
        personality(static_cast<unsigned long>(persona & ~READ_IMPLIES_EXEC)) == -1) {
        return {Outcome::Refused, errno};
    }
    // The kernel takes a filter from an unprivileged process only once it can gain no
    // privileges, not even by starting a set-user-ID program, which the filter could mislead.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return failed_with(errno);
    }
    const sock_fprog program{static_cast<unsigned short>(code.size()), filter.data()};
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        return failed_with(errno);
    }
    return {Outcome::Confined};
}

// Until the filter has the calls a further save needs, such a run goes on unconfined.
Entry enter_sandbox_for_further_saves(const FurtherSaves&) {
    return {Outcome::Unsupported};
}

// SECCOMP_GET_ACTION_AVAIL (Linux 4.14) answers without installing anything: EINVAL from a
// kernel without seccomp filters, ENOSYS where the call itself is refused.
bool seccomp_filters_available() {
    std::uint32_t action = SECCOMP_RET_KILL_PROCESS;
    return !allow_list_code().empty() &&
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

bool seccomp_filters_available() {
    return false;
}

}  // namespace grimspire::sandbox

#endif
