#include "main/export_cancel_row.h"

#include <imgui.h>

#include "main/theme.h"
#include "main/widgets.h"

namespace quorbel::main {

void export_cancel_row(std::string label, const std::shared_ptr<std::atomic<bool>>& cancel) {
    {
        const ScopedFont font(TextStyle{11.5f});
        ImGui::PushStyleColor(ImGuiCol_Text, Theme::muted);
        ImGui::TextUnformatted(label.c_str());
        ImGui::PopStyleColor();
    }
    ImGui::SameLine();
    // The export worker reads the flag at its next test; relaxed suffices,
    // nothing travels with it.
    if (ImGui::SmallButton("cancel")) cancel->store(true, std::memory_order_relaxed);
}

}  // namespace quorbel::main
