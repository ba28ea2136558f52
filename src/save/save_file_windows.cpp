// The save file on disk through the Windows API and the C runtime's descriptors;
// save_file_posix.cpp is the POSIX form.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <string_view>

#include "save/save_image.hpp"

namespace grimspire {

DescriptorSaveFile::~DescriptorSaveFile() {
    _close(descriptor_);
}

bool DescriptorSaveFile::seek(std::uint64_t offset) {
    if (_lseeki64(descriptor_, static_cast<long long>(offset), SEEK_SET) == -1) {
        error_ = errno;
        return false;
    }
    return true;
}

// The C runtime has no gathering read: one read per piece, as many as it takes to fill it.
std::size_t DescriptorSaveFile::read(std::span<const std::span<std::uint8_t>> pieces) {
    std::size_t delivered = 0;
    for (const std::span<std::uint8_t> piece : pieces) {
        std::size_t filled = 0;
        while (filled < piece.size()) {
            const auto wanted =
                static_cast<unsigned>(std::min<std::size_t>(piece.size() - filled, INT_MAX));
            const int n = _read(descriptor_, piece.data() + filled, wanted);
            if (n < 0) {
                error_ = errno;
            }
            if (n <= 0) {
                return delivered;
            }
            filled += static_cast<std::size_t>(n);
            delivered += static_cast<std::size_t>(n);
        }
    }
    return delivered;
}

namespace {

// The path as Windows names files, in UTF-16. The entry (main_windows.cpp) writes each argument
// in UTF-8, a surrogate without its pair as if it were a character (as WTF-8 does), so that every
// name Windows can hold comes back here as it was. Bytes that are no character, which the
// command line cannot give, each become U+FFFD and name no file.
std::wstring wide_path(std::string_view path) {
    std::wstring wide;
    wide.reserve(path.size());
    std::size_t at = 0;
    while (at < path.size()) {
        const auto lead = static_cast<unsigned char>(path[at]);
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        constexpr std::uint32_t LEAD_BITS[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        constexpr std::uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
        std::uint32_t point = lead & LEAD_BITS[length];
        bool valid = length > 0 && at + length <= path.size();
        for (std::size_t i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(path[at + i]);
            valid = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3FU);
        }
        if (!valid || point < SMALLEST[length] || point > 0x10FFFF) {
            wide.push_back(L'\uFFFD');
            ++at;
            continue;
        }
        if (point >= 0x10000) {
            point -= 0x10000;
            wide.push_back(static_cast<wchar_t>(0xD800 + (point >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + (point & 0x3FF)));
        } else {
            wide.push_back(static_cast<wchar_t>(point));
        }
        at += length;
    }
    return wide;
}

// The errno that the C runtime's own open gives for the system's error, so that the reason is
// the runtime's strerror text, worded the same on every Windows in every language.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_LOCK_VIOLATION:
        case ERROR_NETWORK_ACCESS_DENIED:
        case ERROR_DRIVE_LOCKED:
            return EACCES;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_NOT_ENOUGH_QUOTA:
            return ENOMEM;
        default:
            break;
    }
    // The write-protected disk, the sharing violation and their neighbours.
    if (error >= ERROR_WRITE_PROTECT && error <= ERROR_SHARING_BUFFER_EXCEEDED) {
        return EACCES;
    }
    return EINVAL;
}

}  // namespace

OpenedSaveFile open_save_file(const char* path) {
    OpenedSaveFile opened;
    // Shared with every writer, as a save the emulator still holds open must open too. A folder
    // opens only with backup semantics, and is then refused as a folder, as on other systems.
    // Opening never waits: a named pipe without a free end fails at once.
    HANDLE handle = CreateFileW(wide_path(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        opened.open_error = errno_of(GetLastError());
        return opened;
    }
    std::optional<std::uint64_t> size;
    BY_HANDLE_FILE_INFORMATION information{};
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_CHAR) {
        opened.kind = FileKind::CharacterDevice;
    } else if (type == FILE_TYPE_PIPE) {
        opened.kind = FileKind::Pipe;
    } else if (type == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information)) {
        const bool folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        opened.kind = folder ? FileKind::Directory : FileKind::Regular;
        opened.identity = FileIdentity{
            information.dwVolumeSerialNumber,
            (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
        if (!folder) {
            size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
        }
    }
    // The C runtime keeps descriptors 0 to 2 for the standard streams even when they have no
    // handle, so the save file's is never one of them.
    const int descriptor =
        _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        opened.open_error = errno;
        opened.identity.reset();
        CloseHandle(handle);
        return opened;
    }
    opened.file = std::make_unique<DescriptorSaveFile>(descriptor, size);
    return opened;
}

}  // namespace grimspire
