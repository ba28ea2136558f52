// The CSV rows: the header's columns in their order; the demo save's rows as their golden copy;
// read back under RFC 4180, every row as wide as the header and every value the dump's; each kind
// of path and name as a field; a refusal.
#include "csv/csv_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "json/awkward_save.hpp"
#include "json/json_dump.hpp"
#include "save/save_image.hpp"
#include "support/file_text.hpp"
#include "text/characters.hpp"

namespace grimspire {
namespace {

using fixture::Bytes;
using Json = nlohmann::ordered_json;
using Row = std::vector<std::string>;

SaveImage image_of(const Bytes& save) {
    MemorySaveFile file(save);
    SaveImage image;
    load_save_image(file, image);
    return image;
}

using testing::file_text;

std::string rows_of(std::string_view path, const Bytes& save) {
    std::string rows;
    append_csv_rows(rows, path, image_of(save));
    return rows;
}

// Reads `text` as RFC 4180 does: records ended by CR LF, fields separated by commas, a quoted
// field's quotes doubled. Fails the test on anything else: a bare CR or LF, a quote inside a
// field that is not quoted, text after a closing quote, a last record without its CR LF.
std::vector<Row> parsed_csv(std::string_view text) {
    std::vector<Row> rows;
    Row row;
    std::string field;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '"') {
            ++at;
            while (true) {
                if (at >= text.size()) {
                    ADD_FAILURE() << "a quoted field is not closed";
                    return rows;
                }
                if (text[at] == '"') {
                    if (at + 1 < text.size() && text[at + 1] == '"') {
                        field.push_back('"');
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field.push_back(text[at++]);
            }
        } else {
            while (at < text.size() && text[at] != ',' && text[at] != '\r') {
                EXPECT_NE(text[at], '"') << "a quote in a field that is not quoted";
                EXPECT_NE(text[at], '\n') << "a line feed without its carriage return";
                field.push_back(text[at++]);
            }
        }
        row.push_back(field);
        field.clear();
        if (at < text.size() && text[at] == ',') {
            ++at;
            if (at == text.size()) {
                ADD_FAILURE() << "the text ends after a comma";
            }
            continue;
        }
        if (text.substr(at, 2) != "\r\n") {
            ADD_FAILURE() << "a field is followed by neither a comma nor CR LF at " << at;
            return rows;
        }
        at += 2;
        rows.push_back(row);
        row.clear();
    }
    return rows;
}

TEST(CsvRowsTest, TheHeaderNamesEveryColumnInTheDumpsOrder) {
    EXPECT_EQ(csv_header(),
              "path,file,in_use,name,play_time.frames,play_time.text,level,experience,hp,mp,"
              "hearts,max_hearts,subweapon,"
              "stats.base.STR,stats.base.DEF,stats.base.INT,stats.base.LCK,"
              "stats.equip.STR,stats.equip.DEF,stats.equip.INT,stats.equip.LCK,"
              "stats.dss.STR,stats.dss.DEF,stats.dss.INT,stats.dss.LCK,"
              "stats.unknown.STR,stats.unknown.DEF,stats.unknown.INT,stats.unknown.LCK,"
              "equipment.action_card.stored,equipment.action_card.name,"
              "equipment.attribute_card.stored,equipment.attribute_card.name,"
              "equipment.armor.stored,equipment.armor.name,equipment.arm_1.stored,"
              "equipment.arm_1.name,equipment.arm_2.stored,equipment.arm_2.name,"
              "dss_cards,items,relics,checksum.stored,checksum.calculated,checksum.matches,error"
              "\r\n");
    EXPECT_EQ(parsed_csv(csv_header()).at(0).size(), csv_column_count());
}

TEST(CsvRowsTest, TheDemoSaveAsItsGoldenRows) {
    const std::string rows = rows_of("demo.sav", fixture::demo_save().bytes());
    EXPECT_TRUE(rows == file_text(GRIMSPIRE_SOURCE_DIR "/tests/csv/golden/demo_save.csv")) << rows;
}

// What the dump writes for `value`, as the CSV writes it: numbers in decimal, truths as true and
// false, texts as they are.
std::string as_field(const Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Each file's row holds the dump's values of it, under the header's names, and nothing else.
void expect_rows_hold_the_dump(const Bytes& save, std::string_view path) {
    const SaveImage image = image_of(save);
    const Json dump = Json::parse(json_dump_text(image));
    std::string text(csv_header());
    append_csv_rows(text, path, image);
    const std::vector<Row> rows = parsed_csv(text);
    ASSERT_EQ(rows.size(), 1 + SLOT_COUNT);
    const Row& header = rows[0];
    for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
        SCOPED_TRACE("file " + std::to_string(k + 1));
        const Row& row = rows[k + 1];
        ASSERT_EQ(row.size(), header.size());
        const Json& slot = dump["slots"][k];
        const Json& checksum = slot.contains("checksum") ? slot["checksum"] : Json();
        for (std::size_t column = 0; column < header.size(); ++column) {
            const std::string& name = header[column];
            SCOPED_TRACE(name);
            std::string expected;
            if (name == "path") {
                expected = terminal_safe_text(path);
            } else if (name == "error") {
                expected = "";
            } else if (name == "name" && slot["in_use"] == true) {
                // The dump's text made safe to show, as every text of the CSV is.
                expected = terminal_safe_text(slot["name"].get<std::string>());
            } else if (name.starts_with("checksum.")) {
                // The byte the slot stores, decoded or not.
                const SlotRecord& record = image.slots[k];
                const std::uint8_t stored = record.raw[slot_field::CHECKSUM.offset];
                const std::uint8_t calculated = slot_checksum(record.raw);
                expected = name == "checksum.stored"       ? std::to_string(stored)
                           : name == "checksum.calculated" ? std::to_string(calculated)
                           : calculated == stored          ? "true"
                                                           : "false";
                if (!checksum.is_null()) {
                    EXPECT_EQ(row[column], as_field(checksum[name.substr(9)]));
                }
            } else if (name == "dss_cards" || name == "items" || name == "relics") {
                expected = slot.contains(name) ? std::to_string(slot[name].size()) : "";
            } else {
                const Json pointer_value =
                    slot.value(Json::json_pointer("/" +
                                                  [&] {
                                                      std::string pointer = name;
                                                      for (char& c : pointer) {
                                                          c = c == '.' ? '/' : c;
                                                      }
                                                      return pointer;
                                                  }()),
                               Json());
                expected = pointer_value.is_null() ? "" : as_field(pointer_value);
            }
            EXPECT_EQ(row[column], expected);
        }
    }
}

Bytes every_byte_save(unsigned first) {
    Bytes save(SLOT_BASE_OFFSET, 0);
    for (unsigned k = 0; k < SLOT_COUNT; ++k) {
        save.push_back(SLOT_IN_USE_MARK);
        save.insert(save.end(), SLOT_SIZE - 1, static_cast<std::uint8_t>(first + k));
    }
    return save;
}

// A save whose files 2 and 6 were erased: not in use, their other bytes left as they were, the
// checksum byte of file 2 still matching them and that of file 6 not.
Bytes erased_save() {
    fixture::SaveFixture save;
    for (const std::size_t k : {1u, 5u}) {
        SlotRecord slot = fixture::slot_in_use();
        slot.in_use = false;
        slot.raw[0] = 0x00;
        slot.name = fixture::name_of("GHOST");
        slot.level = 7;
        save.slots[k] = slot;
    }
    save.stored_checksums[5] = 0x17;
    return save.bytes();
}

// The checksum of an erased file is that of the bytes it holds: the byte stored, the sum of the
// others, and whether they match, as for a file in use.
TEST(CsvRowsTest, AFileNotInUseGivesTheChecksumItStores) {
    const Bytes save = erased_save();
    const std::vector<Row> rows =
        parsed_csv(std::string(csv_header()) + rows_of("erased.sav", save));
    ASSERT_EQ(rows.size(), 1 + SLOT_COUNT);
    const auto column = [&rows](std::string_view name) {
        return static_cast<std::size_t>(std::find(rows[0].begin(), rows[0].end(), name) -
                                        rows[0].begin());
    };
    const std::size_t stored = column("checksum.stored");
    const std::size_t calculated = column("checksum.calculated");
    const std::size_t matches = column("checksum.matches");
    ASSERT_LT(matches, rows[0].size());
    const Bytes file_2(save.begin() + 16 + 976, save.begin() + 16 + 2 * 976);
    ASSERT_NE(fixture::slot_sum(file_2), 0);
    EXPECT_EQ(rows[2][column("in_use")], "false");
    EXPECT_EQ(rows[2][stored], std::to_string(fixture::slot_sum(file_2)));
    EXPECT_EQ(rows[2][calculated], std::to_string(fixture::slot_sum(file_2)));
    EXPECT_EQ(rows[2][matches], "true");
    EXPECT_EQ(rows[6][stored], "23");
    EXPECT_NE(rows[6][calculated], "23");
    EXPECT_EQ(rows[6][matches], "false");
    EXPECT_EQ(rows[1][stored], "0");
    EXPECT_EQ(rows[1][matches], "true");
}

TEST(CsvRowsTest, EachRowHoldsTheDumpsValuesOfItsFile) {
    expect_rows_hold_the_dump(erased_save(), "erased.sav");
    expect_rows_hold_the_dump(fixture::demo_save().bytes(), "demo.sav");
    expect_rows_hold_the_dump(fixture::demo_save_played_on().bytes(), "later, \"2\".sav");
    expect_rows_hold_the_dump(testing::awkward_save().bytes(), "awkward\n.sav");
    expect_rows_hold_the_dump(fixture::SaveFixture().bytes(), "empty.sav");
    for (unsigned first = 0; first < 256; first += SLOT_COUNT) {
        SCOPED_TRACE("every byte from " + std::to_string(first));
        expect_rows_hold_the_dump(every_byte_save(first), "x.sav");
    }
}

// Each kind of path as the first field of every row, quoted only where CSV needs it.
struct PathCase {
    const char* what;
    std::string path;
    std::string field;
};

TEST(CsvRowsTest, EachKindOfPathAsAField) {
    const std::vector<PathCase> cases = {
        {"plain", "saves/a.sav", "saves/a.sav"},
        {"with a space", "my save.sav", "my save.sav"},
        {"with a comma", "a,b.sav", "\"a,b.sav\""},
        {"with quotes", "say \"hi\".sav", "\"say \"\"hi\"\".sav\""},
        {"with a newline and a carriage return", "a\nb\rc", "a?b?c"},
        {"with a newline and a comma", "a\n,b", "\"a?,b\""},
        {"with ESC", "\x1b[2Ja.sav", "?[2Ja.sav"},
        {"with a bidi override",
         "\xe2\x80\xae"
         "vas.exe",
         "?vas.exe"},
        {"of Latin-1 bytes, not UTF-8", "caf\xe9.sav", "caf?.sav"},
        {"of UTF-8 letters", "caf\xc3\xa9.sav", "caf\xc3\xa9.sav"},
        {"empty", "", ""},
    };
    const Bytes demo = fixture::demo_save().bytes();
    for (const PathCase& path_case : cases) {
        SCOPED_TRACE(path_case.what);
        const std::string rows = rows_of(path_case.path, demo);
        std::size_t count = 0;
        for (std::size_t at = 0; at < rows.size(); at = rows.find("\r\n", at) + 2) {
            EXPECT_EQ(rows.substr(at, path_case.field.size() + 1), path_case.field + ",");
            ++count;
        }
        EXPECT_EQ(count, SLOT_COUNT);
        std::string refusal;
        append_csv_refusal_row(refusal, path_case.path, "why");
        EXPECT_EQ(refusal, path_case.field + std::string(csv_column_count() - 1, ',') + "why\r\n");
        for (const char c : rows + refusal) {
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_FALSE((byte < 0x20 && c != '\r' && c != '\n') || byte == 0x7F) << rows;
        }
    }
}

TEST(CsvRowsTest, ANameWithAQuoteIsQuotedAndItsControlsShownAsQuestionMarks) {
    const std::string rows = rows_of("a.sav", testing::awkward_save().bytes());
    // A quote, a backslash, ESC, e acute, DEL, CSI, a newline and y diaeresis.
    EXPECT_EQ(rows.substr(0, rows.find(",-216000,")),
              "a.sav,1,true,\"\"\"\\?\xc3\xa9???\xc3\xbf\"");
    fixture::SaveFixture save;
    SlotRecord slot = fixture::slot_in_use();
    slot.name = fixture::name_of("A,B\xad");  // a comma and a soft hyphen
    save.slots[0] = slot;
    const std::string comma = rows_of("a.sav", save.bytes());
    EXPECT_EQ(comma.substr(0, comma.find(",0,00:00:00,")), "a.sav,1,true,\"A,B?\"");
}

TEST(CsvRowsTest, ARefusalIsOneRowOfThePathAndTheReason) {
    std::string text(csv_header());
    append_csv_refusal_row(text, "gone, really.sav",
                           "cannot open 'gone, really.sav': No such file or directory");
    const std::vector<Row> rows = parsed_csv(text);
    ASSERT_EQ(rows.size(), 2U);
    Row expected(csv_column_count());
    expected.front() = "gone, really.sav";
    expected.back() = "cannot open 'gone, really.sav': No such file or directory";
    EXPECT_EQ(rows[1], expected);
}

}  // namespace
}  // namespace grimspire
