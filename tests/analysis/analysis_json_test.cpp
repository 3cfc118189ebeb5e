/*
 * Checks the JSON writers by parsing their output and looking up keys, so the tests do not depend
 * on line breaks or indentation. This only proves something if the reader is strict, which is why
 * the reader is tested first. Numbers are compared as the text that was written, since converting
 * them would hide lost digits. The error message is the exception and is compared character by
 * character.
 */
#include <gtest/gtest.h>

#include "analysis/analysis_json.h"
#include "analysis/json_reader.h"

namespace quorbel::analysis {
namespace {

using testing::JsonReader;
using testing::JsonValue;

// ADD_FAILURE records the failure without leaving the function, so a null value is returned for
// text that does not parse.
JsonValue parsed(const std::string& json) {
    std::optional<JsonValue> v = JsonReader::parse(json);
    if (!v) ADD_FAILURE() << "not JSON:\n" << json;
    return v.value_or(JsonValue{nullptr});
}

TEST(JsonReader, RefusesWhatIsNotJson) {
    // In order: trailing commas, an unclosed object, a bare key, a leading zero, a point without
    // digits, text after the value, a repeated key and a raw tab inside a string.
    for (const char* text : {"{\"a\": 1,}", "[1, 2,]", "{\"a\": 1", "{a: 1}", "[01]", "1.", "{\"a\": 1} x",
                             "{\"a\": 1, \"a\": 2}", "\"tab\there\""}) {
        EXPECT_FALSE(JsonReader::parse(text)) << text;
    }
    EXPECT_TRUE(JsonReader::parse("{\"a\": [1, -2.5e3, null, true, \"x\\u0009\"]}"));
}

TEST(GenomeJson, KeysValuesAndRoundTrippingNumbers) {
    Genome g;
    // The last byte is not valid UTF-8 and must come out as U+FFFD, whose three bytes are EF BF
    // BD.
    g.source_name = "quote\" back\\ tab\t bad\xff";
    g.kind = FileKind::MachO;
    // This is 2^64 - 1, and the seed below is 2^53 + 1. A double holds neither, so a writer that
    // went through double would change the digits.
    g.length = 18446744073709551615u;
    g.head_bytes = {0x00, 0xab, 0x7f};
    g.window_size = 0.1;
    g.entry_offset = 12;
    g.company = "Co";
    g.identity_seed = 9007199254740993u;
    g.regions = {Region{"r", 0, 3, RegionKind::ReadOnlyData, 0.1f, 0, 1, 0}};
    g.windows = {WindowStat{.entropy = 0.1f, .region = 7}};
    g.chunk_histograms.resize(2);
    g.chunk_histograms[1][255] = 4;
    g.entropy_spread = 1.0;
    const JsonValue json = parsed(genome_json(g));

    EXPECT_EQ(json["source_name"].string(), "quote\" back\\ tab\t bad\xef\xbf\xbd");
    EXPECT_EQ(json["kind"].string(), "MachO");
    EXPECT_EQ(json["length"].number(), "18446744073709551615");
    // Each byte takes two digits, so the leading 00 is kept; an empty list gives an empty string.
    EXPECT_EQ(json["head_bytes"].string(), "00ab7f");
    EXPECT_EQ(json["entry_bytes"].string(), "");
    // Seventeen significant digits bring a double back exactly. Nine do the same for a float,
    // which is why the region's 0.1f reads 0.100000001 below.
    EXPECT_EQ(json["window_size"].number(), "0.10000000000000001");
    EXPECT_EQ(json["entry_offset"].number(), "12");
    // An unset optional keeps its key and is written as null.
    EXPECT_TRUE(json["import_table_offset"].is_null());
    EXPECT_TRUE(json["product"].is_null());
    EXPECT_EQ(json["company"].string(), "Co");
    EXPECT_EQ(json["identity_seed"].number(), "9007199254740993");
    // The genome holds this value directly, while the JSON groups it under "features".
    EXPECT_EQ(json["features"]["entropy_spread"].number(), "1");
    const JsonValue& region = json["regions"][0];
    EXPECT_EQ(region["name"].string(), "r");
    EXPECT_EQ(region["kind"].string(), "ReadOnlyData");
    EXPECT_EQ(region["entropy"].number(), "0.100000001");
    const JsonValue& window = json["windows"][0];
    EXPECT_EQ(window["mean_byte"].number(), "0");
    EXPECT_EQ(window["region"].number(), "7");
    EXPECT_TRUE(json["libraries"].array().empty());
    ASSERT_EQ(json["chunk_histograms"].array().size(), 2u);
    ASSERT_EQ(json["chunk_histograms"][1].array().size(), 256u);
    EXPECT_EQ(json["chunk_histograms"][1][255].number(), "4");
}

TEST(GenomeJson, FormatInfoRefusalsAndErrors) {
    FormatInfo info = new_format_info(FileKind::Folder, "application folder (1 files)");
    info.regions.push_back(new_region_span("App.exe", RegionKind::Code, 0, 10));
    info.libraries.push_back(Library{"KERNEL32.dll", 3});
    const JsonValue json = parsed(format_info_json(info));
    EXPECT_EQ(json["regions"][0]["name"].string(), "App.exe");
    EXPECT_EQ(json["regions"][0]["size"].number(), "10");
    EXPECT_EQ(json["regions"][0]["kind"].string(), "Code");
    EXPECT_EQ(json["libraries"][0]["functions"].number(), "3");
    EXPECT_EQ(json["kind"].string(), "Folder");
    EXPECT_TRUE(json["entry_offset"].is_null());
    // Without a refusals argument the key is absent; an empty list, as in the last call, writes
    // the key with an empty array.
    EXPECT_FALSE(json.object().contains("refusals"));

    const std::vector<Refusal> refusals = {{"PE", 312, "section header cut off"}, {"ELF", 0, "invalid ELF class"}};
    const JsonValue with = parsed(format_info_json(info, refusals));
    EXPECT_EQ(with["kind"].string(), "Folder");
    ASSERT_EQ(with["refusals"].array().size(), 2u);
    EXPECT_EQ(with["refusals"][0]["reader"].string(), "PE");
    EXPECT_EQ(with["refusals"][0]["offset"].number(), "312");
    EXPECT_EQ(with["refusals"][1]["what"].string(), "invalid ELF class");
    EXPECT_TRUE(parsed(format_info_json(info, {}))["refusals"].array().empty());

    EXPECT_EQ(error_json("the file is empty"), "{\"error\": \"the file is empty\"}\n");
}

}  // namespace
}  // namespace quorbel::analysis
