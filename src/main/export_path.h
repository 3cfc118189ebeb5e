#pragma once
// The save dialog's side of an export: the path the user confirmed. The
// dialog itself asks before an existing file is replaced; a name picked
// without an extension gets ".png", and when that completed name exists the
// dialog is shown again proposing it, so no file is replaced unconfirmed.
#include <filesystem>
#include <optional>

#include "platform/gui.h"

namespace quorbel::main {

// The picked path with its extension, or nothing when the dialog was dismissed.
std::optional<std::filesystem::path> ask_export_path(platform::Gui& gui, platform::SaveFileDialog dialog);

// True when the last component has no extension: no dot after its first
// character, or no last component at all ("", "..").
bool lacks_extension(const std::filesystem::path& path);

}  // namespace quorbel::main
