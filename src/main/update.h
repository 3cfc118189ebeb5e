#pragma once
// The pieces of the frame update that stand on their own.
#include <filesystem>
#include <span>
#include <vector>

#include "main/app.h"

namespace quorbel::main {

// The side panel's fixed width, in points.
constexpr float CONTROLS_WIDTH = 352.0f;

// The file-system paths of the dropped entries, in order; entries without
// one (a dropped link, say) are skipped.
std::vector<std::filesystem::path> collect_dropped_paths(std::span<const platform::DroppedFile> dropped);

// The side panel's body: a scroll area filling the panel, holding the
// controls.
void controls_scroll(App& app, const platform::GuiHandle& gui);

}  // namespace quorbel::main
