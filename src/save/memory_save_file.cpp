// Save bytes held in memory, read as a file on disk is.
#include <algorithm>
#include <cstddef>

#include "save/save_image.hpp"

namespace grimspire {

// Accepts an offset past the end and still reports success; read clamps it and then delivers
// nothing.
bool MemorySaveFile::seek(std::uint64_t offset) {
    position_ = offset;
    return true;
}

std::size_t MemorySaveFile::read(std::span<const std::span<std::uint8_t>> pieces) {
    std::size_t delivered = 0;
    for (const std::span<std::uint8_t> piece : pieces) {
        // Clamping keeps the subtraction below from wrapping: with 10 bytes and position 12, start
        // is 10 and count 0.
        const auto start =
            static_cast<std::size_t>(std::min<std::uint64_t>(position_, bytes_.size()));
        const std::size_t count = std::min(piece.size(), bytes_.size() - start);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(start), count, piece.begin());
        position_ += count;
        delivered += count;
        // A piece left short means the bytes have run out.
        if (count < piece.size()) {
            break;
        }
    }
    return delivered;
}

}  // namespace grimspire
