// What the screens share: one function per page, and the pieces every page is made of.
#pragma once

#include <string>
#include <string_view>

#include "catalogue/catalogue.hpp"
#include "screens/screens.hpp"
#include "slot_view/slot_view.hpp"

namespace grimspire {

const SlotRecord& current_record(const Session& session);
int current_slot_number(const Session& session);  // 1..8, as the screens show it

void select_file_screen(Session& session);
void show_stats_screen(Session& session);
void show_equipment_screen(Session& session);
void run_dss_screen(Session& session);
void run_inventory_screen(Session& session);
void run_item_list_screen(Session& session, const InventoryClass& item_class);
void show_relics_screen(Session& session);
void show_checksum_screen(Session& session);

// The rules under headings: menus have the short one, pages that only show the long one.
inline constexpr std::string_view SHORT_RULE = "--------------------------------------------------";
inline constexpr std::string_view LONG_RULE =
    "------------------------------------------------------------";

// "File N: NAME - TITLE" for the current slot, and its rule.
void write_slot_heading(Session& session, std::string_view title, std::string_view rule);

// Shared ending of every page that only shows: prompt, wait for Enter.
void press_enter_to_return(Session& session);

}  // namespace grimspire
