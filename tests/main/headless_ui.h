#pragma once
// The GUI toolkit without a window: a context with the window's fonts and
// theme, frames run on demand, and widgets "clicked" through the toolkit's
// own activation by id (what the keyboard's activation does), so panel
// tests act on the real widgets without pixel positions.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "main/theme.h"
#include "main/ui_fonts.h"

namespace quorbel::testing {

class HeadlessUi {
public:
    HeadlessUi() {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        // Tall enough that the whole side panel shows: a widget scrolled out
        // of view is skipped by the toolkit and could not be activated.
        io.DisplaySize = ImVec2(1360.0f, 2000.0f);
        io.DeltaTime = 1.0f / 60.0f;
        main::apply_theme(ImGui::GetStyle());
        main::apply_theme_text_styles(ImGui::GetStyle());
        main::load_ui_fonts(1.0f);
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~HeadlessUi() { ImGui::DestroyContext(context_); }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    // One frame around body.
    template <class Body>
    void frame(Body body) {
        ImGui::NewFrame();
        body();
        ImGui::Render();
    }

    // The window whose name starts with prefix (child windows are named
    // "parent/child_XXXXXXXX"), or null.
    static ImGuiWindow* window(std::string_view prefix) {
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
            if (std::string_view(w->Name).starts_with(prefix)) return w;
        }
        return nullptr;
    }

    // The id of the widget reached from the window through the labels of the
    // id scopes pushed inside it, the widget's own label last.
    static ImGuiID id_in(std::string_view window_prefix, const std::vector<std::string>& labels) {
        ImGuiWindow* w = window(window_prefix);
        if (w == nullptr) return 0;
        ImGuiID id = w->ID;
        for (const std::string& label : labels) id = ImHashStr(label.c_str(), 0, id);
        return id;
    }

    // Whether the last frame drew anything in colour inside the window
    // whose name starts with prefix.
    static bool drew_colour(std::string_view prefix, ImU32 colour) {
        const ImGuiWindow* w = window(prefix);
        if (w == nullptr) return false;
        const ImVector<ImDrawVert>& vertices = w->DrawList->VtxBuffer;
        return std::any_of(vertices.begin(), vertices.end(), [&](const ImDrawVert& v) { return v.col == colour; });
    }

    // Queues the widget's activation; it is pressed in the next frame.
    static void activate(ImGuiID id) { ImGui::ActivateItem(id); }

private:
    ImGuiContext* context_ = nullptr;
};

// The side panel's scroll area, where every control lives.
inline constexpr std::string_view CONTROLS = "controls/controls-scroll";

}  // namespace quorbel::testing
