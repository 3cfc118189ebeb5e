/*
 * Places the logo and the two title lines side by side at the cursor of the current ImGui window.
 */
#include "main/header_row.h"

#include <imgui.h>

#include "main/theme.h"
#include "main/widgets.h"

namespace quorbel::main {

void header_row(platform::TextureId logo_texture) {
    ImGui::Image(reinterpret_cast<ImTextureID>(logo_texture), ImVec2(46.0f, 46.0f));
    ImGui::SameLine(0.0f, 4.0f);
    // Inside the group a new line starts beside the logo, not back at the window's left edge.
    ImGui::BeginGroup();
    title_block();
    ImGui::EndGroup();
}

void title_block() {
    vertical_space(1.0f);
    // The name and motto sit tight under each other.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    label(TextStyle{27.0f}, Theme::text, "quorbel");
    label(mono(11.5f), Theme::accent, "binary  \u2192  art");
    ImGui::PopStyleVar();
}

}  // namespace quorbel::main
