// Drives whole sessions with any save file and any input. The first two bytes give the length of
// the save file that follows; the rest is what the user types.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "console/console_io.hpp"
#include "memory_save_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t wanted = static_cast<std::size_t>(data[0]) | (std::size_t{data[1]} << 8);
    const std::size_t save_length = wanted < size - 2 ? wanted : size - 2;
    const char* bytes = reinterpret_cast<const char*>(data) + 2;

    grimspire::fuzzing::MemorySaveBuffer save_buffer(std::string(bytes, save_length));
    std::istream save_file(&save_buffer);
    std::istringstream input(std::string(bytes + save_length, size - 2 - save_length));
    std::ostringstream output;

    const int status = grimspire::run_loaded_session(save_file, input, output);
    const std::string& text = output.str();
    // Every session ends: a load failure with status 1, anything else as Exit does.
    if (status == 0 && !text.ends_with("Bye!\n\n")) __builtin_trap();
    if (status != 0 && status != 1) __builtin_trap();
    return 0;
}
