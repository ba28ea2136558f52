// The paths of the saves a batch or a chain reads: those a list holds (--saves-from), read a
// piece at a time so that a list of any length takes the same memory, then those after the
// options.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/terminal.hpp"

namespace grimspire {

// The longest path a list may hold; a longer one could not be opened anyway.
inline constexpr std::size_t LONGEST_LISTED_PATH = 4096;

class PathList {
  public:
    // Reads the entries of `source` (null for no list), each ended by `separator` or by the end of
    // the list; with '\n', a carriage return before it is no part of the path. Then `arguments`.
    PathList(InputSource* source, char separator, const std::vector<std::string>& arguments);

    enum class Next {
        Path,     // `path` holds the next path
        TooLong,  // an entry longer than LONGEST_LISTED_PATH: `path` holds its beginning
        End,
    };
    // Fills `path` with the next entry, skipping empty ones.
    Next next(std::string& path);

    // How many paths there are in all, where that is known before they are read: when there is no
    // list.
    std::optional<std::size_t> count() const;

  private:
    // Fills the buffer anew; false at the end of the list.
    bool refill();

    static constexpr std::size_t BUFFER_SIZE = std::size_t{64} * 1024;
    InputSource* source_;
    char separator_;
    const std::vector<std::string>& arguments_;
    std::size_t next_argument_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::size_t position_ = 0;
    std::size_t end_ = 0;
};

}  // namespace grimspire
