#include "main/controls_panel.h"

#include <fmt/format.h>
#include <imgui.h>

#include <array>

#include "art/auto_style.h"
#include "art/palette.h"
#include "common/utf8.h"
#include "main/card_frame.h"
#include "main/chip.h"
#include "main/choose_buttons.h"
#include "main/copy_preview_button.h"
#include "main/export_cancel_row.h"
#include "main/export_name.h"
#include "main/export_path.h"
#include "main/export_size_picker.h"
#include "main/facts_card.h"
#include "main/header_row.h"
#include "main/palette_menu.h"
#include "main/section_heading.h"
#include "main/theme.h"
#include "main/widgets.h"
#include "main/variation_stepper.h"

namespace quorbel::main {

namespace {

// Indexed by Style.
constexpr std::array<std::string_view, 5> STYLE_DESCRIPTIONS = {
    "Let the binary choose its own style",
    "The file laid out on a Hilbert curve; strands flow along its entropy landscape",
    "Sections around a circle; recurring sequences become chords; libraries orbit",
    "Byte spectra of consecutive slices, stacked like a mountain range",
    "Area-true tiling of the file; each tile's texture follows its bytes",
};

std::string_view style_description(art::Style style) {
    return STYLE_DESCRIPTIONS[std::min<std::size_t>(static_cast<std::size_t>(style), 4)];
}

// The last component of the path as text, the whole path when it has none.
std::string path_display_name(const std::filesystem::path& path) {
    const std::filesystem::path name = path.filename();
    return decode_utf8_lossy((name.empty() ? path : name).native());
}

void progress_bar(float fraction) {
    const float shown = fraction > 0.0f ? (fraction < 1.0f ? fraction : 1.0f) : 0.0f;
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, Theme::accent);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, Theme::card_hover);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 2.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::ProgressBar(shown, ImVec2(-FLT_MIN, 5.0f), "");
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(2);
}

void drop_zone(App& app, const platform::GuiHandle& gui) {
    const bool busy = app.analysing.has_value() || app.genome != nullptr;
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 size(ImGui::GetContentRegionAvail().x, busy ? 74.0f : 118.0f);
    const bool clicked = ImGui::InvisibleButton("drop-zone", size);
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 max(min.x + size.x, min.y + size.y);

    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->PushClipRect(ImVec2(min.x - 2.0f, min.y - 2.0f), ImVec2(max.x + 2.0f, max.y + 2.0f), true);
    painter->AddRectFilled(min, max, hovered ? Theme::card_hover : Theme::card, 10.0f);
    paint_dashed_rect(painter, ImVec2(min.x + 1.0f, min.y + 1.0f), ImVec2(max.x - 1.0f, max.y - 1.0f),
                      hovered ? Theme::accent : Theme::border);
    const ImVec2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    draw_text(painter, TextStyle{15.5f}, ImVec2(centre.x, centre.y - 10.0f), Anchor::CentreCentre, Theme::text,
              busy ? "Drop another app, or click" : "Drop an application here");
    draw_text(painter, mono(10.5f), ImVec2(centre.x, centre.y + 13.0f), Anchor::CentreCentre, Theme::muted,
              "exe \u00b7 dll \u00b7 elf \u00b7 mach-o \u00b7 apk \u00b7 jar \u00b7 msi");
    painter->PopClipRect();

    if (clicked) choose_file_dialog(app, gui);
}

void analysis_progress(const App& app) {
    vertical_space(14.0f);
    const ProgressSnapshot progress = app.analysing->progress->snapshot();
    if (app.source) {
        label(TextStyle{}, Theme::text, fmt::format("Reading {}", path_display_name(*app.source)));
    }
    progress_bar(progress.fraction);
    label(TextStyle{11.5f}, Theme::muted, progress.label);
}

void palette_section(App& app) {
    section_heading("Palette");
    std::optional<art::Palette> palette;
    if (app.genome) palette = art::build_palette(*app.genome, app.settings.palette, app.settings.variation);
    const std::string selected =
        palette_combo_text(app.settings.palette, palette ? std::optional(palette->name) : std::nullopt);
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    if (ImGui::BeginCombo("##palette", selected.c_str())) {
        palette_menu(app.settings.palette);
        ImGui::EndCombo();
    }
    if (!palette) return;

    const ImVec2 min = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::Dummy(ImVec2(width, 16.0f));
    std::array<render::Rgb, 8> swatches{palette->background, palette->ink};
    std::copy(palette->accents.begin(), palette->accents.end(), swatches.begin() + 2);
    const float w = width / static_cast<float>(swatches.size());
    ImDrawList* painter = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < swatches.size(); ++i) {
        const float left = min.x + static_cast<float>(i) * w;
        painter->AddRectFilled(ImVec2(left, min.y), ImVec2(left + w - 3.0f, min.y + 16.0f),
                               opaque_colour(swatches[i]), 4.0f);
    }
}

void export_button(App& app, const platform::GuiHandle& gui) {
    const bool enabled = app.genome != nullptr && !app.exporting;
    bool clicked = false;
    {
        const ScopedFont font(TextStyle{15.0f});
        ImGui::PushStyleColor(ImGuiCol_Text, enabled ? Theme::on_accent : Theme::muted);
        ImGui::PushStyleColor(ImGuiCol_Button, enabled ? Theme::accent : Theme::card_hover);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, enabled ? Theme::accent : Theme::card_hover);
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, enabled ? Theme::accent : Theme::card_hover);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 8.0f);
        // The disabled look is the colours above, not the toolkit's fading.
        ImGui::PushStyleVar(ImGuiStyleVar_DisabledAlpha, 1.0f);
        ImGui::BeginDisabled(!enabled);
        clicked = ImGui::Button("Export PNG\u2026", ImVec2(ImGui::GetContentRegionAvail().x, 40.0f));
        ImGui::EndDisabled();
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor(4);
    }
    if (clicked && enabled) start_export(app, gui);
}

}  // namespace

std::string style_caption(art::Style style, const analysis::Genome* genome) {
    if (style != art::Style::Auto || genome == nullptr) return std::string(style_description(style));
    const art::Style chosen = art::resolve_style(*genome, art::Style::Auto);
    return fmt::format("The binary chose {}. {}", art::style_display_text(chosen), style_description(chosen));
}

std::string palette_combo_text(art::PaletteChoice choice, std::optional<std::string_view> built_name) {
    if (choice != art::PaletteChoice::Auto) return std::string(art::palette_menu_text(choice));
    if (built_name) return fmt::format("Auto \u2014 {}", *built_name);
    return "Auto (from data)";
}

std::optional<std::filesystem::path> export_start_folder(const std::optional<std::filesystem::path>& source) {
    if (!source) return std::nullopt;
    std::filesystem::path parent = source->parent_path();
    if (parent.empty()) return std::nullopt;
    return parent;
}

void controls_panel(App& app, const platform::GuiHandle& gui) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 6.0f));

    header_row(app.logo_texture.id());
    vertical_space(14.0f);
    drop_zone(app, gui);
    choose_buttons(app, gui);

    if (app.genome) {
        vertical_space(12.0f);
        const GenomeRef genome = app.genome;
        const CardFrame frame(14.0f, 10.0f, Theme::card);
        facts_card(*genome, app.settings.palette, app.settings.variation);
    } else if (app.analysing) {
        analysis_progress(app);
    }

    const art::RenderSettings before = app.settings;

    section_heading("Style");
    style_picker(app.settings.style);
    vertical_space(2.0f);
    label(TextStyle{12.0f}, Theme::muted, style_caption(app.settings.style, app.genome.get()));

    palette_section(app);

    section_heading("Canvas");
    aspect_picker(app.settings.aspect);
    vertical_space(4.0f);
    {
        const ScopedFont font(TextStyle{13.0f});
        ImGui::Checkbox("Gallery mat with caption", &app.settings.frame);
    }

    section_heading("Variation");
    variation_stepper(app.settings.variation);
    label(TextStyle{11.5f}, Theme::muted, "Siblings keep the data, re-roll the hand.");

    if (app.settings != before) {
        app.dirty = true;
        app.settings_changed_at = Clock::now();
    }

    section_heading("Export");
    export_size_picker(app.export_size);
    vertical_space(6.0f);
    export_button(app, gui);
    if (app.exporting) {
        const ProgressSnapshot progress = app.exporting->progress->snapshot();
        progress_bar(progress.fraction);
        export_cancel_row(progress.label, app.exporting->cancel);
    }
    copy_preview_button(app.preview_image, app.toast, *gui);

    vertical_space(18.0f);
    label(TextStyle{11.0f}, Theme::muted,
          "Same bytes + same settings = the same artwork, pixel for pixel. Files never leave this computer.");
    vertical_space(12.0f);

    ImGui::PopStyleVar();
}

void start_export(App& app, const platform::GuiHandle& gui) {
    if (!app.genome) return;
    const GenomeRef genome = app.genome;
    const art::Style style = art::resolve_style(*genome, app.settings.style);
    const std::string name = export_file_name(analysis::display_title(*genome), style, app.settings.variation);

    platform::SaveFileDialog dialog;
    dialog.title = "Export artwork";
    dialog.filter = {"PNG image", {"png"}};
    dialog.proposed_name = name + ".png";
    dialog.start_folder = export_start_folder(app.source);
    std::optional<std::filesystem::path> path = ask_export_path(*gui, std::move(dialog));
    if (!path) return;
    start_export_job(app, gui, std::move(*path));
}

}  // namespace quorbel::main
