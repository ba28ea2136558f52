// A save file held in memory that positions like a file on disk: any offset can be reached, and
// a read past the end delivers nothing.
#pragma once

#include <cstddef>
#include <istream>
#include <streambuf>
#include <string>

namespace grimspire::fuzzing {

class MemorySaveBuffer : public std::streambuf {
  public:
    explicit MemorySaveBuffer(std::string bytes) : bytes_(std::move(bytes)) { position(0); }

  protected:
    pos_type seekoff(off_type offset, std::ios::seekdir direction, std::ios::openmode) override {
        off_type base = 0;
        if (direction == std::ios::cur) base = gptr() - eback();
        if (direction == std::ios::end) base = static_cast<off_type>(bytes_.size());
        return position(base + offset);
    }
    pos_type seekpos(pos_type target, std::ios::openmode) override {
        return position(static_cast<off_type>(target));
    }

  private:
    pos_type position(off_type target) {
        if (target < 0) return pos_type(off_type(-1));
        char* begin = bytes_.data();
        char* end = begin + bytes_.size();
        const auto clamped =
            static_cast<std::size_t>(target) < bytes_.size() ? begin + target : end;
        setg(begin, clamped, end);
        return pos_type(target);
    }

    std::string bytes_;
};

}  // namespace grimspire::fuzzing
