// The inspector's menus and pages. Each page reads the slot at the image's current_slot; only
// the file selection changes it.
#pragma once

#include "save/save_image.hpp"
#include "terminal/terminal.hpp"

namespace grimspire {

struct Session {
    Console& console;
    SaveImage& image;  // the caller's: the program keeps it off a stack that may be small
};

// Shows the main menu and every page reached from it, until Exit or the end of input.
void run_main_menu(Session& session);

}  // namespace grimspire
