// The web page's details of each file: the page finds the dump's values and the details by the
// keys its labels give, so those keys must be the ones both documents hold, in their order.
#include "json/page_details.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "json/json_dump.hpp"

namespace grimspire {
namespace {

using Json = nlohmann::ordered_json;  // keeps the order of keys, so comparisons check it too

std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

std::vector<std::string> labelled_keys(const Json& labels) {
    std::vector<std::string> keys;
    for (const Json& entry : labels) {
        keys.push_back(entry["key"]);
    }
    return keys;
}

TEST(PageDetailsTest, TheLabelsNameTheKeysOfTheDumpAndOfTheDetails) {
    const fixture::Bytes save = fixture::demo_save().bytes();
    MemorySaveFile file(save);
    SaveImage image;
    load_save_image(file, image);
    const std::string text = page_details_text(image);
    ASSERT_EQ(text.back(), '\n');
    const Json details = Json::parse(text);
    const Json dump = Json::parse(json_dump_text(image));
    const Json& labels = details["labels"];
    const std::vector<std::string> stats = labels["stats"];
    std::size_t in_use = 0;
    for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
        SCOPED_TRACE(k);
        const Json& slot = dump["slots"][k];
        const Json& detail = details["slots"][k];
        if (detail.is_null()) {
            continue;
        }
        ++in_use;
        EXPECT_EQ(labelled_keys(labels["stat_sources"]), keys_of(slot["stats"]));
        for (const auto& [source, values] : slot["stats"].items()) {
            EXPECT_EQ(stats, keys_of(values)) << source;
        }
        EXPECT_EQ(labelled_keys(labels["equipment"]), keys_of(slot["equipment"]));
        EXPECT_EQ(labelled_keys(labels["equipment"]), keys_of(detail["equipment"]));
        // Every item's bonuses, worn or held, under the stats' keys, then its rarity.
        std::vector<std::string> bonuses = {"name", "description"};
        bonuses.insert(bonuses.end(), stats.begin(), stats.end());
        bonuses.push_back("rarity");
        for (const char* place : {"armor", "arm_1", "arm_2"}) {
            EXPECT_EQ(keys_of(detail["equipment"][place]), bonuses) << place;
        }
        for (const Json& item : detail["items"]) {
            EXPECT_EQ(keys_of(item), bonuses);
        }
    }
    EXPECT_GT(in_use, 0u);
}

}  // namespace
}  // namespace grimspire
