// The screens of the inspector. Each reads the slot at the session's current_slot; only the file
// selection screen changes it.
#pragma once

#include <cstddef>

#include "catalogue/catalogue.hpp"
#include "console/console_io.hpp"
#include "save/save_image.hpp"

namespace grimspire {

struct Session {
    Console& console;
    SaveImage image;
};

const SlotRecord& current_record(const Session& session);
int current_slot_number(const Session& session);  // 1..8, as the screens show it

void run_main_menu(Session& session);
void select_file_screen(Session& session);
void show_stats_screen(Session& session);
void show_equipment_screen(Session& session);
void run_dss_screen(Session& session);
void run_inventory_screen(Session& session);
void run_item_list_screen(Session& session, const InventoryClass& item_class);
void show_relics_screen(Session& session);
void show_checksum_screen(Session& session);

// Shared ending of every page that only shows: flush, prompt, wait for Enter.
void press_enter_to_return(Session& session);

}  // namespace grimspire
