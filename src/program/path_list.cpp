/*
 * Hands out paths one at a time, first the entries of a streamed list, then the arguments. next()
 * scans the buffer for the separator and calls refill() once it is used up, so an entry may span
 * several reads. A null source_ means the list is absent or finished.
 */
#include "path_list.hpp"

#include <cstring>
#include <optional>

namespace grimspire {

PathList::PathList(InputSource* source, char separator, const std::vector<std::string>& arguments)
    : source_(source),
      separator_(separator),
      arguments_(arguments),
      buffer_(source != nullptr ? std::make_unique<char[]>(BUFFER_SIZE) : nullptr) {}

std::optional<std::size_t> PathList::count() const {
    if (source_ != nullptr) {
        return std::nullopt;
    }
    return arguments_.size();
}

bool PathList::refill() {
    position_ = 0;
    end_ = source_->read_some({buffer_.get(), BUFFER_SIZE});
    if (end_ == 0) {
        source_ = nullptr;  // the list is read: the arguments follow
        return false;
    }
    return true;
}

PathList::Next PathList::next(std::string& path) {
    path.clear();
    bool too_long = false;
    while (source_ != nullptr) {
        if (position_ == end_ && !refill()) {
            break;  // a last entry without its separator still counts
        }
        const char* start = buffer_.get() + position_;
        const auto* found =
            static_cast<const char*>(std::memchr(start, separator_, end_ - position_));
        const std::size_t length =
            found != nullptr ? static_cast<std::size_t>(found - start) : end_ - position_;
        // Only the beginning of an entry too long to be a path is kept, to name it by.
        if (!too_long) {
            // The one extra character marks the excess: an entry of 5000 characters leaves 4097 in
            // path, which sets too_long, and the rest is skipped unstored.
            path.append(start, std::min(length, LONGEST_LISTED_PATH + 1 - path.size()));
            too_long = path.size() > LONGEST_LISTED_PATH;
        }
        position_ += length;
        // The entry goes on in the next read, so path keeps its beginning while the buffer is
        // refilled.
        if (found == nullptr) {
            continue;
        }
        ++position_;
        if (separator_ == '\n' && !too_long && path.ends_with('\r')) {
            path.pop_back();
        }
        if (too_long) {
            return Next::TooLong;
        }
        if (!path.empty()) {
            return Next::Path;
        }
    }
    // From here path holds a last entry that had no separator, or is empty when the list has
    // nothing more.
    if (too_long) {
        return Next::TooLong;
    }
    if (separator_ == '\n' && path.ends_with('\r')) {
        path.pop_back();
    }
    if (!path.empty()) {
        return Next::Path;
    }
    while (next_argument_ < arguments_.size()) {
        path = arguments_[next_argument_++];
        return Next::Path;
    }
    return Next::End;
}

}  // namespace grimspire
