#include "program/program.hpp"

#include <cstring>
#include <string_view>

#include "command_line.hpp"
#include "json/json_dump.hpp"
#include "sandbox/sandbox.hpp"
#include "screens/screens.hpp"

namespace grimspire {
namespace {

// A command line that asks for nothing this program does.
constexpr int USAGE_ERROR_STATUS = 2;

constexpr std::string_view NO_SAVE_PATH_MESSAGE = "I need a file name, doofus!\n\n";
constexpr std::string_view OPEN_FAILURE_MESSAGE =
    "Error: couldn't open the indicated input file.\n\n";

// What the options and the failed writes add goes to standard error, as Unix tools do.
void write_to_error(OutputSink& error, std::string_view message) {
    try {
        error.write_all(message);
    } catch (const WriteFailure&) {
        // Nowhere left to say it; the status still tells.
    }
}

int report_write_failure(OutputSink& error, const WriteFailure& failure) {
    write_to_error(error, std::string("grimspire-inspect: write error: ") +
                              std::strerror(failure.error_number) + '\n');
    return 1;
}

int report_usage_error(OutputSink& error, const std::string& problem) {
    write_to_error(error, "grimspire-inspect: " + problem + "\nTry 'grimspire-inspect --help'.\n");
    return USAGE_ERROR_STATUS;
}

// A finished text written in one piece, and the status it ends with unless the write fails.
int write_whole(OutputSink& output, OutputSink& error, std::string_view text, int status) {
    try {
        output.write_all(text);
        return status;
    } catch (const WriteFailure& failure) {
        return report_write_failure(error, failure);
    }
}

// Gives up every call the rest of the run does not need. False when the kernel has a sandbox but
// would not take this one: the run stops there, standard error saying why, before a byte of the
// save file is read. Without a sandbox at all the run goes on as it is.
bool confine(const DescriptorSaveFile& save_file, Confinement confinement, OutputSink& error) {
    if (!GRIMSPIRE_SANDBOX || confinement != Confinement::Sandbox) {
        return true;
    }
    const sandbox::Entry entry = sandbox::enter_sandbox(save_file.descriptor());
    if (entry.outcome != sandbox::Outcome::Refused) {
        return true;
    }
    write_to_error(error, std::string("grimspire-inspect: cannot enter the sandbox: ") +
                              std::strerror(entry.error_number) + '\n');
    return false;
}

int run_menus(SaveFile& save_file, InputSource& input, OutputSink& output, OutputSink& error) {
    Console console(input, output);
    try {
        Session session{console, SaveImage{}};
        int status = 0;
        try {
            load_save_image(save_file, session.image);
            run_main_menu(session);
        } catch (const LoadFailure& failure) {
            write_text(console, failure.what());
            status = 1;
        }
        console.flush();
        return status;
    } catch (const WriteFailure& failure) {
        return report_write_failure(error, failure);
    }
}

int run_menus_on(const std::string& path, InputSource& input, OutputSink& output, OutputSink& error,
                 Confinement confinement) {
    const auto save_file = open_save_file(path.c_str());
    // Both failures end with status 1 so that a script can tell them from a normal exit.
    if (!save_file) {
        return write_whole(output, error, OPEN_FAILURE_MESSAGE, 1);
    }
    if (!confine(*save_file, confinement, error)) {
        return 1;
    }
    return run_menus(*save_file, input, output, error);
}

int dump_file(const std::string& path, OutputSink& output, OutputSink& error,
              Confinement confinement) {
    const auto save_file = open_save_file(path.c_str());
    if (!save_file) {
        // The interactive program's message, written where the dump's failures go.
        write_to_error(error, OPEN_FAILURE_MESSAGE);
        return 1;
    }
    if (!confine(*save_file, confinement, error)) {
        return 1;
    }
    return run_json_dump(*save_file, output, error);
}

}  // namespace

int run_loaded_session(SaveFile& save_file, InputSource& input, OutputSink& output,
                       OutputSink& error) {
    return run_menus(save_file, input, output, error);
}

int run_json_dump(SaveFile& save_file, OutputSink& output, OutputSink& error) {
    SaveImage image;
    try {
        load_save_image(save_file, image);
    } catch (const LoadFailure& failure) {
        // Standard output carries only JSON; a script sees the status and nothing to parse.
        write_to_error(error, failure.what());
        return 1;
    }
    return write_whole(output, error, json_dump_text(image), 0);
}

int run_inspector(const std::vector<std::string>& arguments, InputSource& input, OutputSink& output,
                  OutputSink& error, Confinement confinement) {
    const CommandLine command = parse_command_line(arguments);
    switch (command.action) {
        case CommandLine::Action::Menus:
            return run_menus_on(command.argument, input, output, error, confinement);
        case CommandLine::Action::JsonDump:
            return dump_file(command.argument, output, error, confinement);
        case CommandLine::Action::Help:
            return write_whole(output, error, USAGE_TEXT, 0);
        case CommandLine::Action::Version:
            return write_whole(output, error, VERSION_LINE, 0);
        case CommandLine::Action::NoSavePath:
            return write_whole(output, error, NO_SAVE_PATH_MESSAGE, 1);
        case CommandLine::Action::UnknownOption:
            return report_usage_error(error, "unknown option '" + command.argument + "'");
        case CommandLine::Action::JsonWithoutPath:
            return report_usage_error(error, "option '--json' needs the path of a save file");
    }
    return USAGE_ERROR_STATUS;  // every action returns above
}

}  // namespace grimspire
