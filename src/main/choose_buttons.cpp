/*
 * Lets the user pick a file or a folder through the platform's dialogs and hands the chosen path
 * to the app, which opens it as the new source. An empty result from a dialog leaves the app as it
 * was. Describing the file dialog is kept apart from showing it, so the description depends on the
 * current source alone.
 */
#include "main/choose_buttons.h"

#include <imgui.h>

#include "main/widgets.h"

namespace quorbel::main {

namespace {

bool choose_button(const char* text) {
    const ScopedFont font(TextStyle{12.5f});
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6.0f);
    const bool clicked = ImGui::Button(text);
    ImGui::PopStyleVar();
    return clicked;
}

}  // namespace

platform::OpenFileDialog application_file_dialog(const std::optional<std::filesystem::path>& source) {
    platform::OpenFileDialog dialog;
    dialog.title = "Choose an application";
    dialog.filters = {
        {"Applications & packages",
         {"exe", "dll", "sys", "ocx", "cpl", "scr", "efi", "so", "dylib", "elf", "bin", "apk", "aab", "xapk",
          "ipa", "jar", "war", "msi", "msix", "appx", "nupkg", "vsix", "whl", "zip", "a", "lib", "o", "node"}},
        {"All files", {"*"}},
    };
    // A bare name such as "tool.exe" has no parent path, so start_folder then keeps its default,
    // as it does when no source is open.
    if (source && source->has_parent_path()) dialog.start_folder = source->parent_path();
    return dialog;
}

void choose_file_dialog(App& app, const platform::GuiHandle& gui) {
    std::optional<std::filesystem::path> picked = gui->open_file(application_file_dialog(app.source));
    if (picked) app.open_source(gui, std::move(*picked));
}

void choose_buttons(App& app, const platform::GuiHandle& gui) {
    if (choose_button("Choose file\u2026")) choose_file_dialog(app, gui);
    ImGui::SameLine();
    if (choose_button("Choose folder\u2026")) {
        std::optional<std::filesystem::path> picked = gui->open_folder("Choose an application folder");
        if (picked) app.open_source(gui, std::move(*picked));
    }
}

}  // namespace quorbel::main
