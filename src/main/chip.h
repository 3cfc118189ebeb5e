#pragma once
// Pill-shaped chips and the pickers made of them: one chip per value, the
// current value drawn selected.
#include <imgui.h>

#include <string_view>

#include "art/settings.h"

namespace quorbel::main {

// One chip; true when it was clicked (or activated) this frame.
bool chip_button(bool selected, std::string_view label);

// The five style chips, wrapping onto a new row when the panel is too narrow.
void style_picker(art::Style& style);

// The three aspect chips in one row.
void aspect_picker(art::Aspect& aspect);

}  // namespace quorbel::main
