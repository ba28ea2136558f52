// The writer every JSON document is written with, in both of its layouts.
#include "json/json_writer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace grimspire {
namespace {

// A document of every kind of value: numbers at both ends of each width, a text that needs
// escapes, bytes in hexadecimal, a truth value, null, and containers empty and nested.
void write_every_kind(JsonWriter& json) {
    // The leading zeros matter: 0x00 and 0x0f must come out as "00" and "0f", two lowercase digits
    // a byte, which makes "000fa0ff".
    const std::vector<std::uint8_t> bytes = {0x00, 0x0f, 0xa0, 0xff};
    json.begin_object();
    json.member("int8", std::numeric_limits<std::int8_t>::min());
    json.member("uint8", std::numeric_limits<std::uint8_t>::max());
    json.member("int16", std::numeric_limits<std::int16_t>::min());
    json.member("int32", std::numeric_limits<std::int32_t>::max());
    // The 64-bit ends need exact integer output: 18446744073709551615 fits neither a signed 64-bit
    // integer nor a double.
    json.member("int64", std::numeric_limits<std::int64_t>::min());
    json.member("uint64", std::numeric_limits<std::uint64_t>::max());
    json.member("size", std::size_t{0});
    json.member("text", "a\"b\\\n\x7f\xe9");
    json.member("yes", true);
    // A key written by itself must be followed by exactly one value, here the hex text; the
    // containers below are attached to their keys in the same way.
    json.key("hex");
    json.hex(bytes);
    json.key("none");
    json.null();
    json.key("empty");
    // Closed with nothing inside, so even the indented layout keeps it on one line as [].
    json.begin_array();
    json.end_array();
    json.key("list");
    json.begin_array();
    // Array elements take no key; the writer itself puts the commas between -1, {} and false.
    json.number(-1);
    json.begin_object();
    json.end_object();
    json.boolean(false);
    json.end_array();
    json.end_object();
}

// One sequence of calls serves both layouts, so the two expected texts differ only in white space.
// Neither ends in a newline.
TEST(JsonWriterTest, WritesEveryKindOfValueInEitherLayout) {
    struct Case {
        JsonWriter::Layout layout;
        std::string expected;
    };
    const Case cases[] = {
        {JsonWriter::Layout::Indented,
         "{\n"
         "  \"int8\": -128,\n"
         "  \"uint8\": 255,\n"
         "  \"int16\": -32768,\n"
         "  \"int32\": 2147483647,\n"
         "  \"int64\": -9223372036854775808,\n"
         "  \"uint64\": 18446744073709551615,\n"
         "  \"size\": 0,\n"
         "  \"text\": \"a\\\"b\\\\\\n\\u007f\xc3\xa9\",\n"
         "  \"yes\": true,\n"
         "  \"hex\": \"000fa0ff\",\n"
         "  \"none\": null,\n"
         "  \"empty\": [],\n"
         "  \"list\": [\n"
         "    -1,\n"
         "    {},\n"
         "    false\n"
         "  ]\n"
         "}"},
        {JsonWriter::Layout::Compact,
         "{\"int8\":-128,\"uint8\":255,\"int16\":-32768,\"int32\":2147483647,"
         "\"int64\":-9223372036854775808,\"uint64\":18446744073709551615,\"size\":0,"
         "\"text\":\"a\\\"b\\\\\\n\\u007f\xc3\xa9\",\"yes\":true,\"hex\":\"000fa0ff\","
         "\"none\":null,\"empty\":[],\"list\":[-1,{},false]}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout == JsonWriter::Layout::Compact ? "compact" : "indented");
        // A fresh string for each case, declared before the writer that fills it; the text is
        // complete once the outermost object is closed.
        std::string out;
        JsonWriter json(out, c.layout);
        write_every_kind(json);
        EXPECT_EQ(out, c.expected);
    }
}

}  // namespace
}  // namespace grimspire
