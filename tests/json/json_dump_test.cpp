// The JSON dump: the demo save's whole dump against its golden copy, and read back by a real JSON
// parser for the values that need care.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "json/awkward_save.hpp"
#include "save/save_image.hpp"
#include "support/file_text.hpp"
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

Json equipped(std::uint8_t stored, const std::string& name) {
    return {{"stored", stored}, {"name", name}};
}

using testing::file_text;

// The whole dump of the demo save, as a script reads it, byte for byte.
TEST(JsonDumpTest, TheDemoSaveAsItsGoldenDump) {
    const Dump dump = dump_of(fixture::demo_save().bytes());
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.error, "");
    EXPECT_TRUE(dump.output == file_text(GRIMSPIRE_SOURCE_DIR "/tests/json/golden/demo_save.json"))
        << dump.output;
}

// The values that need care, each spelt out: numbers at the edges of their widths, card rows and
// item ids past the tables, id 0 not listed, a wrong checksum, a name ended by 0xC0, a full slot
// whose mark says it is not in use, a slot in use with every field zero.
TEST(JsonDumpTest, AwkwardValuesAsWritten) {
    const Json dump = parsed_dump(awkward_save().bytes());
    const Json expected = Json::parse(R"json([
      {"file": 1, "in_use": true, "name": "\"\\\u001b\u00e9\u007f\u009b\n\u00ff",
       "play_time": {"frames": -216000, "text": "-1:00:00"},
       "level": -2147483648, "experience": -2, "hp": -1, "mp": -2147483648,
       "hearts": -32768, "max_hearts": -1, "subweapon": 2147483647,
       "stats": {"base": {"STR": -1, "DEF": -8445, "INT": -16889, "LCK": -25333},
                 "equip": {"STR": -2112, "DEF": -10556, "INT": -19000, "LCK": -27444},
                 "dss": {"STR": -4223, "DEF": -12667, "INT": -21111, "LCK": -29555},
                 "unknown": {"STR": -6334, "DEF": -14778, "INT": -23222, "LCK": -32768}},
       "equipment": {"action_card": {"stored": 11, "name": "Unknown (11)"},
                     "attribute_card": {"stored": 21, "name": "Unknown (21)"},
                     "armor": {"stored": 55, "name": "Unknown (55)"},
                     "arm_1": {"stored": 255, "name": "Unknown (255)"},
                     "arm_2": {"stored": 0, "name": "None"}},
       "dss_cards": ["Salamander", "Mercury", "Pluto"],
       "items": [{"id": 23, "name": "Double Grips", "class": "Paired Armbands", "count": 1},
                 {"id": 54, "name": "Heart Mega", "class": "Usable Items", "count": 255}],
       "relics": ["Last Key"],
       "checksum": {"stored": 90, "calculated": 18, "matches": false}},
      {"file": 2, "in_use": true, "name": "AB",
       "play_time": {"frames": -60, "text": "00:00:-1"},
       "level": 0, "experience": 0, "hp": 0, "mp": 0, "hearts": 0, "max_hearts": 0,
       "subweapon": 0,
       "stats": {"base": {"STR": 0, "DEF": 0, "INT": 0, "LCK": 0},
                 "equip": {"STR": 0, "DEF": 0, "INT": 0, "LCK": 0},
                 "dss": {"STR": 0, "DEF": 0, "INT": 0, "LCK": 0},
                 "unknown": {"STR": 0, "DEF": 0, "INT": 0, "LCK": 0}},
       "equipment": {"action_card": {"stored": 246, "name": "Unknown (246)"},
                     "attribute_card": {"stored": 11, "name": "Mercury"},
                     "armor": {"stored": 0, "name": "None"},
                     "arm_1": {"stored": 0, "name": "None"},
                     "arm_2": {"stored": 0, "name": "None"}},
       "dss_cards": [], "items": [], "relics": [],
       "checksum": {"stored": 135, "calculated": 135, "matches": true}},
      {"file": 3, "in_use": false},
      {"file": 4, "in_use": false},
      {"file": 5, "in_use": false},
      {"file": 6, "in_use": false},
      {"file": 7, "in_use": false},
      {"file": 8, "in_use": true, "name": "",
       "play_time": {"frames": 0, "text": "00:00:00"},
       "level": 0, "experience": 0, "hp": 0, "mp": 0, "hearts": 0, "max_hearts": 0,
       "subweapon": 0,
       "stats": {"base": {"STR": 0, "DEF": 0, "INT": 0, "LCK": 0},
                 "equip": {"STR": 0, "DEF": 0, "INT": 0, "LCK": 0},
                 "dss": {"STR": 0, "DEF": 0, "INT": 0, "LCK": 0},
                 "unknown": {"STR": 0, "DEF": 0, "INT": 0, "LCK": 0}},
       "equipment": {"action_card": {"stored": 0, "name": "None"},
                     "attribute_card": {"stored": 0, "name": "None"},
                     "armor": {"stored": 0, "name": "None"},
                     "arm_1": {"stored": 0, "name": "None"},
                     "arm_2": {"stored": 0, "name": "None"}},
       "dss_cards": [], "items": [], "relics": [],
       "checksum": {"stored": 255, "calculated": 255, "matches": true}}
    ])json");
    ASSERT_EQ(dump.at("slots").size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(dump["slots"][k], expected[k]) << "file " << k + 1;
    }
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
