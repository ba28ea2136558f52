// The JSON Lines records: the slots of a save record are the dump's, byte for byte as the dump's
// writer writes them compact and value for value as a parser reads both; the demo save's record
// as its golden copy; each kind of path as the record holds it; a refusal.
#include "json/json_lines.hpp"

#include <gtest/gtest.h>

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

namespace grimspire {
namespace {

using fixture::Bytes;
using Json = nlohmann::ordered_json;  // keeps the order of keys, so comparisons check it too

SaveImage image_of(const Bytes& save) {
    MemorySaveFile file(save);
    SaveImage image;
    load_save_image(file, image);
    return image;
}

using testing::file_text;

// Eight slots in use, slot k holding `first + k` in each of its other bytes: together the saves
// put every byte value in every name character, card, item id and count, and every number with
// its top bit set and clear.
Bytes every_byte_save(unsigned first) {
    Bytes save(SLOT_BASE_OFFSET, 0);
    for (unsigned k = 0; k < SLOT_COUNT; ++k) {
        save.push_back(SLOT_IN_USE_MARK);
        save.insert(save.end(), SLOT_SIZE - 1, static_cast<std::uint8_t>(first + k));
    }
    return save;
}

struct NamedSave {
    std::string name;
    Bytes bytes;
};

std::vector<NamedSave> saves_to_compare() {
    std::vector<NamedSave> saves = {
        {"demo", fixture::demo_save().bytes()},
        {"demo played on", fixture::demo_save_played_on().bytes()},
        {"awkward", testing::awkward_save().bytes()},
        {"empty", fixture::SaveFixture().bytes()},
    };
    for (unsigned first = 0; first < 256; first += SLOT_COUNT) {
        saves.push_back({"every byte from " + std::to_string(first), every_byte_save(first)});
    }
    return saves;
}

std::string record_of(std::string_view path, const Bytes& save) {
    std::string record;
    append_save_record(record, path, image_of(save));
    return record;
}

// The record's slots are the compact dump's, byte for byte, and the pretty dump's as parsed.
TEST(JsonLinesTest, TheSlotsOfASaveRecordAreTheDumps) {
    for (const NamedSave& save : saves_to_compare()) {
        SCOPED_TRACE(save.name);
        const SaveImage image = image_of(save.bytes);
        const std::string record = record_of("a.sav", save.bytes);
        const std::string compact_dump = json_dump_text(image, JsonWriter::Layout::Compact);
        EXPECT_EQ(record,
                  "{\"path\":\"a.sav\"," + compact_dump.substr(1, compact_dump.size() - 2) + "\n");
        const Json parsed = Json::parse(record);
        EXPECT_EQ(parsed.at("slots"), Json::parse(json_dump_text(image)).at("slots"));
        EXPECT_EQ(record.find('\n'), record.size() - 1);
    }
}

// Records appended one after another make one line each, whatever the buffer held before.
TEST(JsonLinesTest, RecordsAppendAfterWhatTheBufferHolds) {
    const Bytes demo = fixture::demo_save().bytes();
    const Bytes awkward = testing::awkward_save().bytes();
    std::string lines = "before\n";
    append_save_record(lines, "1.sav", image_of(demo));
    append_refusal_record(lines, "2.sav", "2.sav: no");
    append_save_record(lines, "3.sav", image_of(awkward));
    EXPECT_EQ(lines, "before\n" + record_of("1.sav", demo) +
                         "{\"path\":\"2.sav\",\"error\":\"2.sav: no\"}\n" +
                         record_of("3.sav", awkward));
}

TEST(JsonLinesTest, TheDemoSaveAsItsGoldenRecord) {
    const std::string record = record_of("demo.sav", fixture::demo_save().bytes());
    EXPECT_TRUE(record == file_text(GRIMSPIRE_SOURCE_DIR "/tests/json/golden/demo_save.jsonl"))
        << record;
}

TEST(JsonLinesTest, AFileNotInUseIsItsNumberAndInUseAlone) {
    const Json slots = Json::parse(record_of("demo.sav", fixture::demo_save().bytes()))["slots"];
    EXPECT_EQ(slots[2], Json::parse(R"({"file": 3, "in_use": false})"));
    EXPECT_EQ(slots[7], Json::parse(R"({"file": 8, "in_use": false})"));
}

// Each kind of path: the member as written, and the text a parser reads back from it.
struct PathCase {
    const char* what;
    std::string path;
    std::string members;  // as written after '{'
    std::string parsed;   // the value of "path", as UTF-8
    // In both, a NUL stands for U+FFFD.
};

const std::vector<PathCase> PATH_CASES = {
    {"plain", "saves/a.sav", R"("path":"saves/a.sav")", "saves/a.sav"},
    {"with a space, a comma and a quote", "my \"best\", 1.sav", R"("path":"my \"best\", 1.sav")",
     "my \"best\", 1.sav"},
    {"with a backslash", "C:\\saves\\a.sav", R"("path":"C:\\saves\\a.sav")", "C:\\saves\\a.sav"},
    {"with a newline and a tab", "a\nb\tc", R"("path":"a\nb\tc")", "a\nb\tc"},
    {"with ESC, DEL and a C0 without a short escape", "\x1b[31m\x7f\x01",
     R"("path":"\u001b[31m\u007f\u0001")", "\x1b[31m\x7f\x01"},
    {"with a C1 control encoded", "a\xc2\x85.sav", R"("path":"a\u0085.sav")", "a\xc2\x85.sav"},
    {"with a bidi override and an isolate",
     "\xe2\x80\xae"
     "vas.exe\xe2\x81\xa6",
     R"("path":"\u202evas.exe\u2066")",
     "\xe2\x80\xae"
     "vas.exe\xe2\x81\xa6"},
    {"with the characters that show as nothing", "\xc2\xad\xe2\x80\x8b\xe2\x81\xa0\xef\xbb\xbf",
     R"("path":"\u00ad\u200b\u2060\ufeff")", "\xc2\xad\xe2\x80\x8b\xe2\x81\xa0\xef\xbb\xbf"},
    {"with line and paragraph separators", "\xe2\x80\xa8\xe2\x80\xa9", R"("path":"\u2028\u2029")",
     "\xe2\x80\xa8\xe2\x80\xa9"},
    {"with letters of other scripts, kept", "caf\xc3\xa9/\xe6\x97\xa5\xf0\x9f\x8e\xae.sav",
     "\"path\":\"caf\xc3\xa9/\xe6\x97\xa5\xf0\x9f\x8e\xae.sav\"",
     "caf\xc3\xa9/\xe6\x97\xa5\xf0\x9f\x8e\xae.sav"},
    {"of Latin-1 bytes, not UTF-8", "caf\xe9.sav",
     "\"path\":\"caf\xef\xbf\xbd.sav\",\"path_hex\":\"636166e92e736176\"", "caf\xef\xbf\xbd.sav"},
    {"with an overlong slash", "a\xc0\xaf",
     "\"path\":\"a\xef\xbf\xbd\xef\xbf\xbd\",\"path_hex\":\"61c0af\"", "a\xef\xbf\xbd\xef\xbf\xbd"},
    {"with a surrogate and a character cut short", "\xed\xa0\x80\xe2\x80",
     "\"path\":\"" + std::string(5, '\0') + "\",\"path_hex\":\"eda080e280\"", std::string(5, '\0')},
    {"empty", "", R"("path":"")", ""},
};

// `text` with each NUL as U+FFFD: a case's replacements, which are easier to count as NULs.
std::string with_replacements(std::string text) {
    const std::string replacement = "\xef\xbf\xbd";
    for (std::size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at)) {
        text.replace(at, 1, replacement);
        at += replacement.size();
    }
    return text;
}

TEST(JsonLinesTest, EachKindOfPathAsTheRecordHoldsIt) {
    const Bytes empty = fixture::SaveFixture().bytes();
    for (const PathCase& path_case : PATH_CASES) {
        SCOPED_TRACE(path_case.what);
        const std::string members = with_replacements(path_case.members);
        const std::string record = record_of(path_case.path, empty);
        EXPECT_EQ(record.substr(0, members.size() + 2), "{" + members + ",");
        std::string refusal;
        append_refusal_record(refusal, path_case.path, "why");
        EXPECT_EQ(refusal, "{" + members + ",\"error\":\"why\"}\n");
        const Json parsed = Json::parse(record);
        EXPECT_EQ(parsed.at("path"), with_replacements(path_case.parsed));
        // Nothing a terminal acts on, and no byte of invalid UTF-8, reaches the line itself.
        for (const char c : record) {
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << record;
            EXPECT_NE(c, '\x7f') << record;
        }
        EXPECT_EQ(record.find("\xc2\x85"), std::string::npos);
        EXPECT_EQ(record.find("\xe2\x80\xae"), std::string::npos);
    }
}

// A path's exact bytes come back from path_hex whenever the path is not UTF-8.
TEST(JsonLinesTest, PathHexHoldsTheExactBytes) {
    std::string path;
    for (int byte = 1; byte < 256; ++byte) {
        path.push_back(static_cast<char>(byte));
    }
    std::string refusal;
    append_refusal_record(refusal, path, "r");
    const Json parsed = Json::parse(refusal);
    const std::string hex = parsed.at("path_hex");
    ASSERT_EQ(hex.size(), 2 * path.size());
    for (std::size_t k = 0; k < path.size(); ++k) {
        EXPECT_EQ(std::stoi(hex.substr(2 * k, 2), nullptr, 16),
                  static_cast<unsigned char>(path[k]));
    }
    EXPECT_EQ(std::vector<std::string>({"path", "path_hex", "error"}),
              std::vector<std::string>({parsed.begin().key(), std::next(parsed.begin()).key(),
                                        std::next(parsed.begin(), 2).key()}));
}

TEST(JsonLinesTest, ARefusalHoldsThePathAndTheReason) {
    std::string refusal;
    append_refusal_record(refusal, "gone.sav", "cannot open 'gone.sav': No such file or directory");
    EXPECT_EQ(refusal,
              "{\"path\":\"gone.sav\",\"error\":\"cannot open 'gone.sav': No such file or "
              "directory\"}\n");
}

}  // namespace
}  // namespace grimspire
