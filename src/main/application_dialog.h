#pragma once
// The open-file dialog for an application, which the side panel (its drop
// zone and "Choose file…") and the welcome view share.
#include "main/app.h"

namespace quorbel::main {

// The dialog's description: its title, its two filters and, once a source
// is open, that source's folder to start in.
platform::OpenFileDialog application_file_dialog(const std::optional<std::filesystem::path>& source);

// Asks for an application and opens the one picked; nothing happens when
// the dialog is dismissed.
void choose_file_dialog(App& app, const platform::GuiHandle& gui);

}  // namespace quorbel::main
