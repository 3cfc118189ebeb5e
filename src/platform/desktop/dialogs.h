#pragma once
// The native file dialogs, modal over the window: each blocks until the
// user picks a path or dismisses it.
#include <filesystem>
#include <optional>
#include <string_view>

#include <gtk/gtk.h>

#include "platform/gui.h"

namespace quorbel::platform {

std::optional<std::filesystem::path> run_open_file_dialog(GtkWindow* parent, const OpenFileDialog& dialog);
std::optional<std::filesystem::path> run_open_folder_dialog(GtkWindow* parent, std::string_view title);
// Asks before an existing file is chosen.
std::optional<std::filesystem::path> run_save_file_dialog(GtkWindow* parent, const SaveFileDialog& dialog);

}  // namespace quorbel::platform
