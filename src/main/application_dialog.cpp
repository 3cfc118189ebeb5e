/*
 * Describes the open-file dialog and passes the picked path to App::open_source, which replaces
 * the current picture and starts the analysis.
 */
#include "main/application_dialog.h"

namespace quorbel::main {

platform::OpenFileDialog application_file_dialog(const std::optional<std::filesystem::path>& source) {
    platform::OpenFileDialog dialog;
    dialog.title = "Choose an application";
    dialog.filters = {
        {"Applications & packages",
         {"exe", "dll", "sys", "ocx", "cpl",  "scr",  "efi",   "so",   "dylib", "elf", "bin", "apk", "aab", "xapk",
          "ipa", "jar", "war", "msi", "msix", "appx", "nupkg", "vsix", "whl",   "zip", "a",   "lib", "o",   "node"}},
        {"All files", {"*"}},
    };
    // open_source records the path before its analysis runs, so the dialog starts in that folder
    // even after a file that could not be read.
    if (source) dialog.start_folder = analysis::path_parent(*source);
    return dialog;
}

void choose_file_dialog(App& app, const platform::GuiHandle& gui) {
    std::optional<std::filesystem::path> picked = gui->open_file(application_file_dialog(app.source));
    if (picked) app.open_source(gui, std::move(*picked));
}

}  // namespace quorbel::main
