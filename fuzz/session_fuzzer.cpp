// Drives whole sessions with any save file and any input. The first two bytes give the length of
// the save file that follows; the rest is what the user types.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "console/console_io.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t wanted = static_cast<std::size_t>(data[0]) | (std::size_t{data[1]} << 8);
    const std::size_t save_length = wanted < size - 2 ? wanted : size - 2;
    const std::span<const std::uint8_t> bytes(data + 2, size - 2);

    grimspire::MemorySaveFile save_file(bytes.first(save_length));
    const auto typed = bytes.subspan(save_length);
    grimspire::StringInput input(std::string(typed.begin(), typed.end()));
    grimspire::StringOutput output;
    grimspire::StringOutput error;

    const int status = grimspire::run_loaded_session(save_file, input, output, error);
    const std::string& text = output.text();
    // Every session ends: a load failure with status 1, anything else as Exit does.
    if (status == 0 && !text.ends_with("Bye!\n\n")) __builtin_trap();
    if (status != 0 && status != 1) __builtin_trap();
    return 0;
}
