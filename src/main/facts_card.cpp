/*
 * Turns an analysed genome into the card's texts, sparkline and region bar. facts_card sets the
 * order: title and source lines, then the picture, then the grid. The numbers come from functions
 * that draw nothing: sparkline_samples and region_span_x give the picture its geometry, facts_rows
 * gives the grid its texts. The drawing helpers only place those results, and nothing is kept
 * between calls.
 */
#include "main/facts_card.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "art/export.h"
#include "art/palette.h"
#include "common/utf8.h"
#include "main/theme.h"
#include "main/widgets.h"

namespace quorbel::main {

namespace {

constexpr TextStyle KEY_TEXT{11.0f};
constexpr TextStyle VALUE_TEXT = mono(11.0f);
constexpr float GRID_SPACING_X = 12.0f;
constexpr float GRID_SPACING_Y = 1.0f;

// The picture's height, and where the sparkline's baseline and the region
// bar lie below its top.
constexpr float FACTS_PICTURE_HEIGHT = 46.0f;
// The sparkline fills 0 to 30 and the bar 34 to 44 of the 46 points, leaving a gap of 4 between
// them and 2 below the bar.
constexpr float SPARKLINE_BASELINE = 30.0f;
constexpr float REGION_BAR_TOP = 34.0f;
constexpr float REGION_BAR_BOTTOM = 44.0f;

void facts_picture(const analysis::Genome& genome, const art::Palette& palette) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    // Painting through the draw list takes up no layout space, so Dummy reserves it. The origin is
    // read first because Dummy moves the cursor.
    ImGui::Dummy(ImVec2(w, FACTS_PICTURE_HEIGHT));
    const float left = origin.x;
    const float top = origin.y;
    ImDrawList* painter = ImGui::GetWindowDrawList();

    const std::vector<float> samples = sparkline_samples(genome.windows, w);
    std::vector<ImVec2> line;
    // Two more points than samples: the line starts and ends on the baseline at the picture's
    // edges.
    line.reserve(samples.size() + 2);
    line.emplace_back(left, top + SPARKLINE_BASELINE);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Screen y grows downwards, so the height is subtracted: a sample of 0.5 lies 15 points
        // below the top, a sample of 1 at the top itself.
        line.emplace_back(left + static_cast<float>(i), top + SPARKLINE_BASELINE - SPARKLINE_BASELINE * samples[i]);
    }
    line.emplace_back(left + w, top + SPARKLINE_BASELINE);
    painter->AddPolyline(line.data(), static_cast<int>(line.size()), at_alpha(Theme::accent, 217), 0, 1.0f);

    painter->AddRectFilled(ImVec2(left, top + REGION_BAR_TOP), ImVec2(left + w, top + REGION_BAR_BOTTOM),
                           Theme::card_hover, 3.0f);
    // Painted in list order, so where the minimum width makes a tiny region overlap the next one,
    // the later one covers it.
    for (std::size_t k = 0; k < genome.regions.size(); ++k) {
        const analysis::Region& region = genome.regions[k];
        const RegionSpanX span = region_span_x(region, genome.length, left, w);
        painter->AddRectFilled(ImVec2(span.x0, top + REGION_BAR_TOP), ImVec2(span.x1, top + REGION_BAR_BOTTOM),
                               opaque_colour(art::region_color(palette, region.kind, k)), 0.0f);
    }
}

void facts_row(std::string_view key, std::string_view value) {
    // The key column is as wide as its widest key ("regions", "version").
    const float key_column = std::max(text_size(KEY_TEXT, "regions").x, text_size(KEY_TEXT, "version").x);
    const float row_left = ImGui::GetCursorPosX();
    label(KEY_TEXT, Theme::muted, key);
    // Each row places its value at the same offset from its own start, which lines the values up
    // without a table.
    ImGui::SameLine(row_left + key_column + GRID_SPACING_X);
    label(VALUE_TEXT, Theme::text, value);
    vertical_space(GRID_SPACING_Y);
}

void facts_grid(const analysis::Genome& genome) {
    for (const auto& [key, value] : facts_rows(genome)) facts_row(key, value);
}

}  // namespace

std::string format_line(const analysis::Genome& genome) {
    if (genome.architecture.empty()) return genome.description;
    return fmt::format("{} \u00b7 {}", genome.description, genome.architecture);
}

std::vector<std::pair<std::string, std::string>> facts_rows(const analysis::Genome& genome) {
    // Saturating: a count past the u32 range reads as its largest value, not
    // as a small wrapped-around one.
    std::uint32_t functions = 0;
    for (const analysis::Library& library : genome.libraries) {
        // The room left is compared before adding, since the sum itself could wrap: at 4294967290
        // the room is 5, so a library with 10 functions gives 4294967295.
        functions = library.functions > UINT32_MAX - functions ? UINT32_MAX : functions + library.functions;
    }
    std::string hex;
    analysis::append_hex(genome.sha256, hex);

    std::vector<std::pair<std::string, std::string>> rows;
    rows.emplace_back(
        "size", fmt::format("{} ({} B)", art::format_byte_size(genome.length), art::group_thousands(genome.length)));
    // The stored entropy is scaled by 8 for display, so 0.75 reads as 6.00 bits/byte.
    rows.emplace_back("regions",
                      fmt::format("{}  \u00b7  H {:.2f} bits/byte", genome.regions.size(), genome.entropy * 8.0));
    rows.emplace_back("imports", fmt::format("{} libs \u00b7 {} fn", genome.libraries.size(), functions));
    rows.emplace_back("strings", fmt::format("{}  \u00b7  repeats {:.1f}%", art::group_thousands(genome.string_count),
                                             genome.repeat_share * 100.0));
    if (genome.version) rows.emplace_back("version", first_characters(*genome.version, 24));
    // Needs at least six hex digits, as size() - 6 is unsigned and would wrap on a shorter text.
    rows.emplace_back("sha256", fmt::format("{}\u2026{}", hex.substr(0, 12), hex.substr(hex.size() - 6)));
    return rows;
}

std::vector<float> sparkline_samples(std::span<const analysis::WindowStat> windows, float width) {
    // At least one sample, so that the divisions by n below hold for a zero or negative width.
    const float n = std::max(1.0f, std::floor(width));
    const float r = std::max(1.0f, static_cast<float>(windows.size()));
    const auto count = static_cast<std::size_t>(n);
    std::vector<float> samples(count, 0.0f);
    if (windows.empty()) return samples;
    for (std::size_t i = 0; i < count; ++i) {
        const float fi = static_cast<float>(i);
        const float a = std::floor(fi * r / n);
        // With 10 windows and 4 samples, sample 1 averages windows 2 to 4. With 2 windows and 4
        // samples, the a + 1 bound keeps each range non-empty and the samples take windows 0, 0,
        // 1, 1.
        const float b = std::min(r, std::max(a + 1.0f, std::floor((fi + 1.0f) * r / n)));
        const auto first = static_cast<std::size_t>(a);
        const auto end = std::min(static_cast<std::size_t>(b), windows.size());
        float sum = 0.0f;
        for (std::size_t k = first; k < end; ++k) sum += windows[k].entropy;
        samples[i] = end > first ? sum / static_cast<float>(end - first) : 0.0f;
    }
    return samples;
}

RegionSpanX region_span_x(const analysis::Region& region, std::uint64_t length, float left, float width) {
    // An empty file counts as one byte long, which avoids dividing by zero.
    const float len = static_cast<float>(std::max<std::uint64_t>(length, 1));
    const float x0 = left + static_cast<float>(region.offset) / len * width;
    // The end offset in u64 cannot overflow for a region inside the file;
    // saturate anyway so that a hostile record cannot wrap around.
    const std::uint64_t end = region.size > UINT64_MAX - region.offset ? UINT64_MAX : region.offset + region.size;
    // In a bar from 0 to 200 for 1024 bytes, an empty region at offset 512 spans 100 to 101.
    const float x1 = std::max(x0 + 1.0f, left + static_cast<float>(end) / len * width);
    return {x0, x1};
}

void facts_card(const analysis::Genome& genome, art::PaletteChoice palette, std::uint32_t variation) {
    label(TextStyle{17.0f}, Theme::text, analysis::display_title(genome));
    label(mono(11.0f), Theme::muted, genome.source_name);
    vertical_space(4.0f);
    label(TextStyle{12.5f}, Theme::accent, format_line(genome));
    vertical_space(6.0f);
    facts_picture(genome, art::build_palette(genome, palette, variation));
    vertical_space(8.0f);
    // Vertical item spacing is zeroed so that facts_row alone sets the gap between rows; the
    // horizontal spacing stays as it was. The pops below must mirror these pushes.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    ImGui::PushID("facts");
    facts_grid(genome);
    ImGui::PopID();
    ImGui::PopStyleVar();
}

}  // namespace quorbel::main
