// The JSON dump (--json): every slot of a save image as one document, for scripts.
#pragma once

#include <string>

#include "save/save_image.hpp"

namespace grimspire {

// The whole document, its last line ended by a newline.
std::string json_dump_text(const SaveImage& image);

}  // namespace grimspire
