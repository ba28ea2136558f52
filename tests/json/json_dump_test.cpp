// The JSON dump read back by a real JSON parser and compared, field by field, with the values the
// fixture builder wrote into the save file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "fixture/save_fixture.hpp"
#include "json/awkward_save.hpp"
#include "save/save_image.hpp"
#include "support/screen_texts.hpp"
#include "support/session_runner.hpp"

namespace grimspire {
namespace {

using fixture::Bytes;
using fixture::SaveFixture;
using testing::awkward_save;

using Json = nlohmann::ordered_json;  // keeps the order of keys, so comparisons check it too

struct Dump {
    std::string output;
    std::string error;
    int status;
};

Dump dump_of(const Bytes& save) {
    MemorySaveFile file(save);
    StringOutput output;
    StringOutput error;
    const int status = run_json_dump(file, output, error);
    return {output.text(), error.text(), status};
}

Json parsed_dump(const Bytes& save) {
    const Dump dump = dump_of(save);
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.error, "");
    return Json::parse(dump.output);
}

// The rest of the line that follows `marker` in `text`.
std::string rest_of_line(const std::string& text, const std::string& marker) {
    const auto start = text.find(marker);
    if (start == std::string::npos) {
        ADD_FAILURE() << "no \"" << marker << "\" in:\n" << text;
        return {};
    }
    const auto from = start + marker.size();
    return text.substr(from, text.find('\n', from) - from);
}

// What the stats and equipment pages show for file `file` of `save`: the dump must agree.
struct PageTexts {
    std::string play_time;
    std::string action_card, attribute_card, armor, arm_1, arm_2;
};

PageTexts page_texts(const Bytes& save, std::size_t file) {
    const std::string pages =
        testing::run_session(save, "1\n" + std::to_string(file) + "\n2\n\n3\n\n7\n").output;
    const std::string equipment = pages.substr(pages.find(" - Current Equipment\n"));
    return {rest_of_line(pages, "\nElapsed time: "),
            rest_of_line(equipment, "\nAction Card    = "),
            rest_of_line(equipment, "\nAttribute Card = "),
            rest_of_line(equipment, "\nArmor: "),
            rest_of_line(equipment, "\nArm 1: "),
            rest_of_line(equipment, "\nArm 2: ")};
}

std::string class_title_of(std::size_t id) {
    for (const InventoryClass& item_class : INVENTORY_CLASSES) {
        if (item_class.first_id <= id && id <= item_class.last_id) {
            return std::string(item_class.title);
        }
    }
    return "no class lists item " + std::to_string(id);
}

Json stat_line(const SlotRecord& slot, StatSource source) {
    Json line = Json::object();
    for (const auto& [stat, key] : {std::pair{Stat::STR, "STR"}, std::pair{Stat::DEF, "DEF"},
                                    std::pair{Stat::INT, "INT"}, std::pair{Stat::LCK, "LCK"}}) {
        // The block is stored stat by stat, four sources each, as fixture::set_stat writes it.
        const std::size_t index =
            static_cast<std::size_t>(stat) * 4 + static_cast<std::size_t>(source);
        line[key] = static_cast<std::int16_t>(slot.stat_block[index]);
    }
    return line;
}

Json equipped(std::uint8_t stored, const std::string& name) {
    return {{"stored", stored}, {"name", name}};
}

// The dump's object for a slot in use, from the fixture's fields, the catalogue's tables and the
// pages' texts; `name` is the name as UTF-8.
Json expected_slot(const Bytes& save, std::size_t file, const SlotRecord& slot,
                   const std::string& name) {
    const PageTexts pages = page_texts(save, file);
    Json cards = Json::array();
    for (std::size_t row = 1; row <= CARDS_OWNED_COUNT; ++row) {
        if (slot.cards_owned[row - 1] != 0) cards.push_back(CARD_TABLE[row].name);
    }
    Json items = Json::array();
    for (std::size_t id = 1; id < ITEM_COUNT_SIZE; ++id) {
        if (slot.item_counts[id] == 0) continue;
        items.push_back({{"id", id},
                         {"name", ITEM_TABLE[id].name},
                         {"class", class_title_of(id)},
                         {"count", slot.item_counts[id]}});
    }
    Json relics = Json::array();
    for (std::size_t k = 0; k < RELICS_OWNED_COUNT; ++k) {
        if (slot.relics_owned[k] != 0) relics.push_back(RELIC_TABLE[k].name);
    }
    // The checksum as the file holds it, right or wrong.
    const auto slot_start = save.begin() + static_cast<std::ptrdiff_t>(16 + 976 * (file - 1));
    const Bytes image(slot_start, slot_start + 976);
    const std::uint8_t stored_sum = image[9];
    const std::uint8_t calculated_sum = fixture::slot_sum(image);
    using enum StatSource;
    return {
        {"file", file},
        {"in_use", true},
        {"name", name},
        {"play_time",
         {{"frames", static_cast<std::int32_t>(slot.play_time)}, {"text", pages.play_time}}},
        {"level", static_cast<std::int32_t>(slot.level)},
        {"experience", static_cast<std::int32_t>(slot.experience)},
        {"hp", static_cast<std::int32_t>(slot.hp)},
        {"mp", static_cast<std::int32_t>(slot.mp)},
        {"hearts", static_cast<std::int16_t>(slot.hearts)},
        {"max_hearts", static_cast<std::int16_t>(slot.max_hearts)},
        {"subweapon", static_cast<std::int32_t>(slot.subweapon)},
        {"stats",
         {{"base", stat_line(slot, Base)},
          {"equip", stat_line(slot, Equip)},
          {"dss", stat_line(slot, DSS)},
          {"unknown", stat_line(slot, Unnamed)}}},
        {"equipment",
         {{"action_card", equipped(slot.action_card, pages.action_card)},
          {"attribute_card", equipped(slot.attribute_card, pages.attribute_card)},
          {"armor", equipped(slot.armor, pages.armor)},
          {"arm_1", equipped(slot.arm_1, pages.arm_1)},
          {"arm_2", equipped(slot.arm_2, pages.arm_2)}}},
        {"dss_cards", cards},
        {"items", items},
        {"relics", relics},
        {"checksum",
         {{"stored", stored_sum},
          {"calculated", calculated_sum},
          {"matches", stored_sum == calculated_sum}}},
    };
}

Json slot_not_in_use(std::size_t file) {
    return {{"file", file}, {"in_use", false}};
}

TEST(JsonDumpTest, TheDemoSaveFieldByField) {
    const SaveFixture demo = fixture::demo_save();
    const Bytes save = demo.bytes();
    const Json dump = parsed_dump(save);
    ASSERT_EQ(dump.size(), 1u);
    ASSERT_EQ(dump.at("slots").size(), SLOT_COUNT);
    for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
        SCOPED_TRACE("file " + std::to_string(k + 1));
        const auto& slot = demo.slots[k];
        if (!slot) {
            EXPECT_EQ(dump["slots"][k], slot_not_in_use(k + 1));
            continue;
        }
        // The demo's names are plain letters: encoded again they give the bytes the slot holds.
        const std::string name = dump["slots"][k].value("name", "");
        EXPECT_EQ(fixture::name_of(name), slot->name);
        EXPECT_EQ(dump["slots"][k], expected_slot(save, k + 1, *slot, name));
    }
}

TEST(JsonDumpTest, AwkwardValuesFieldByField) {
    const SaveFixture awkward = awkward_save();
    const Bytes save = awkward.bytes();
    const Json dump = parsed_dump(save);
    const std::string odd_name = "\"\\\x1b\xc3\xa9\x7f\xc2\x9b\n\xc3\xbf";
    EXPECT_EQ(dump["slots"][0], expected_slot(save, 1, *awkward.slots[0], odd_name));
    EXPECT_EQ(dump["slots"][1], expected_slot(save, 2, *awkward.slots[1], "AB"));
    EXPECT_EQ(dump["slots"][2], slot_not_in_use(3));
    EXPECT_EQ(dump["slots"][7], expected_slot(save, 8, *awkward.slots[7], ""));
    // What the pages show, spelt out once for the values that need care.
    EXPECT_EQ(dump["slots"][0]["play_time"]["text"], "-1:00:00");
    EXPECT_EQ(dump["slots"][1]["play_time"]["text"], "00:00:-1");
    EXPECT_EQ(dump["slots"][0]["equipment"]["action_card"]["name"], "Unknown (11)");
    EXPECT_EQ(dump["slots"][0]["equipment"]["arm_1"]["name"], "Unknown (255)");
    EXPECT_EQ(dump["slots"][1]["equipment"]["action_card"], equipped(246, "Unknown (246)"));
    EXPECT_EQ(dump["slots"][1]["equipment"]["attribute_card"]["name"], "Mercury");
}

TEST(JsonDumpTest, NamesAreEscapedInTheTextItself) {
    const Dump dump = dump_of(awkward_save().bytes());
    // Controls as escapes, e acute and y diaeresis as UTF-8.
    EXPECT_NE(dump.output.find(
                  "\n      \"name\": \"\\\"\\\\\\u001b\xc3\xa9\\u007f\\u009b\\n\xc3\xbf\",\n"),
              std::string::npos)
        << dump.output;
}

// Every character a name can hold, eight to a slot: 1 to 255 but '@', whose stored byte is the
// zero that ends a name.
TEST(JsonDumpTest, EveryCharacterIsItsCodePointAndNoControlIsWrittenRaw) {
    std::vector<int> characters;
    for (int c = 1; c <= 255; ++c) {
        if (c != '@') characters.push_back(c);
    }
    const std::size_t per_save = NAME_LENGTH * SLOT_COUNT;
    for (std::size_t first = 0; first < characters.size(); first += per_save) {
        SaveFixture save;
        std::vector<std::string> expected_names(SLOT_COUNT);
        for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
            std::string letters;
            for (std::size_t i = 0; i < NAME_LENGTH; ++i) {
                const std::size_t at = first + k * NAME_LENGTH + i;
                if (at >= characters.size()) break;
                letters.push_back(static_cast<char>(characters[at]));
                // The parser's own reading of the code point, given as a \u escape.
                char escape[16];
                std::snprintf(escape, sizeof escape, "\"\\u%04x\"", characters[at]);
                expected_names[k] += Json::parse(escape).get<std::string>();
            }
            SlotRecord slot = fixture::slot_in_use();
            slot.name = fixture::name_of(letters);
            save.slots[k] = slot;
        }
        SCOPED_TRACE("from character " + std::to_string(characters[first]));
        const Dump dump = dump_of(save.bytes());
        const Json parsed = Json::parse(dump.output);
        for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
            EXPECT_EQ(parsed["slots"][k]["name"], expected_names[k]) << "file " << k + 1;
        }
        for (std::size_t at = 0; at < dump.output.size(); ++at) {
            const auto byte = static_cast<unsigned char>(dump.output[at]);
            const auto next =
                at + 1 < dump.output.size() ? static_cast<unsigned char>(dump.output[at + 1]) : 0;
            // Newlines only lay the document out; C1 controls would be C2 80 to C2 9F.
            EXPECT_TRUE((byte >= 0x20 || byte == '\n') && byte != 0x7F &&
                        !(byte == 0xC2 && next <= 0x9F))
                << "raw control character at " << at;
        }
    }
}

TEST(JsonDumpTest, LaidOutWithTwoSpacesAndKeysInSchemaOrder) {
    const Dump dump = dump_of(fixture::demo_save().bytes());
    EXPECT_EQ(dump.output, Json::parse(dump.output).dump(2) + "\n");
}

TEST(JsonDumpTest, ALoadFailureWritesOnlyTheProgramsLineToStandardError) {
    const Bytes demo = fixture::demo_save().bytes();
    for (const std::size_t length : {std::size_t{0}, std::size_t{1000}, SAVE_FILE_SIZE - 1}) {
        SCOPED_TRACE(length);
        const Dump dump = dump_of(fixture::resized(demo, length));
        EXPECT_EQ(dump.output, "");
        EXPECT_EQ(dump.error, "grimspire-inspect: 'save file': " + std::to_string(length) +
                                  " bytes, a save file holds at least 7824\n");
        EXPECT_EQ(dump.status, 1);
    }
}

// The action card byte counts action cards from 1; every byte past 10 is unknown, as on the
// equipment page, even where adding 10 in eight bits would wrap round into the table.
TEST(JsonDumpTest, ActionCardBytesPastTheTableAreUnknown) {
    const std::pair<std::uint8_t, const char*> cases[] = {
        {10, "Pluto"},          {11, "Unknown (11)"},   {245, "Unknown (245)"},
        {246, "Unknown (246)"}, {250, "Unknown (250)"}, {255, "Unknown (255)"},
    };
    for (const auto& [stored, name] : cases) {
        SCOPED_TRACE(int{stored});
        SaveFixture save;
        save.slots[0] = fixture::slot_in_use();
        save.slots[0]->action_card = stored;
        EXPECT_EQ(parsed_dump(save.bytes())["slots"][0]["equipment"]["action_card"],
                  equipped(stored, name));
    }
}

// A name byte decodes to a character value; the screens and the dump both write the character of
// that number in UTF-8, so a UTF-8 terminal shows the name the dump names.
TEST(JsonDumpTest, ScreensAndDumpNameTheSameCharacters) {
    SaveFixture save;
    save.slots[0] = fixture::slot_in_use();
    // No-break space, e acute, y diaeresis, then "A".
    fixture::set_stored_name(*save.slots[0], {0x60, 0xA9, 0xBF, 0x01, 0, 0, 0, 0});
    const std::string name =
        "\xC2\xA0\xC3\xA9\xC3\xBF"
        "A";

    EXPECT_EQ(parsed_dump(save.bytes())["slots"][0]["name"], name);
    const auto session = testing::run_session(save.bytes(), "1\n1\n2\n\n7\n");
    const std::array<std::string, SLOT_COUNT> entries = {
        name, "no file", "no file", "no file", "no file", "no file", "no file", "no file"};
    EXPECT_EQ(session.output.substr(0, session.output.find("\nFile 1: ")),
              testing::main_menu(1) + testing::file_list(entries, 1) + testing::main_menu(1));
    EXPECT_NE(session.output.find("\nFile 1: " + name + " - Stats\n"), std::string::npos);
}

}  // namespace
}  // namespace grimspire
