// The session's input from a string, for tests and the fuzzer.
#include <algorithm>
#include <cstddef>

#include "terminal/terminal.hpp"

namespace grimspire {

std::size_t StringInput::read_some(std::span<char> buffer) {
    const std::size_t count = std::min(buffer.size(), text_.size() - position_);
    std::copy_n(text_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
    position_ += count;
    return count;
}

}  // namespace grimspire
