#include <filesystem>
#include <fstream>
#include <system_error>

#include "console/screens.hpp"

namespace grimspire {

const SlotRecord& current_record(const Session& session) {
    return session.image.slots[session.image.current_slot];
}

int current_slot_number(const Session& session) {
    return static_cast<int>(session.image.current_slot) + 1;
}

void press_enter_to_return(Session& session) {
    flush_output(session.console);
    write_line(session.console, "Press enter to return.");
    wait_for_enter(session.console);
}

int run_loaded_session(std::istream& save_file, std::istream& input, std::ostream& output) {
    Session session{Console{input, output}, SaveImage{}};
    try {
        load_save_image(save_file, session.image);
    } catch (const LoadFailure& failure) {
        write_text(session.console, failure.what());
        flush_output(session.console);
        return 1;
    }
    try {
        run_main_menu(session);
    } catch (const InputEnded&) {
        // With no more input nothing can be chosen: end as the Exit choice does.
        write_line(session.console, "Bye!\n");
    }
    flush_output(session.console);
    return 0;
}

int run_inspector(const std::vector<std::string>& arguments, std::istream& input,
                  std::ostream& output) {
    Console console{input, output};
    // Both failures end with status 1 so that a script can tell them from a normal exit.
    if (arguments.empty()) {
        write_line(console, "I need a file name, doofus!\n");
        flush_output(console);
        return 1;
    }
    // A named pipe cannot be positioned, so it could never load; opening one that nobody writes
    // to would wait forever. Hand the loader a stream that cannot seek: it reports the failure.
    std::error_code ignored;
    if (std::filesystem::status(arguments.front(), ignored).type() ==
        std::filesystem::file_type::fifo) {
        std::istream unseekable(nullptr);
        return run_loaded_session(unseekable, input, output);
    }
    std::ifstream save_file(arguments.front(), std::ios::in | std::ios::binary);
    if (!save_file.is_open()) {
        write_line(console, "Error: couldn't open the indicated input file.\n");
        flush_output(console);
        return 1;
    }
    return run_loaded_session(save_file, input, output);
}

}  // namespace grimspire
