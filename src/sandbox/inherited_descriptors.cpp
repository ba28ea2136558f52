// Closing what the program inherited, as early as it can be: one call on a kernel that closes a
// range, otherwise one descriptor at a time.
#include "sandbox/sandbox.hpp"

#if defined(_WIN32)

namespace grimspire::sandbox {

// Windows hands down only the handles a parent made inheritable, and nothing lists them; nor is
// there a filter for them to get past: nothing is closed.
void close_inherited_descriptors() {}

}  // namespace grimspire::sandbox

#else
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#if defined(__linux__)
#include <dirent.h>
#include <sys/syscall.h>

#include <charconv>
#include <cstring>
#endif

namespace grimspire::sandbox {
namespace {

constexpr int FIRST_INHERITED = 3;  // the first above standard input, output and error

// The most descriptors Linux lets a process have unless told otherwise: where the limit is not
// known, or is higher, no more are tried, so that trying them does not hold the start up for long.
constexpr rlim_t MOST_TRIED = 1 << 20;

// Each descriptor below the limit on open descriptors, where only those can be open (unless the
// limit was lowered after they were opened).
void close_below_the_limit() {
    rlimit limit{};
    const rlim_t end = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                           ? std::min(limit.rlim_cur, MOST_TRIED)
                           : MOST_TRIED;
    for (rlim_t descriptor = FIRST_INHERITED; descriptor < end; ++descriptor) {
        close(static_cast<int>(descriptor));
    }
}

#if defined(__linux__)
// Each descriptor that /proc/self/fd lists, but the one that reads it; false without /proc. The
// listing goes on by descriptor number, so closing those it has shown skips none.
bool close_those_listed() {
    DIR* listing = opendir("/proc/self/fd");
    if (listing == nullptr) {
        return false;
    }
    const int own = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        const char* end = name + std::strlen(name);
        int descriptor = -1;
        const auto [stop, error] = std::from_chars(name, end, descriptor);
        if (error == std::errc{} && stop == end && descriptor >= FIRST_INHERITED &&
            descriptor != own) {
            close(descriptor);
        }
    }
    closedir(listing);
    return true;
}
#endif

}  // namespace

void close_inherited_descriptors() {
#if defined(__linux__)
#if defined(SYS_close_range)
    // Linux 5.9 and later; an older kernel, or an outer sandbox that does not know the call,
    // refuses it.
    if (syscall(SYS_close_range, FIRST_INHERITED, ~0U, 0U) == 0) {
        return;
    }
#endif
    if (close_those_listed()) {
        return;
    }
#endif
    close_below_the_limit();
}

}  // namespace grimspire::sandbox

#endif
