// The session's input and output over file descriptors, and over strings for tests and the fuzzer.
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "terminal/terminal.hpp"

namespace grimspire {

std::size_t DescriptorInput::read_some(std::span<char> buffer) {
    for (;;) {
        const ssize_t n = read(descriptor_, buffer.data(), buffer.size());
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        // A read interrupted by a signal is tried again; another failure returns 0, which
        // Console::refill remembers as the end of input.
        if (errno != EINTR) {
            return 0;
        }
    }
}

void DescriptorOutput::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(descriptor_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw WriteFailure{errno};
        }
        // A write may take only part: if 4 of 10 bytes go out, the loop continues with the other
        // 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::size_t StringInput::read_some(std::span<char> buffer) {
    // position_ never passes the size, so the subtraction cannot wrap. Five bytes read through a
    // three-byte buffer come as 3, 2, then 0.
    const std::size_t count = std::min(buffer.size(), text_.size() - position_);
    std::copy_n(text_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
    position_ += count;
    return count;
}

}  // namespace grimspire
