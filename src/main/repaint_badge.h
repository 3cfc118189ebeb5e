#pragma once
// The capsule under the preview that says a newer picture is on its way.
#include <imgui.h>

#include <optional>
#include <string>

namespace quorbel::main {

// "repainting  {:>3.0}%" while a paint runs (its fraction x 100), plain
// "repainting" while a change waits out its debounce, else nothing.
std::optional<std::string> repaint_badge_text(std::optional<float> painting_fraction, bool dirty);

// A capsule 22 high and 24 wider than the text, the text centred on centre.
void paint_badge(ImDrawList* painter, ImVec2 centre, const std::string& text);

}  // namespace quorbel::main
