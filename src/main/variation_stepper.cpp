#include "main/variation_stepper.h"

#include <imgui.h>

#include "main/chip.h"
#include "main/theme.h"
#include "main/widgets.h"
#include "main/variation_steps.h"

namespace quorbel::main {

void variation_stepper(std::uint32_t& variation) {
    if (chip_button(false, "  \u2212  ")) variation = variation_down(variation);
    ImGui::SameLine();
    // The number sits in a fixed area so that the "+" chip does not move as
    // the number grows.
    const ImVec2 area(150.0f, 30.0f);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    ImGui::Dummy(area);
    draw_text(ImGui::GetWindowDrawList(), TextStyle{14.0f}, ImVec2(min.x + area.x * 0.5f, min.y + area.y * 0.5f),
              Anchor::CentreCentre, Theme::text, variation_label(variation));
    ImGui::SameLine();
    if (chip_button(false, "  +  ")) variation = variation_up(variation);
}

}  // namespace quorbel::main
