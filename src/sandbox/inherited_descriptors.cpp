// Closing what the program inherited, but the save files it has just opened: one call a range on
// a kernel that closes ranges, otherwise one descriptor at a time.
#include "sandbox/sandbox.hpp"

#if defined(_WIN32)

namespace grimspire::sandbox {

// Windows hands down only the handles a parent made inheritable, and nothing lists them; nor is
// there a filter for them to get past: nothing is closed.
void close_inherited_descriptors(std::span<const int> /*kept*/) {}

}  // namespace grimspire::sandbox

#else
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#if defined(__linux__)
#include <dirent.h>
#include <sys/syscall.h>

#include <charconv>
#include <cstring>
#endif

namespace grimspire::sandbox {
namespace {

constexpr int FIRST_INHERITED = 3;  // the first above standard input, output and error

// The descriptors kept open, in order, ending with the first that no descriptor can be.
using KeptDescriptors = std::array<int, MAX_KEPT_DESCRIPTORS + 1>;

KeptDescriptors sorted(std::span<const int> kept) {
    KeptDescriptors ordered{};
    ordered.fill(-1);
    const std::size_t count = std::min(kept.size(), MAX_KEPT_DESCRIPTORS);
    std::copy_n(kept.begin(), count, ordered.begin());
    std::sort(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(count));
    ordered[count] = -1;
    return ordered;
}

bool is_kept(const KeptDescriptors& kept, int descriptor) {
    return std::find(kept.begin(), kept.end(), descriptor) != kept.end();
}

// The most descriptors Linux lets a process have unless told otherwise: where the limit is not
// known, or is higher, no more are tried, so that trying them does not hold the start up for long.
constexpr rlim_t MOST_TRIED = 1 << 20;

// Each descriptor below the limit on open descriptors, where only those can be open (unless the
// limit was lowered after they were opened).
void close_below_the_limit(const KeptDescriptors& kept) {
    rlimit limit{};
    const rlim_t end = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                           ? std::min(limit.rlim_cur, MOST_TRIED)
                           : MOST_TRIED;
    for (rlim_t descriptor = FIRST_INHERITED; descriptor < end; ++descriptor) {
        if (!is_kept(kept, static_cast<int>(descriptor))) {
            close(static_cast<int>(descriptor));
        }
    }
}

#if defined(__linux__)
// Each descriptor that /proc/self/fd lists, but the one that reads it; false without /proc. The
// listing goes on by descriptor number, so closing those it has shown skips none.
bool close_those_listed(const KeptDescriptors& kept) {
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
            descriptor != own && !is_kept(kept, descriptor)) {
            close(descriptor);
        }
    }
    closedir(listing);
    return true;
}
#endif

}  // namespace

void close_inherited_descriptors(std::span<const int> kept) {
    const KeptDescriptors ordered = sorted(kept);
#if defined(__linux__)
#if defined(SYS_close_range)
    // Linux 5.9 and later; an older kernel, or an outer sandbox that does not know the call,
    // refuses it. The ranges lie between the kept descriptors, which are few and above standard
    // error; a refusal of the first range comes before anything is closed.
    unsigned first = FIRST_INHERITED;
    bool ranges_closed = true;
    for (const int descriptor : ordered) {
        if (descriptor < FIRST_INHERITED) {
            continue;
        }
        const auto own = static_cast<unsigned>(descriptor);
        if (own > first && syscall(SYS_close_range, first, own - 1, 0U) != 0) {
            ranges_closed = false;
            break;
        }
        first = std::max(first, own + 1);
    }
    if (ranges_closed && syscall(SYS_close_range, first, ~0U, 0U) == 0) {
        return;
    }
#endif
    if (close_those_listed(ordered)) {
        return;
    }
#endif
    close_below_the_limit(ordered);
}

}  // namespace grimspire::sandbox

#endif
