// The whole program behind one call, for main, the web page's entry, the tests and the fuzzer:
// the arguments and the streams go in, the exit status comes out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comparison/comparison.hpp"
#include "program/options.hpp"  // OPTIONS, every option run_inspector takes
#include "save/save_image.hpp"
#include "terminal/terminal.hpp"

namespace grimspire {

// Whether the program confines itself once the save file is open, before its first byte is read
// (src/sandbox/): the real program does, and closes every descriptor it inherited once its saves
// are open; a caller that runs sessions in its own process, such as a test or the fuzzer, does
// neither. A build with the sandbox off (GRIMSPIRE_SANDBOX) still closes them, but never confines.
enum class Confinement { None, Sandbox };

// Runs the whole program: `arguments` are those after the program name, options first, then the
// save file's path (two with --diff); what follows the path is ignored. Returns the exit status.
int run_inspector(const std::vector<std::string>& arguments, InputSource& input, OutputSink& output,
                  OutputSink& error, Confinement confinement = Confinement::None);

// Loads the already opened save file and runs the menus until Exit or the end of input, the
// screens laid out for `width`. A load failure shows its message on `output` and says why on
// `error`, naming the file `file_name`.
int run_loaded_session(SaveFile& save_file, InputSource& input, OutputSink& output,
                       OutputSink& error, std::string_view file_name = "save file",
                       ScreenWidth width = {});

// Loads the already opened save file and writes every slot to `output` as one JSON document. A
// load failure writes nothing to `output` and one line to `error` that says why, with status 1.
int run_json_dump(SaveFile& save_file, OutputSink& output, OutputSink& error,
                  std::string_view file_name = "save file");

// What a comparison of two saves shows: text or JSON, and every pair of files or one; the text
// laid out for `width` columns (0: as it is).
struct ComparisonRequest {
    bool json = false;
    std::optional<FilePair> files = std::nullopt;
    std::size_t width = 0;
};

// The exit statuses of a comparison, as diff and cmp give them.
inline constexpr int SAVES_SAME_STATUS = 0;
inline constexpr int SAVES_DIFFER_STATUS = 1;
inline constexpr int COMPARISON_TROUBLE_STATUS = 2;

// Loads the two already opened saves, compares them and writes the comparison to `output`:
// status 0 when nothing compared differs, 1 when something does. `new_save` may be `old_save`
// itself, which is then read once. A load failure writes nothing to `output` and a line to
// `error` for each save that failed, naming it, with status 2; so does a failed write.
int run_comparison(SaveFile& old_save, SaveFile& new_save, const ComparisonRequest& request,
                   OutputSink& output, OutputSink& error,
                   std::string_view old_name = "old save file",
                   std::string_view new_name = "new save file");

}  // namespace grimspire
