/*
 * Lays out the side panel anew in each frame and applies the user's input directly to the app's
 * state. Widgets write into the settings as they are drawn; the panel compares the settings before
 * and after that part and marks the app dirty when they differ. Opening a source and exporting go
 * through dialogs first, and their progress is read back as snapshots in the frames that follow.
 * The small text and stepping functions take plain values and touch no widgets, so they can be
 * used without a window.
 */
#include "main/controls_panel.h"

// [SECTION] header          the logo beside the product name and its motto
// [SECTION] source          drop zone, choose buttons, the facts card's frame, analysis progress
// [SECTION] settings        the Style, Palette, Canvas and Variation sections' widgets and texts
// [SECTION] export          size picker, export button, cancel row, "Copy preview", the export flow
// [SECTION] controls_panel  the panel, top to bottom

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <limits>

#include "art/auto_style.h"
#include "art/palette.h"
#include "common/unicode.h"
#include "main/application_dialog.h"
#include "main/chip.h"
#include "main/export_name.h"
#include "main/export_path.h"
#include "main/facts_card.h"
#include "main/theme.h"
#include "main/widgets.h"

namespace quorbel::main {

// [SECTION] header

namespace {

void title_block() {
    vertical_space(1.0f);
    // The name and motto sit tight under each other.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    label(TextStyle{27.0f}, Theme::text, "quorbel");
    label(mono(11.5f), Theme::accent, "binary  \u2192  art");
    ImGui::PopStyleVar();
}

// The group turns the two text lines into one item, so both stand to the right of the logo;
// without it the second line would start under the logo.
void header_row(platform::TextureId logo_texture) {
    ImGui::Image(reinterpret_cast<ImTextureID>(logo_texture), ImVec2(46.0f, 46.0f));
    ImGui::SameLine(0.0f, 4.0f);
    ImGui::BeginGroup();
    title_block();
    ImGui::EndGroup();
}

}  // namespace

// [SECTION] source

namespace {

void progress_bar(float fraction) {
    // Clamps to 0..1. The comparison with 0 comes first so that a NaN, which fails it, shows as an
    // empty bar.
    const float shown = fraction > 0.0f ? (fraction < 1.0f ? fraction : 1.0f) : 0.0f;
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, Theme::accent);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, Theme::card_hover);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 2.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    // A width of -FLT_MIN stretches the bar to the right edge of the available area.
    ImGui::ProgressBar(shown, ImVec2(-FLT_MIN, 5.0f), "");
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(2);
}

bool choose_button(const char* text) {
    const ScopedFont font(TextStyle{12.5f});
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6.0f);
    const bool clicked = outlined([&] { return ImGui::Button(text); });
    ImGui::PopStyleVar();
    return clicked;
}

void choose_buttons(App& app, const platform::GuiHandle& gui) {
    if (choose_button("Choose file\u2026")) choose_file_dialog(app, gui);
    ImGui::SameLine();
    if (choose_button("Choose folder\u2026")) {
        std::optional<std::filesystem::path> picked = gui->open_folder("Choose an application folder");
        if (picked) app.open_source(gui, std::move(*picked));
    }
}

// An invisible button reserves the area and takes the mouse; the visible zone is then painted over
// the same rectangle with the draw list. The zone shrinks once there is an analysis or a genome,
// leaving more room for what follows it.
void drop_zone(App& app, const platform::GuiHandle& gui) {
    const bool busy = app.analysing.has_value() || app.genome != nullptr;
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 size(ImGui::GetContentRegionAvail().x, busy ? 74.0f : 118.0f);
    const bool clicked = ImGui::InvisibleButton("drop-zone", size);
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 max(min.x + size.x, min.y + size.y);

    ImDrawList* painter = ImGui::GetWindowDrawList();
    // The clip reaches 2 beyond the zone on each side but is intersected with the current clip, so
    // nothing is painted outside the window's visible part. It must be popped before other widgets
    // draw.
    painter->PushClipRect(ImVec2(min.x - 2.0f, min.y - 2.0f), ImVec2(max.x + 2.0f, max.y + 2.0f), true);
    painter->AddRectFilled(min, max, hovered ? Theme::card_hover : Theme::card, 10.0f);
    paint_dashed_rect(painter, ImVec2(min.x + 1.0f, min.y + 1.0f), ImVec2(max.x - 1.0f, max.y - 1.0f),
                      hovered ? Theme::accent : Theme::border);
    // The two lines are placed around the middle: in a zone 74 high the centre is at 37, so they
    // are centred at 27 and 50.
    const ImVec2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    draw_text(painter, TextStyle{15.5f}, ImVec2(centre.x, centre.y - 10.0f), Anchor::CentreCentre, Theme::text,
              busy ? "Drop another app, or click" : "Drop an application here");
    draw_text(painter, mono(10.5f), ImVec2(centre.x, centre.y + 13.0f), Anchor::CentreCentre, Theme::muted,
              "exe \u00b7 dll \u00b7 elf \u00b7 mach-o \u00b7 apk \u00b7 jar \u00b7 msi");
    painter->PopClipRect();

    if (clicked) choose_file_dialog(app, gui);
}

// A filled frame around widgets of unknown height: the widgets are laid out
// first, inside the margin, and the fill is painted beneath them after.
class CardFrame {
public:
    CardFrame(float margin, float rounding, ImU32 fill);
    ~CardFrame();
    CardFrame(const CardFrame&) = delete;
    CardFrame& operator=(const CardFrame&) = delete;

private:
    float margin_;
    float rounding_;
    ImU32 fill_;
    ImVec2 start_;
    float width_;
    float saved_content_right_;
    float saved_work_right_;
};

// Opens the frame; everything laid out until the destructor runs becomes its content. The draw
// list is split in two, with the content going to channel 1 and channel 0 kept free for the fill.
// ImDrawList does not support nested splits, so the content must not split the same list again.
CardFrame::CardFrame(float margin, float rounding, ImU32 fill)
    : margin_(margin),
      rounding_(rounding),
      fill_(fill),
      start_(ImGui::GetCursorScreenPos()),
      width_(ImGui::GetContentRegionAvail().x) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DrawList->ChannelsSplit(2);
    window->DrawList->ChannelsSetCurrent(1);
    // The content sees the frame's inner width as its available width, so
    // that wrapping and full-width widgets stop at the right margin.
    saved_content_right_ = window->ContentRegionRect.Max.x;
    saved_work_right_ = window->WorkRect.Max.x;
    window->ContentRegionRect.Max.x = start_.x + width_ - margin_;
    window->WorkRect.Max.x = start_.x + width_ - margin_;
    ImGui::SetCursorScreenPos(ImVec2(start_.x + margin_, start_.y + margin_));
    ImGui::BeginGroup();
}

CardFrame::~CardFrame() {
    // The group has to be closed first: that makes it the last item, whose rectangle then gives
    // the lower edge of the content.
    ImGui::EndGroup();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Both right edges are put back before anything after the card is laid out, or later widgets
    // would keep the narrower width.
    window->ContentRegionRect.Max.x = saved_content_right_;
    window->WorkRect.Max.x = saved_work_right_;
    const float bottom = ImGui::GetItemRectMax().y + margin_;
    // Channel 0 is merged ahead of channel 1, so the fill ends up beneath the content although it
    // is added last.
    window->DrawList->ChannelsSetCurrent(0);
    window->DrawList->AddRectFilled(start_, ImVec2(start_.x + width_, bottom), fill_, rounding_);
    window->DrawList->ChannelsMerge();
    // Replaces the group by one item the size of the whole card, so the layout goes on below the
    // bottom margin. With a margin of 14 and content 100 high, the item is 128 high.
    ImGui::SetCursorScreenPos(start_);
    ImGui::Dummy(ImVec2(width_, bottom - start_.y));
}

// Call only while app.analysing holds a value; it is used here without a test. One snapshot
// supplies both the bar and its label.
void analysis_progress(const App& app) {
    vertical_space(14.0f);
    const ProgressSnapshot progress = app.analysing->progress->snapshot();
    if (app.source) {
        label(TextStyle{}, Theme::text, fmt::format("Reading {}", analysis::path_name_text(*app.source)));
    }
    progress_bar(progress.fraction);
    label(TextStyle{11.5f}, Theme::muted, progress.label);
}

}  // namespace

// [SECTION] settings

namespace {

// Indexed by Style.
constexpr std::array<std::string_view, 5> STYLE_DESCRIPTIONS = {
    "Let the binary choose its own style",
    "The file laid out on a Hilbert curve; strands flow along its entropy landscape",
    "Sections around a circle; recurring sequences become chords; libraries orbit",
    "Byte spectra of consecutive slices, stacked like a mountain range",
    "Area-true tiling of the file; each tile's texture follows its bytes",
};

// An index past the end is held at 4, so an unexpected value shows the last description instead of
// reading outside the array.
std::string_view style_description(art::Style style) {
    return STYLE_DESCRIPTIONS[std::min<std::size_t>(static_cast<std::size_t>(style), 4)];
}

// A section's heading: small spaced capitals.
void section_heading(std::string_view title) {
    vertical_space(16.0f);
    spaced_label(TextStyle{11.0f}, Theme::muted, to_upper(title), 1.4f);
    vertical_space(6.0f);
}

// The list of the palette combo: the automatic choice and the six palettes.
// Call between the combo's begin and end.
void palette_menu(art::PaletteChoice& palette) {
    // The upper bound and the enum must change together: values 0 to 6 are cast directly to
    // PaletteChoice.
    for (std::uint8_t v = 0; v <= 6; ++v) {
        const auto value = static_cast<art::PaletteChoice>(v);
        const std::string text(art::palette_menu_text(value));
        if (list_entry(text.c_str(), palette == value)) palette = value;
    }
}

// The palette is built before the combo is drawn, so the swatches and the combo's text still show
// the old choice in the frame of a click and follow in the next. Without a genome there is nothing
// to build from, and the section ends after the combo.
void palette_section(App& app) {
    section_heading("Palette");
    std::optional<art::Palette> palette;
    if (app.genome) palette = art::build_palette(*app.genome, app.settings.palette, app.settings.variation);
    const std::string selected =
        palette_combo_text(app.settings.palette, palette ? std::optional(palette->name) : std::nullopt);
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    if (begin_outlined_combo("##palette", selected.c_str())) {
        palette_menu(app.settings.palette);
        ImGui::EndCombo();
    }
    if (!palette) return;

    const ImVec2 min = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::Dummy(ImVec2(width, 16.0f));
    // Background and ink take the first two places and the accents the other six, so the palette
    // may hold at most six accents.
    std::array<render::Rgb, 8> swatches{palette->background, palette->ink};
    std::copy(palette->accents.begin(), palette->accents.end(), swatches.begin() + 2);
    // Each swatch gets an equal share of the width, less a gap of 3. At a width of 320 the share
    // is 40: the third swatch starts at 80 and is 37 wide.
    const float w = width / static_cast<float>(swatches.size());
    ImDrawList* painter = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < swatches.size(); ++i) {
        const float left = min.x + static_cast<float>(i) * w;
        painter->AddRectFilled(ImVec2(left, min.y), ImVec2(left + w - 3.0f, min.y + 16.0f), opaque_colour(swatches[i]),
                               4.0f);
    }
}

// "  −  ", the number, "  +  ".
void variation_stepper(std::uint32_t& variation) {
    if (chip_button(false, "  \u2212  ")) variation = variation_down(variation);
    ImGui::SameLine();
    // The number sits in a fixed area so that the "+" chip does not move as
    // the number grows.
    const ImVec2 area(150.0f, 30.0f);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    ImGui::Dummy(area);
    draw_text(ImGui::GetWindowDrawList(), TextStyle{14.0f}, ImVec2(min.x + area.x * 0.5f, min.y + area.y * 0.5f),
              Anchor::CentreCentre, Theme::text, variation_label(variation));
    ImGui::SameLine();
    if (chip_button(false, "  +  ")) variation = variation_up(variation);
}

}  // namespace

// A fixed style gives its own description. Auto with a genome names the style it resolves to and
// describes that one; Auto without a genome falls back to the general text for Auto.
std::string style_caption(art::Style style, const analysis::Genome* genome) {
    if (style != art::Style::Auto || genome == nullptr) return std::string(style_description(style));
    const art::Style chosen = art::resolve_style(*genome, art::Style::Auto);
    return fmt::format("The binary chose {}. {}", art::style_display_text(chosen), style_description(chosen));
}

// A fixed choice ignores built_name. Auto shows the name of the built palette when there is one,
// else the text for the time before a genome exists.
std::string palette_combo_text(art::PaletteChoice choice, std::optional<std::string_view> built_name) {
    if (choice != art::PaletteChoice::Auto) return std::string(art::palette_menu_text(choice));
    if (built_name) return fmt::format("Auto \u2014 {}", *built_name);
    return "Auto (from data)";
}

// Stops at 0; the type is unsigned, so 0 - 1 would wrap round to 4294967295.
std::uint32_t variation_down(std::uint32_t variation) { return variation > 0 ? variation - 1 : 0; }

// Stops at the largest value, 4294967295, where adding 1 would wrap round to 0, the canonical
// variation.
std::uint32_t variation_up(std::uint32_t variation) {
    return variation < std::numeric_limits<std::uint32_t>::max() ? variation + 1 : variation;
}

std::string variation_label(std::uint32_t variation) {
    if (variation == 0) return "No. 0 \u00b7 canonical";
    return fmt::format("No. {}", variation);
}

// [SECTION] export

namespace {

// The sizes offered, in the order of the list.
constexpr std::uint64_t EXPORT_SIZES[] = {2048, 3072, 4096, 6144};

// Call between the combo's begin and end.
void export_size_menu(std::uint64_t& export_size) {
    for (std::uint64_t size : EXPORT_SIZES) {
        const std::string text = export_size_text(size, true);
        if (list_entry(text.c_str(), export_size == size)) export_size = size;
    }
}

// The export's long side: a label and a combo of the four sizes.
void export_size_picker(std::uint64_t& export_size) {
    // Lowers the text to line up with the text inside the framed combo beside it.
    ImGui::AlignTextToFramePadding();
    {
        const ScopedFont font(TextStyle{13.0f});
        ImGui::PushStyleColor(ImGuiCol_Text, Theme::muted);
        ImGui::TextUnformatted("Long side");
        ImGui::PopStyleColor();
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120.0f);
    const std::string selected = export_size_text(export_size, false);
    if (begin_outlined_combo("##export_size", selected.c_str())) {
        export_size_menu(export_size);
        ImGui::EndCombo();
    }
}

void export_button(App& app, const platform::GuiHandle& gui) {
    // Needs a genome, and stays off while an export runs, so this button cannot start a second one
    // beside it.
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
        clicked =
            outlined([] { return ImGui::Button("Export PNG\u2026", ImVec2(ImGui::GetContentRegionAvail().x, 40.0f)); });
        ImGui::EndDisabled();
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor(4);
    }
    // Acts only after the font, colours, style variables and disabled state are all undone, so the
    // export flow does not run inside the button's styling.
    if (clicked && enabled) start_export(app, gui);
}

// The row under the export's progress bar: its stage and a "cancel" button.
void export_cancel_row(std::string label, const std::shared_ptr<std::atomic<bool>>& cancel) {
    {
        const ScopedFont font(TextStyle{11.5f});
        ImGui::PushStyleColor(ImGuiCol_Text, Theme::muted);
        ImGui::TextUnformatted(label.c_str());
        ImGui::PopStyleColor();
    }
    // The font scope has ended above, so the button is drawn in the surrounding font, not the
    // label's smaller one.
    ImGui::SameLine();
    // The export worker reads the flag at its next test; relaxed suffices,
    // nothing travels with it.
    if (outlined([] { return ImGui::SmallButton("cancel"); })) cancel->store(true, std::memory_order_relaxed);
}

// The last 1500-pixel preview onto the system clipboard.
void copy_preview_button(const std::optional<PreviewImage>& preview_image, std::optional<Toast>& toast,
                         platform::Gui& gui) {
    ImGui::BeginDisabled(!preview_image.has_value());
    bool clicked = false;
    {
        const ScopedFont font(TextStyle{12.5f});
        clicked = outlined([] { return ImGui::Button("Copy preview"); });
    }
    ImGui::EndDisabled();
    // Past this test the image is known to exist, which the dereference below relies on.
    if (!clicked || !preview_image) return;
    const bool copied = gui.copy_image_to_clipboard(preview_image->view());
    // Either outcome replaces the toast held so far, so a failed copy is reported too.
    toast = copy_result_toast(copied, Clock::now());
}

}  // namespace

// The "(print)" note is for the open list only: 6144 reads "6144 px (print)" there and "6144 px"
// in the closed combo.
std::string export_size_text(std::uint64_t size, bool in_list) {
    if (in_list && size == 6144) return fmt::format("{} px (print)", size);
    return fmt::format("{} px", size);
}

// The last field is true only for the failure. The time comes in as a parameter, so the result
// depends on the arguments alone.
Toast copy_result_toast(bool copied, Clock::time_point now) {
    if (copied) return Toast{"Preview copied to clipboard", std::nullopt, now, false};
    return Toast{"Couldn't copy the preview to the clipboard", std::nullopt, now, true};
}

std::optional<std::filesystem::path> export_start_folder(const std::optional<std::filesystem::path>& source) {
    if (!source) return std::nullopt;
    return analysis::path_parent(*source);
}

// Builds the proposed name, asks for a path and starts the job. Without a genome, or when no path
// comes back, it returns with nothing started.
void start_export(App& app, const platform::GuiHandle& gui) {
    if (!app.genome) return;
    const GenomeRef genome = app.genome;
    // Auto is resolved first, so that the proposed name carries the style actually used.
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

// [SECTION] controls_panel

void controls_panel(App& app, const platform::GuiHandle& gui) {
    // This spacing holds for the whole panel and is popped at its very end; an early return in
    // between would leave the push unbalanced.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 6.0f));

    header_row(app.logo_texture.id());
    vertical_space(14.0f);
    drop_zone(app, gui);
    choose_buttons(app, gui);

    // The genome has precedence: while one is held, its facts are shown and the analysis progress
    // is not, even if an analysis is running.
    if (app.genome) {
        vertical_space(12.0f);
        const GenomeRef genome = app.genome;
        // Has to be a named variable: it lives to the end of this block, and its destructor paints
        // the card round the facts before the settings are laid out. A temporary would close the
        // frame before facts_card ran.
        const CardFrame frame(14.0f, 10.0f, Theme::card);
        facts_card(*genome, app.settings.palette, app.settings.variation);
    } else if (app.analysing) {
        analysis_progress(app);
    }

    // The copy must be taken before the first settings widget and compared after the last one; a
    // widget placed outside the two would change a setting without marking the app dirty.
    const art::RenderSettings before = app.settings;

    section_heading("Style");
    style_picker(app.settings.style);
    vertical_space(2.0f);
    // Comes after the picker, so the caption already matches a style clicked in this frame.
    label(TextStyle{12.0f}, Theme::muted, style_caption(app.settings.style, app.genome.get()));

    palette_section(app);

    section_heading("Canvas");
    aspect_picker(app.settings.aspect);
    vertical_space(4.0f);
    {
        const ScopedFont font(TextStyle{13.0f});
        outlined_checkbox("Gallery mat with caption", &app.settings.frame);
    }

    section_heading("Variation");
    variation_stepper(app.settings.variation);
    label(TextStyle{11.5f}, Theme::muted, "Siblings keep the data, re-roll the hand.");

    if (app.settings != before) {
        app.dirty = true;
        // Each further change moves this time forward, so a series of quick clicks counts from the
        // last one.
        app.settings_changed_at = Clock::now();
    }

    // The export size is not part of the settings compared above, so choosing another size does
    // not mark the preview as out of date.
    section_heading("Export");
    export_size_picker(app.export_size);
    vertical_space(6.0f);
    export_button(app, gui);
    if (app.exporting) {
        // Bar and stage text come from one snapshot, so they are not read at two different
        // moments.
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

}  // namespace quorbel::main
