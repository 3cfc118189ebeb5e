#pragma once
// The toast card at the bottom of the central view, with "Show in folder"
// for a saved export.
#include "main/app.h"
#include "main/preview_layout.h"

namespace quorbel::main {

struct ToastLayout {
    ScreenRect card;
    ScreenRect button;  // meaningful only when the toast reveals a file
    ImVec2 text_at;     // the text's left edge, centred vertically on it
};

// The card is 40 wider than its text (and 120 more with the button),
// centred on the panel, 15 above its bottom edge.
ToastLayout toast_layout(ScreenRect panel, float text_width, bool reveals);

void toast_card(const Toast& toast, ScreenRect panel, platform::Gui& gui);

}  // namespace quorbel::main
