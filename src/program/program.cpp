#include "program/program.hpp"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "command_line.hpp"
#include "comparison/comparison.hpp"
#include "error_lines.hpp"
#include "json/json_dump.hpp"
#include "run_steps.hpp"
#include "sandbox/sandbox.hpp"
#include "screens/screens.hpp"
#include "text/layout.hpp"
#include "watch_mode.hpp"

namespace grimspire {
namespace {

// A command line that asks for nothing this program does.
constexpr int USAGE_ERROR_STATUS = 2;

constexpr std::string_view NO_SAVE_PATH_MESSAGE = "I need a file name, doofus!\n\n";
constexpr std::string_view OPEN_FAILURE_MESSAGE =
    "Error: couldn't open the indicated input file.\n\n";

}  // namespace

void write_to_error(OutputSink& error, std::string_view message) {
    try {
        error.write_all(message);
    } catch (const WriteFailure&) {
        // Nowhere left to say it; the status still tells.
    }
}

// Anything but a regular file is refused, with the message that a file that cannot be positioned
// gives. What the open found out is known before the sandbox is entered.
std::optional<Refusal> refusal_of(const OpenedSaveFile& opened, const std::string& path) {
    if (opened.open_error != 0) {
        return Refusal{std::string(OPEN_FAILURE_MESSAGE),
                       open_failure_line(path, opened.open_error)};
    }
    // A path refused for what it names is not opened, and has no error of an open.
    if (opened.kind != FileKind::Regular) {
        return Refusal{seek_failure(0).message, refused_kind_line(path, opened.kind)};
    }
    if (opened.replaced || !opened.file) {
        return Refusal{std::string(OPEN_FAILURE_MESSAGE), replaced_while_opened_line(path)};
    }
    return std::nullopt;
}

// The real program holds nothing its parent left open once its saves are open: the saves are
// opened first, so that a path such as /dev/fd/N names what the parent handed down, and every
// other descriptor above standard error is closed before a byte is read. A run in a test's or the
// fuzzer's process closes nothing of its host's.
void close_inherited_keeping(Confinement confinement, std::span<const int> kept) {
    if (confinement == Confinement::Sandbox) {
        sandbox::close_inherited_descriptors(kept);
    }
}

ScreenWidth screens_width(const CommandLine& command) {
    return command.width ? ScreenWidth::given(*command.width) : ScreenWidth::terminal();
}

namespace {

int report_write_failure(OutputSink& error, const WriteFailure& failure) {
    write_to_error(error, write_failure_line(failure.error_number));
    return 1;
}

int report_usage_error(OutputSink& error, const std::string& line) {
    write_to_error(error, line);
    return USAGE_ERROR_STATUS;
}

// Writes `text` to `output` in one piece and returns `status`, or 1 when the write fails.
int write_whole(OutputSink& output, OutputSink& error, std::string_view text, int status) {
    try {
        output.write_all(text);
        return status;
    } catch (const WriteFailure& failure) {
        return report_write_failure(error, failure);
    }
}

// Gives up every call the rest of the run does not need, once its one or two saves are open.
bool confine(const DescriptorSaveFile& save_file, Confinement confinement, OutputSink& error,
             const DescriptorSaveFile* second_save_file = nullptr) {
    return confine_by(confinement, error, [&] {
        return sandbox::enter_sandbox(save_file.descriptor(), second_save_file != nullptr
                                                                  ? second_save_file->descriptor()
                                                                  : -1);
    });
}

// The line --version adds to the version: what of the sandbox the kernel offers, the Landlock ABI
// and seccomp filters, and whether this build uses them.
std::string sandbox_line() {
    const int abi = sandbox::landlock_abi();
    std::string line = "sandbox: Landlock ";
    line += abi > 0 ? "ABI " + std::to_string(abi) : std::string("none");
    line += sandbox::seccomp_filters_available() ? ", seccomp filters available"
                                                 : ", seccomp filters not available";
    if (!GRIMSPIRE_SANDBOX) {
        line += " (not used by this build)";
    }
    return line + "\n";
}

// The screens' own message goes to standard output, as the menus do, laid out as their screens
// are; the reason, for whoever reads standard error, after it.
int report_load_failure(Console& console, OutputSink& error, std::string_view name,
                        const LoadFailure& failure) {
    try {
        write_prose(console, failure.message);
        console.flush();
    } catch (const WriteFailure& write_failure) {
        report_write_failure(error, write_failure);
    }
    write_to_error(error, load_failure_line(name, failure));
    return 1;
}

// The real program holds nothing its parent left open once its saves are open: the saves are
// opened first, so that a path such as /dev/fd/N names what the parent handed down, and every
// other descriptor above standard error is closed before a byte is read. A run in a test's or the
// fuzzer's process closes nothing of its host's.
void close_inherited(Confinement confinement, std::initializer_list<const OpenedSaveFile*> saves) {
    std::array<int, sandbox::MAX_KEPT_DESCRIPTORS> kept{};
    std::size_t count = 0;
    for (const OpenedSaveFile* save : saves) {
        if (save->file && count < kept.size()) {
            kept[count++] = save->file->descriptor();
        }
    }
    close_inherited_keeping(confinement, std::span<const int>(kept.data(), count));
}

// A save file the run opened, under the path it was named by.
struct OpenedPath {
    const OpenedSaveFile& opened;
    const std::string& path;
};

// Standard output or error sent into a save file itself (`1<>save`, `>>save`) would write the
// screens over a file the program only reads, so the run stops before it writes a byte; the
// reason goes to standard error, for each save standard output is, unless standard error is a
// save too.
bool writes_into_a_save(std::initializer_list<OpenedPath> saves, const OutputSink& output,
                        OutputSink& error) {
    for (const OpenedPath& save : saves) {
        if (save.opened.identity && may_be_file(error.descriptor(), *save.opened.identity)) {
            return true;
        }
    }
    bool into_a_save = false;
    for (const OpenedPath& save : saves) {
        if (save.opened.identity && may_be_file(output.descriptor(), *save.opened.identity)) {
            write_to_error(error, output_into_save_line(save.path));
            into_a_save = true;
        }
    }
    return into_a_save;
}

void report_ignored(const CommandLine& command, OutputSink& error) {
    for (const std::string& ignored : command.ignored) {
        write_to_error(error, ignored_argument_line(ignored));
    }
}

// The two saves a comparison reads, kept off the stack together.
struct SaveAreas {
    SaveArea old_area;
    SaveArea new_area;
};

int compare_into(SaveAreas& areas, SaveFile& old_save, SaveFile& new_save,
                 const ComparisonRequest& request, OutputSink& output, OutputSink& error,
                 std::string_view old_name, std::string_view new_name) {
    SaveArea& old_area = areas.old_area;
    SaveArea& new_area = areas.new_area;
    bool loaded = true;
    const auto load = [&](SaveFile& file, SaveArea& area, std::string_view name) {
        try {
            load_save_area(file, area);
        } catch (const LoadFailure& failure) {
            write_to_error(error, load_failure_line(name, failure));
            loaded = false;
        }
    };
    load(old_save, old_area, old_name);
    const bool one_file = &new_save == &old_save;
    if (!one_file) {
        load(new_save, new_area, new_name);
    }
    if (!loaded) {
        return COMPARISON_TROUBLE_STATUS;
    }
    const Comparison comparison =
        compare_saves(old_area, one_file ? old_area : new_area, request.files);
    const std::string text =
        request.json ? comparison_json(comparison) : comparison_text(comparison, request.width);
    try {
        output.write_all(text);
    } catch (const WriteFailure& failure) {
        write_to_error(error, write_failure_line(failure.error_number));
        return COMPARISON_TROUBLE_STATUS;
    }
    return comparison.same() ? SAVES_SAME_STATUS : SAVES_DIFFER_STATUS;
}

int run_session_into(SaveImage& image, SaveFile& save_file, InputSource& input, OutputSink& output,
                     OutputSink& error, std::string_view file_name, ScreenWidth width) {
    Console console(input, output, width);
    try {
        Session session{console, image};
        try {
            load_save_image(save_file, session.image);
        } catch (const LoadFailure& failure) {
            return report_load_failure(console, error, file_name, failure);
        }
        run_main_menu(session);
        console.flush();
        return 0;
    } catch (const WriteFailure& failure) {
        return report_write_failure(error, failure);
    }
}

int dump_into(SaveImage& image, SaveFile& save_file, OutputSink& output, OutputSink& error,
              std::string_view file_name) {
    try {
        load_save_image(save_file, image);
    } catch (const LoadFailure& failure) {
        write_to_error(error, load_failure_line(file_name, failure));
        return 1;
    }
    return write_whole(output, error, json_dump_text(image), 0);
}

// Holds the save file that a run of the menus or the dump reads, opened, checked and confined
// to, with the record it is read into, or else the status the run ends with there, having said
// why. Every failure ends with status 1 so that a script can tell it from a normal exit. The menus
// also show their own message of a refusal on standard output; the dump's standard output carries
// only JSON.
struct Opening {
    OpenedSaveFile opened;
    std::unique_ptr<SaveImage> image;
    std::optional<int> ended;
};

Opening open_to_read(const CommandLine& command, OutputSink& output, OutputSink& error,
                     Confinement confinement, bool menus) {
    const std::string& path = command.argument;
    Opening opening{open_save_file(path.c_str()), nullptr, std::nullopt};
    close_inherited(confinement, {&opening.opened});
    if (writes_into_a_save({{opening.opened, path}}, output, error)) {
        opening.ended = 1;
        return opening;
    }
    report_ignored(command, error);
    if (const auto refused = refusal_of(opening.opened, path)) {
        const std::size_t width = menus ? width_now(screens_width(command), output) : 0;
        opening.ended =
            menus ? write_whole(output, error, laid_out_prose(refused->screen_message, width), 1)
                  : 1;
        write_to_error(error, refused->reason);
        return opening;
    }
    // Before the sandbox goes on, so that the confined run asks for no memory to read it into.
    opening.image = std::make_unique<SaveImage>();
    if (!confine(*opening.opened.file, confinement, error)) {
        opening.ended = 1;
    }
    return opening;
}

int run_menus_on(const CommandLine& command, InputSource& input, OutputSink& output,
                 OutputSink& error, Confinement confinement) {
    const Opening opening = open_to_read(command, output, error, confinement, true);
    return opening.ended ? *opening.ended
                         : run_session_into(*opening.image, *opening.opened.file, input, output,
                                            error, command.argument, screens_width(command));
}

int dump_file(const CommandLine& command, OutputSink& output, OutputSink& error,
              Confinement confinement) {
    const Opening opening = open_to_read(command, output, error, confinement, false);
    return opening.ended
               ? *opening.ended
               : dump_into(*opening.image, *opening.opened.file, output, error, command.argument);
}

// Both saves are opened, and checked as the dump checks its one, before either is read; each
// refusal is said, and any one ends the run. One path given twice is opened once.
int compare_files(const CommandLine& command, OutputSink& output, OutputSink& error,
                  Confinement confinement) {
    const std::string& old_path = command.argument;
    const std::string& new_path = command.new_path;
    const OpenedSaveFile old_opened = open_save_file(old_path.c_str());
    const bool one_file = new_path == old_path;
    const OpenedSaveFile new_opened =
        one_file ? OpenedSaveFile{} : open_save_file(new_path.c_str());
    close_inherited(confinement, {&old_opened, &new_opened});
    const bool into_a_save =
        one_file
            ? writes_into_a_save({{old_opened, old_path}}, output, error)
            : writes_into_a_save({{old_opened, old_path}, {new_opened, new_path}}, output, error);
    if (into_a_save) {
        return COMPARISON_TROUBLE_STATUS;
    }
    const auto refused = [&error](const OpenedSaveFile& opened, const std::string& path) {
        const auto refusal = refusal_of(opened, path);
        if (refusal) {
            write_to_error(error, refusal->reason);
        }
        return refusal.has_value();
    };
    const bool old_refused = refused(old_opened, old_path);
    if ((!one_file && refused(new_opened, new_path)) || old_refused) {
        return COMPARISON_TROUBLE_STATUS;
    }
    auto areas = std::make_unique<SaveAreas>();
    if (!confine(*old_opened.file, confinement, error,
                 one_file ? nullptr : new_opened.file.get())) {
        return COMPARISON_TROUBLE_STATUS;
    }
    // The text is one screen, laid out for the width it has as it is written.
    const std::size_t width = command.json ? 0 : width_now(screens_width(command), output);
    const ComparisonRequest request{command.json, command.files, width};
    DescriptorSaveFile& new_file = one_file ? *old_opened.file : *new_opened.file;
    return compare_into(*areas, *old_opened.file, new_file, request, output, error, old_path,
                        new_path);
}

}  // namespace

int run_comparison(SaveFile& old_save, SaveFile& new_save, const ComparisonRequest& request,
                   OutputSink& output, OutputSink& error, std::string_view old_name,
                   std::string_view new_name) {
    auto areas = std::make_unique<SaveAreas>();
    return compare_into(*areas, old_save, new_save, request, output, error, old_name, new_name);
}

int run_loaded_session(SaveFile& save_file, InputSource& input, OutputSink& output,
                       OutputSink& error, std::string_view file_name, ScreenWidth width) {
    auto image = std::make_unique<SaveImage>();
    return run_session_into(*image, save_file, input, output, error, file_name, width);
}

int run_json_dump(SaveFile& save_file, OutputSink& output, OutputSink& error,
                  std::string_view file_name) {
    auto image = std::make_unique<SaveImage>();
    return dump_into(*image, save_file, output, error, file_name);
}

int run_inspector(const std::vector<std::string>& arguments, InputSource& input, OutputSink& output,
                  OutputSink& error, Confinement confinement) {
    const CommandLine command = parse_command_line(arguments);
    using enum CommandLine::Action;
    const bool opens_saves = command.action == Menus || command.action == JsonDump ||
                             command.action == Compare || command.action == Batch ||
                             command.action == Watch;
    if (!opens_saves) {
        close_inherited(confinement, {});
    }
    switch (command.action) {
        case CommandLine::Action::Menus:
            return run_menus_on(command, input, output, error, confinement);
        case CommandLine::Action::JsonDump:
            return dump_file(command, output, error, confinement);
        case CommandLine::Action::Help:
            return write_whole(output, error, USAGE_TEXT, 0);
        case CommandLine::Action::Version:
            return write_whole(output, error, std::string(VERSION_LINE) + sandbox_line(), 0);
        case CommandLine::Action::NoSavePath: {
            const int status = write_whole(output, error, NO_SAVE_PATH_MESSAGE, 1);
            write_to_error(error, usage_error_line("no save file named"));
            return status;
        }
        case CommandLine::Action::UnknownOption:
            return report_usage_error(error, unknown_option_line(command.argument));
        case CommandLine::Action::JsonWithoutPath:
            return report_usage_error(
                error, usage_error_line("option '--json' needs the path of a save file"));
        case CommandLine::Action::Compare:
            if (command.paths.size() == 2 && !command.saves_from) {
                return compare_files(command, output, error, confinement);
            }
            return run_chain(command, input, output, error, confinement);
        case CommandLine::Action::Batch:
            return run_batch(command, input, output, error, confinement);
        case CommandLine::Action::OptionOutsideMode:
            return report_usage_error(error,
                                      option_outside_mode_line(*command.option, command.chooser));
        case CommandLine::Action::OptionWithoutValue:
            return report_usage_error(error, option_without_value_line(*command.option));
        case CommandLine::Action::BadOptionValue:
            return report_usage_error(error,
                                      bad_option_value_line(*command.option, command.argument));
        case CommandLine::Action::OptionTwice:
            return report_usage_error(error, option_twice_line(*command.option));
        case CommandLine::Action::DiffWithoutPaths:
            return report_usage_error(
                error, usage_error_line("option '--diff' needs two save files, OLD and NEW"));
        case CommandLine::Action::JsonPathAfter:
            return report_usage_error(
                error, json_path_after_line(command.argument, command.chooser != nullptr));
        case CommandLine::Action::OptionsClash:
            return report_usage_error(error, options_clash_line(*command.option, *command.chooser));
        case CommandLine::Action::NullWithoutList:
            return report_usage_error(error,
                                      usage_error_line("option '--null' needs '--saves-from'"));
        case CommandLine::Action::Watch:
            return watch_save(
                {command.argument, command.json_lines, command.files, screens_width(command)},
                output, error, confinement);
        case CommandLine::Action::WatchWithoutPath:
            return report_usage_error(
                error, usage_error_line("option '--watch' needs the path of a save file"));
        case CommandLine::Action::WatchPathAfterSave:
            return report_usage_error(error, watch_path_after_save_line(command.argument));
    }
    return USAGE_ERROR_STATUS;  // every action returns above
}

}  // namespace grimspire
