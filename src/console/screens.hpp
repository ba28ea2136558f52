// The screens of the inspector, and what the JSON dump shares with them. Each screen reads the
// slot at the session's current_slot; only the file selection screen changes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// The play time as the stats page shows it, "HH:MM:SS" with as many hour digits as it takes.
std::string play_time_text(std::int32_t frames);

// What the slot wears, as the equipment page names it.
struct ShownEquipment {
    ShownCard action;
    ShownCard attribute;
    ShownItem armor;
    ShownItem arm_1;
    ShownItem arm_2;
};
ShownEquipment shown_equipment(const SlotRecord& record);

// Every slot of the image as one JSON document, for scripts (--json).
void write_json_dump(Console& console, const SaveImage& image);

}  // namespace grimspire
