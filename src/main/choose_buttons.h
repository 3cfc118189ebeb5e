#pragma once
// "Choose file…" and "Choose folder…", and the open-file dialog that the
// drop zone and the welcome view share.
#include "main/app.h"

namespace quorbel::main {

// The dialog's description: its title, its two filters and, once a source
// is open, that source's folder to start in.
platform::OpenFileDialog application_file_dialog(const std::optional<std::filesystem::path>& source);

void choose_buttons(App& app, const platform::GuiHandle& gui);
void choose_file_dialog(App& app, const platform::GuiHandle& gui);

}  // namespace quorbel::main
