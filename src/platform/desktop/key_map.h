#pragma once
// The keys the GUI understands, as indices into its key states, and the
// desktop's key symbols mapped onto them.
#include <optional>

#include <imgui.h>

namespace quorbel::platform {

// Fills the GUI's key map with this layer's indices.
void install_key_map(ImGuiIO& io);

// The index of a key symbol (GDK keyval), or nothing for keys the GUI ignores.
std::optional<int> key_index(unsigned keyval);

}  // namespace quorbel::platform
