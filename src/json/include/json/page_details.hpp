// The details that the web page's overview shows beside the JSON dump: what the catalogue says of
// each card, item and relic that a file holds or wears, as the screens show it, and the names the
// overview labels the dump's stats and equipment with. For the page alone; the dump stays the
// document that --json writes.
#pragma once

#include <string>

#include "save/save_image.hpp"

namespace grimspire {

// Returns the details of `image` as one compact JSON document, ended by a newline:
// {"labels": {...}, "slots": [...]}, an entry in "slots" for each slot, null for one not in use.
std::string page_details_text(const SaveImage& image);

}  // namespace grimspire
