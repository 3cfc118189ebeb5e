/*
 * Shows the export size in a combo and writes a picked entry straight into the caller's value,
 * with one text function serving both the closed combo and its list.
 */
#include "main/export_size_picker.h"

#include <fmt/format.h>
#include <imgui.h>

#include "main/theme.h"
#include "main/widgets.h"

namespace quorbel::main {

std::string export_size_text(std::uint64_t size, bool in_list) {
    if (in_list && size == 6144) return fmt::format("{} px (print)", size);
    return fmt::format("{} px", size);
}

void export_size_picker(std::uint64_t& export_size) {
    ImGui::AlignTextToFramePadding();
    {
        const ScopedFont font(TextStyle{13.0f});
        ImGui::PushStyleColor(ImGuiCol_Text, Theme::muted);
        ImGui::TextUnformatted("Long side");
        ImGui::PopStyleColor();
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120.0f);
    const std::string selected = export_size_text(export_size, false);
    // EndCombo may be called only when BeginCombo returned true, so it stays inside the branch.
    if (ImGui::BeginCombo("##export_size", selected.c_str())) {
        export_size_menu(export_size);
        ImGui::EndCombo();
    }
}

void export_size_menu(std::uint64_t& export_size) {
    for (std::uint64_t size : EXPORT_SIZES) {
        const std::string text = export_size_text(size, true);
        // A current size outside EXPORT_SIZES highlights no entry and is kept until one is picked.
        if (ImGui::Selectable(text.c_str(), export_size == size)) export_size = size;
    }
}

}  // namespace quorbel::main
