// The session's input and output over POSIX descriptors; streams_windows.cpp is the Windows form.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "terminal/terminal.hpp"

namespace grimspire {
namespace {

// A descriptor may come non-blocking from the program that started this one (event loops leave
// their pipes so, and the flag belongs to the pipe, not to this process): answers that are not
// there yet, or a pipe that is full, are then no end but something to wait for.
bool would_block(int error_number) {
    return error_number == EAGAIN || error_number == EWOULDBLOCK;
}

// Waits until `descriptor` is ready for `events`, or has hung up or failed, which the next read
// or write then finds. Returns 0, or the errno of a wait that failed.
int wait_until_ready(int descriptor, short events) {
    pollfd ready{descriptor, events, 0};
    while (poll(&ready, 1, -1) < 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

}  // namespace

std::size_t DescriptorInput::read_some(std::span<char> buffer) {
    for (;;) {
        const ssize_t n = read(descriptor_, buffer.data(), buffer.size());
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR && (!would_block(errno) || wait_until_ready(descriptor_, POLLIN) != 0)) {
            return 0;
        }
    }
}

void DescriptorOutput::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(descriptor_, bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        int error_number = errno;
        if (would_block(error_number)) {
            error_number = wait_until_ready(descriptor_, POLLOUT);
        }
        if (error_number != 0 && error_number != EINTR) {
            throw WriteFailure{error_number};
        }
    }
}

// The one request the sandbox lets through on standard output (src/sandbox/allowed_calls.cpp).
std::optional<std::size_t> DescriptorOutput::columns() const {
    winsize size{};
    if (ioctl(descriptor_, TIOCGWINSZ, &size) != 0) {
        return std::nullopt;
    }
    return size.ws_col;
}

}  // namespace grimspire
