#include <cstring>

#include "console/command_line.hpp"
#include "console/screens.hpp"

namespace grimspire {
namespace {

// A command line that asks for nothing this program does.
constexpr int USAGE_ERROR_STATUS = 2;

// What the options and the failed writes add goes to standard error, as Unix tools do.
void write_to_error(OutputSink& error, std::string_view message) {
    try {
        error.write_all(message);
    } catch (const WriteFailure&) {
        // Nowhere left to say it; the status still tells.
    }
}

void report_write_failure(OutputSink& error, const WriteFailure& failure) {
    write_to_error(error, std::string("grimspire-inspect: write error: ") +
                              std::strerror(failure.error_number) + '\n');
}

int report_usage_error(OutputSink& error, const std::string& problem) {
    write_to_error(error, "grimspire-inspect: " + problem + "\nTry 'grimspire-inspect --help'.\n");
    return USAGE_ERROR_STATUS;
}

void write_open_failure(Console& console) {
    write_line(console, "Error: couldn't open the indicated input file.\n");
}

int run_menus(Console& console, SaveFile& save_file) {
    Session session{console, SaveImage{}};
    try {
        load_save_image(save_file, session.image);
    } catch (const LoadFailure& failure) {
        write_text(console, failure.what());
        return 1;
    }
    run_main_menu(session);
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

int run_json_dump(SaveFile& save_file, OutputSink& output, OutputSink& error) {
    StringInput no_input({});
    return with_console(no_input, output, error, [&](Console& console) {
        SaveImage image;
        try {
            load_save_image(save_file, image);
        } catch (const LoadFailure& failure) {
            // Standard output carries only JSON; a script sees the status and nothing to parse.
            write_to_error(error, failure.what());
            return 1;
        }
        write_json_dump(console, image);
        return 0;
    });
}

int run_inspector(const std::vector<std::string>& arguments, InputSource& input, OutputSink& output,
                  OutputSink& error) {
    const CommandLine command = parse_command_line(arguments);
    const auto show = [&](std::string_view text) {
        return with_console(input, output, error, [text](Console& console) {
            write_text(console, text);
            return 0;
        });
    };
    using enum CommandLine::Action;
    switch (command.action) {
        case Help:
            return show(USAGE_TEXT);
        case Version:
            return show(VERSION_LINE);
        case UnknownOption:
            return report_usage_error(error, "unknown option '" + command.argument + "'");
        case JsonWithoutPath:
            return report_usage_error(error, "option '--json' needs the path of a save file");
        case JsonDump: {
            const auto save_file = open_save_file(command.argument.c_str());
            if (!save_file) {
                // The interactive program's message, written where the dump's failures go.
                return with_console(input, error, error, [](Console& console) {
                    write_open_failure(console);
                    return 1;
                });
            }
            return run_json_dump(*save_file, output, error);
        }
        case NoSavePath:
        case Menus:
            break;
    }
    return with_console(input, output, error, [&command](Console& console) {
        // Both failures end with status 1 so that a script can tell them from a normal exit.
        if (command.action == NoSavePath) {
            write_line(console, "I need a file name, doofus!\n");
            return 1;
        }
        const auto save_file = open_save_file(command.argument.c_str());
        if (!save_file) {
            write_open_failure(console);
            return 1;
        }
        return run_menus(console, *save_file);
    });
}

}  // namespace grimspire
