#include <imgui.h>

#include "main/app.h"

namespace quorbel::main {

// A first frame: results come in and the preview fills the window.
void App::update(const platform::GuiHandle& gui) {
    drain_messages(gui);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::Begin("central", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    if (preview_texture) {
        const ImVec2 avail = ImGui::GetContentRegionAvail();
        const float w = static_cast<float>(preview_texture->width());
        const float h = static_cast<float>(preview_texture->height());
        const float s = std::min(avail.x / w, avail.y / h);
        ImGui::Image(reinterpret_cast<ImTextureID>(preview_texture->id()), ImVec2(w * s, h * s));
    } else if (error) {
        ImGui::TextUnformatted(error->c_str());
    }
    ImGui::End();
    if (analysing || painting || exporting) gui->request_frame_after(std::chrono::milliseconds(60));
}

}  // namespace quorbel::main
