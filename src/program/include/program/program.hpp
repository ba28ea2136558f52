// The whole program behind one call, for main, the web page's entry, the tests and the fuzzer:
// the arguments and the streams go in, the exit status comes out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "save/save_image.hpp"
#include "terminal/terminal.hpp"

namespace grimspire {

// Whether the program confines itself once the save file is open, before its first byte is read
// (src/sandbox/): the real program does; a caller that runs sessions in its own process, such as
// a test or the fuzzer, does not. A build with the sandbox off (GRIMSPIRE_SANDBOX) never does.
enum class Confinement { None, Sandbox };

// Runs the whole program: `arguments` are those after the program name, options first, then the
// save file's path; what follows the path is ignored. Returns the exit status.
int run_inspector(const std::vector<std::string>& arguments, InputSource& input, OutputSink& output,
                  OutputSink& error, Confinement confinement = Confinement::None);

// Loads the already opened save file and runs the menus until Exit or the end of input. A load
// failure shows its message on `output` and says why on `error`, naming the file `file_name`.
int run_loaded_session(SaveFile& save_file, InputSource& input, OutputSink& output,
                       OutputSink& error, std::string_view file_name = "save file");

// Loads the already opened save file and writes every slot to `output` as one JSON document. A
// load failure writes nothing to `output` and one line to `error` that says why, with status 1.
int run_json_dump(SaveFile& save_file, OutputSink& output, OutputSink& error,
                  std::string_view file_name = "save file");

}  // namespace grimspire
