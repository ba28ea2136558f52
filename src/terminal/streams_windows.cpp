// The session's input and output over the C runtime's descriptors on Windows; streams_posix.cpp
// is the POSIX form. The entry (main_windows.cpp) puts them in binary mode, so that the bytes are
// those read and written on other systems. A read or a write there waits until it is done, a
// pipe's too: nothing is non-blocking, so nothing is waited for besides.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "terminal/terminal.hpp"

namespace grimspire {
namespace {

// At most what one call of the C runtime takes.
unsigned call_size(std::size_t size) {
    return static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

std::size_t DescriptorInput::read_some(std::span<char> buffer) {
    const int n = _read(descriptor_, buffer.data(), call_size(buffer.size()));
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void DescriptorOutput::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const int n = _write(descriptor_, bytes.data(), call_size(bytes.size()));
        if (n < 0) {
            throw WriteFailure{errno};
        }
        // The runtime reports a full disk so when the system took nothing.
        if (n == 0) {
            throw WriteFailure{ENOSPC};
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The console window's width, not its buffer's, which is often far wider than what is in view.
std::optional<std::size_t> DescriptorOutput::columns() const {
    // The runtime hands the handle out as an integer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (handle == INVALID_HANDLE_VALUE || GetConsoleScreenBufferInfo(handle, &info) == 0) {
        return std::nullopt;
    }
    const int width = info.srWindow.Right - info.srWindow.Left + 1;
    return width > 0 ? static_cast<std::size_t>(width) : 0;
}

}  // namespace grimspire
