/*
 * Draws the copy button, hands the current preview to the clipboard on a click and overwrites the
 * caller's toast with the outcome, success or error.
 */
#include "main/copy_preview_button.h"

#include <imgui.h>

#include "main/widgets.h"

namespace quorbel::main {

Toast copy_result_toast(bool copied, Clock::time_point now) {
    if (copied) return Toast{"Preview copied to clipboard", std::nullopt, now, false};
    return Toast{"Couldn't copy the preview to the clipboard", std::nullopt, now, true};
}

void copy_preview_button(const std::optional<PreviewImage>& preview_image, std::optional<Toast>& toast,
                         platform::Gui& gui) {
    ImGui::BeginDisabled(!preview_image.has_value());
    bool clicked = false;
    {
        const ScopedFont font(TextStyle{12.5f});
        clicked = ImGui::Button("Copy preview");
    }
    ImGui::EndDisabled();
    // The button is disabled without a preview; testing again here keeps the dereference below
    // valid on its own.
    if (!clicked || !preview_image) return;
    const bool copied = gui.copy_image_to_clipboard(preview_image->view());
    toast = copy_result_toast(copied, Clock::now());
}

}  // namespace quorbel::main
