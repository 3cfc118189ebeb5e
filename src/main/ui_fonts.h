#pragma once
// The UI's text faces: the two stored faces ("Ubuntu Light" proportional,
// "Hack Regular" monospace) loaded into the GUI's font atlas at every size
// the window uses, rasterised for the display's pixels per point.
//
//   load_ui_fonts(pixels_per_point)   fills the atlas; the body font (14) becomes the default
//   ui_font(family, size)             the loaded font of that family nearest to size
#include <imgui.h>

namespace quorbel::main {

enum class TextFamily { Proportional, Monospace };

// Text style sizes in points.
inline constexpr float BODY_TEXT_SIZE = 14.0f;
inline constexpr float BUTTON_TEXT_SIZE = 14.0f;
inline constexpr float SMALL_TEXT_SIZE = 11.5f;
inline constexpr float MONOSPACE_TEXT_SIZE = 12.5f;

// Call before the atlas is built (before the first frame).
void load_ui_fonts(float pixels_per_point);

// Never null once the fonts are loaded. Draw the text at `size` points (the
// font's own size can differ slightly when that size is not loaded).
ImFont* ui_font(TextFamily family, float size);

}  // namespace quorbel::main
