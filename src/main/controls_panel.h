#pragma once
// The side panel's content, top to bottom: header, drop zone, choose
// buttons, the facts card or the analysis progress, the Style, Palette,
// Canvas and Variation sections that edit the settings, the Export section
// and the footer; and the export flow started from it.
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

// The folder the save dialog starts in: the source's parent, when it has a
// non-empty one.
std::optional<std::filesystem::path> export_start_folder(const std::optional<std::filesystem::path>& source);

}  // namespace quorbel::main
