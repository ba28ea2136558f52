#include <array>
#include <cstdio>
#include <cstdlib>

#include "watch/watch.hpp"

namespace grimspire::watch {

// The year is written with at least four digits, as ISO 8601 writes the years 0 to 9999; the
// offset with its sign, hours and minutes, which is how the zones' offsets are given (a zone's
// seconds, as some historical ones have, are left out as RFC 3339 leaves them).
std::string format_time_stamp(const std::tm& local, long offset_seconds) {
    const char sign = offset_seconds < 0 ? '-' : '+';
    const long minutes = std::labs(offset_seconds) / 60;
    std::array<char, 64> text{};
    const int length =
        std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec, sign, minutes / 60, minutes % 60);
    return length > 0 ? std::string(text.data(), static_cast<std::size_t>(length)) : std::string();
}

}  // namespace grimspire::watch
