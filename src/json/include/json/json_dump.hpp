// The JSON dump (--json): every slot of a save image as one document, for scripts.
#pragma once

#include <string>

#include "json/json_writer.hpp"
#include "save/save_image.hpp"

namespace grimspire {

// The whole document, its last line ended by a newline. Compact, it is what the JSON Lines record
// of the save holds, less the path, which the tests compare it with.
std::string json_dump_text(const SaveImage& image,
                           JsonWriter::Layout layout = JsonWriter::Layout::Indented);

}  // namespace grimspire
