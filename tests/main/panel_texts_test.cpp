#include <gtest/gtest.h>

#include "art/auto_style.h"
#include "main/application_dialog.h"
#include "main/controls_panel.h"
#include "main/facts_card.h"
#include "main/update.h"

namespace quorbel::main {
namespace {

namespace fs = std::filesystem;

analysis::Genome sample_genome() {
    analysis::Genome g;
    g.source_name = "tool.exe";
    g.description = "PE32+ executable";
    g.architecture = "x86-64";
    g.length = 1234567;
    g.entropy = 0.7321;
    g.repeat_share = 0.0456;
    g.string_count = 12345;
    g.regions = {
        analysis::Region{.name = ".text", .offset = 0, .size = 1000000, .kind = analysis::RegionKind::Code},
        analysis::Region{.name = ".data", .offset = 1000000, .size = 234567, .kind = analysis::RegionKind::Data}};
    g.libraries = {{"kernel32.dll", 40}, {"user32.dll", 2}};
    g.windows.resize(64);
    for (std::size_t i = 0; i < 32; ++i) g.sha256[i] = static_cast<std::uint8_t>(i * 8 + 1);
    return g;
}

TEST(FactsRows, TextsInOrderWithTheirSeparators) {
    analysis::Genome g = sample_genome();
    using Rows = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(facts_rows(g), (Rows{
                                 {"size", "1.18 MB (1,234,567 B)"},
                                 {"regions", "2  \u00b7  H 5.86 bits/byte"},
                                 {"imports", "2 libs \u00b7 42 fn"},
                                 {"strings", "12,345  \u00b7  repeats 4.6%"},
                                 {"sha256", "010911192129\u2026e9f1f9"},
                             }));
    // The version is cut to 24 characters (not bytes), without an ellipsis.
    g.version =
        "1.2.3.4 \u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9xyz";
    const Rows rows = facts_rows(g);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[4],
              (std::pair<std::string, std::string>{
                  "version",
                  "1.2.3.4 "
                  "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"}));
    EXPECT_EQ(rows[5].first, "sha256");
}

TEST(FactsRows, FormatLineNamesTheArchitectureOnlyWhenThere) {
    analysis::Genome g = sample_genome();
    EXPECT_EQ(format_line(g), "PE32+ executable \u00b7 x86-64");
    // With the architecture empty its separator must go too, leaving no trailing dot.
    g.architecture.clear();
    EXPECT_EQ(format_line(g), "PE32+ executable");
}

TEST(PanelTexts, StyleCaptionNamesTheStyleTheBinaryChose) {
    const analysis::Genome g = sample_genome();
    EXPECT_EQ(style_caption(art::Style::Auto, nullptr), "Let the binary choose its own style");
    EXPECT_EQ(style_caption(art::Style::Strata, &g),
              "Byte spectra of consecutive slices, stacked like a mountain range");
    // The expected style is resolved, not written down, so the test holds whichever style the
    // automatic choice lands on.
    const art::Style chosen = art::resolve_style(g, art::Style::Auto);
    const std::string caption = style_caption(art::Style::Auto, &g);
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(caption.rfind(std::string("The binary chose ") + std::string(art::style_display_text(chosen)) + ". ", 0),
              0u)
        << caption;
    // The rest after the first ". " must equal the chosen style's own caption. This relies on the
    // style's display text containing no ". " itself.
    EXPECT_EQ(caption.substr(caption.find(". ") + 2), style_caption(chosen, &g));
}

TEST(PanelTexts, PaletteComboText) {
    EXPECT_EQ(palette_combo_text(art::PaletteChoice::Auto, std::nullopt), "Auto (from data)");
    EXPECT_EQ(palette_combo_text(art::PaletteChoice::Auto, "Terra"), "Auto \u2014 Terra");
    EXPECT_EQ(palette_combo_text(art::PaletteChoice::Ember, "Ember"), "Ember");
}

TEST(PanelTexts, ExportSizeTextsHavePrintOnlyInTheList) {
    EXPECT_EQ(export_size_text(6144, false), "6144 px");
    EXPECT_EQ(export_size_text(6144, true), "6144 px (print)");
    EXPECT_EQ(export_size_text(2048, true), "2048 px");
}

TEST(Dialogs, StartInTheSourcesFolder) {
    EXPECT_EQ(export_start_folder(std::nullopt), std::nullopt);
    EXPECT_EQ(export_start_folder(fs::path("tool.exe")), std::nullopt);
    EXPECT_EQ(export_start_folder(fs::path("/apps/tool.exe")), fs::path("/apps"));
    EXPECT_EQ(export_start_folder(fs::path("/apps/Tool.app")), fs::path("/apps"));
    // A folder given with trailing separators starts beside itself, not inside.
    EXPECT_EQ(export_start_folder(fs::path("/apps/Tool.app//")), fs::path("/apps"));
    EXPECT_EQ(application_file_dialog(fs::path("some/where/gconv/")).start_folder, fs::path("some/where"));
    EXPECT_EQ(application_file_dialog(fs::path("gconv/")).start_folder, std::nullopt);
    EXPECT_EQ(application_file_dialog(fs::path("/")).start_folder, std::nullopt);

    EXPECT_EQ(application_file_dialog(std::nullopt).start_folder, std::nullopt);
    EXPECT_EQ(application_file_dialog(fs::path("/apps/tool.exe")).start_folder, fs::path("/apps"));
    const platform::OpenFileDialog dialog = application_file_dialog(std::nullopt);
    EXPECT_EQ(dialog.title, "Choose an application");
    ASSERT_EQ(dialog.filters.size(), 2u);
    EXPECT_EQ(dialog.filters[0].name, "Applications & packages");
    EXPECT_EQ(dialog.filters[0].extensions.size(), 28u);
    EXPECT_EQ(dialog.filters[0].extensions.front(), "exe");
    EXPECT_EQ(dialog.filters[0].extensions.back(), "node");
    EXPECT_EQ(dialog.filters[1].name, "All files");
    EXPECT_EQ(dialog.filters[1].extensions, std::vector<std::string>{"*"});
}

TEST(Drops, OnlyEntriesWithAPathInOrder) {
    const std::vector<platform::DroppedFile> dropped = {
        {"file:///a/one", fs::path("/a/one")},
        {"https://example.invalid/x", std::nullopt},
        {"file:///a/two", fs::path("/a/two")},
    };
    // The web link has no local path and is skipped without leaving a gap.
    EXPECT_EQ(collect_dropped_paths(dropped), (std::vector<fs::path>{"/a/one", "/a/two"}));
    EXPECT_TRUE(collect_dropped_paths({}).empty());
}

TEST(CopyPreview, RefusedClipboardIsAnErrorToast) {
    // The time is passed in rather than read from the clock, so shown_at can be compared exactly.
    const Clock::time_point now{std::chrono::seconds(5)};
    const Toast ok = copy_result_toast(true, now);
    EXPECT_EQ(ok.text, "Preview copied to clipboard");
    EXPECT_FALSE(ok.is_error);
    EXPECT_FALSE(ok.reveal.has_value());
    EXPECT_EQ(ok.shown_at, now);
    const Toast refused = copy_result_toast(false, now);
    EXPECT_TRUE(refused.is_error);
    EXPECT_NE(refused.text, ok.text);
}

}  // namespace
}  // namespace quorbel::main
