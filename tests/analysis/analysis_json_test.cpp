#include <gtest/gtest.h>

#include "analysis/analysis_json.h"

namespace quorbel::analysis {
namespace {

bool has(const std::string& json, std::string_view part) { return json.find(part) != std::string::npos; }

TEST(GenomeJson, KeysValuesAndRoundTrippingNumbers) {
    Genome g;
    g.source_name = "quote\" back\\ tab\t bad\xff";
    g.kind = FileKind::MachO;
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
    const std::string json = genome_json(g);

    EXPECT_TRUE(has(json, R"("source_name": "quote\" back\\ tab\u0009 bad)" "\xef\xbf\xbd" "\""));
    EXPECT_TRUE(has(json, R"("kind": "MachO")"));
    EXPECT_TRUE(has(json, R"("length": 18446744073709551615)"));
    EXPECT_TRUE(has(json, R"("head_bytes": "00ab7f")"));
    EXPECT_TRUE(has(json, R"("entry_bytes": "")"));
    EXPECT_TRUE(has(json, R"("window_size": 0.10000000000000001)"));
    EXPECT_TRUE(has(json, R"("entry_offset": 12)"));
    EXPECT_TRUE(has(json, R"("import_table_offset": null)"));
    EXPECT_TRUE(has(json, R"("product": null)"));
    EXPECT_TRUE(has(json, R"("company": "Co")"));
    EXPECT_TRUE(has(json, R"("identity_seed": 9007199254740993)"));
    EXPECT_TRUE(has(json, R"("entropy_spread": 1,)"));
    EXPECT_TRUE(has(json, R"({"name": "r", "offset": 0, "size": 3, "kind": "ReadOnlyData", "entropy": 0.100000001,)"));
    EXPECT_TRUE(has(json, R"("mean_byte": 0, "direction": 0, "coherence": 0, "region": 7})"));
    EXPECT_TRUE(has(json, R"("libraries": [],)"));
    EXPECT_TRUE(has(json, ", 0, 4]\n  ],\n}") || has(json, ", 0, 4]\n  ]\n}"));
    EXPECT_EQ(json.front(), '{');
}

TEST(GenomeJson, FormatInfoAndErrors) {
    FormatInfo info = new_format_info(FileKind::Folder, "application folder (1 files)");
    info.regions.push_back(new_region_span("App.exe", RegionKind::Code, 0, 10));
    info.libraries.push_back(Library{"KERNEL32.dll", 3});
    const std::string json = format_info_json(info);
    EXPECT_TRUE(has(json, R"("regions": [)" "\n    " R"({"name": "App.exe", "offset": 0, "size": 10, "kind": "Code"})"));
    EXPECT_TRUE(has(json, R"({"name": "KERNEL32.dll", "functions": 3})"));
    EXPECT_TRUE(has(json, R"("kind": "Folder")"));
    EXPECT_TRUE(has(json, R"("entry_offset": null)"));
    EXPECT_EQ(error_json("the file is empty"), "{\"error\": \"the file is empty\"}\n");
}

}  // namespace
}  // namespace quorbel::analysis
