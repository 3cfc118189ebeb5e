#pragma once
// The side panel's content, top to bottom: header, drop zone, choose
// buttons, the facts card or the analysis progress, the Style, Palette,
// Canvas and Variation sections that edit the settings, the Export section
// and the footer; and the export flow started from it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "main/app.h"

namespace quorbel::main {

// Once per frame, inside the side panel's scroll area.
void controls_panel(App& app, const platform::GuiHandle& gui);

// From the proposed file name through the save dialog to the export job;
// nothing happens when the dialog is dismissed.
void start_export(App& app, const platform::GuiHandle& gui);

// The caption under the style chips: the chosen style's description, or for
// Auto the style the binary chose ("The binary chose {}. {}") once a genome
// is there.
std::string style_caption(art::Style style, const analysis::Genome* genome);

// The palette combo's selected text: the palette's name, or for Auto the
// name of the palette built from the genome ("Auto — {}"), or "Auto (from
// data)" without one.
std::string palette_combo_text(art::PaletteChoice choice, std::optional<std::string_view> built_name);

// The variation stepper's steps: one down, never below 0; one up,
// saturating at the largest u32.
std::uint32_t variation_down(std::uint32_t variation);
std::uint32_t variation_up(std::uint32_t variation);
// The stepper's number: "No. 0 · canonical" for 0, else "No. {}".
std::string variation_label(std::uint32_t variation);

// The export's long side as the size combo shows it: "{} px", and for the
// list entry of 6144 "{} px (print)".
std::string export_size_text(std::uint64_t size, bool in_list);

// The toast that answers "Copy preview": "Preview copied to clipboard", or
// an error toast when the clipboard refused the image.
Toast copy_result_toast(bool copied, Clock::time_point now);

// The folder the save dialog starts in: the source's parent, when it has a
// non-empty one.
std::optional<std::filesystem::path> export_start_folder(const std::optional<std::filesystem::path>& source);

}  // namespace quorbel::main
