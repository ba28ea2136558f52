#include <cstring>

#include "console/screens.hpp"

namespace grimspire {
namespace {

// What the options and the failed writes add goes to standard error, as Unix tools do.
void report_write_failure(OutputSink& error, const WriteFailure& failure) {
    std::string message = "grimspire-inspect: write error: ";
    message += std::strerror(failure.error_number);
    message += '\n';
    try {
        error.write_all(message);
    } catch (const WriteFailure&) {
        // Nowhere left to say it; the status still tells.
    }
}

int run_menus(Console& console, SaveFile& save_file) {
    Session session{console, SaveImage{}};
    try {
        load_save_image(save_file, session.image);
    } catch (const LoadFailure& failure) {
        write_text(console, failure.what());
        return 1;
    }
    try {
        run_main_menu(session);
    } catch (const InputEnded&) {
        // With no more input nothing can be chosen: end as the Exit choice does.
        write_line(console, "Bye!\n");
    }
    return 0;
}

// Runs `body` on a console over `input` and `output`, and makes a failed write of its output,
// whenever it happens, the session's ending.
template <typename Body>
int with_console(InputSource& input, OutputSink& output, OutputSink& error, Body body) {
    Console console(input, output);
    try {
        const int status = body(console);
        console.flush();
        return status;
    } catch (const WriteFailure& failure) {
        report_write_failure(error, failure);
        return 1;
    }
}

}  // namespace

const SlotRecord& current_record(const Session& session) {
    return session.image.slots[session.image.current_slot];
}

int current_slot_number(const Session& session) {
    return static_cast<int>(session.image.current_slot) + 1;
}

void press_enter_to_return(Session& session) {
    write_line(session.console, "Press enter to return.");
    wait_for_enter(session.console);
}

int run_loaded_session(SaveFile& save_file, InputSource& input, OutputSink& output,
                       OutputSink& error) {
    return with_console(input, output, error,
                        [&save_file](Console& console) { return run_menus(console, save_file); });
}

int run_inspector(const std::vector<std::string>& arguments, InputSource& input, OutputSink& output,
                  OutputSink& error) {
    return with_console(input, output, error, [&arguments](Console& console) {
        // Both failures end with status 1 so that a script can tell them from a normal exit.
        if (arguments.empty()) {
            write_line(console, "I need a file name, doofus!\n");
            return 1;
        }
        const auto save_file = open_save_file(arguments.front().c_str());
        if (!save_file) {
            write_line(console, "Error: couldn't open the indicated input file.\n");
            return 1;
        }
        return run_menus(console, *save_file);
    });
}

}  // namespace grimspire
