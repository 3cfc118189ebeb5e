// The program: one optional argument, the file or folder to open at start.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "logo/logo.h"
#include "main/app.h"
#include "main/theme.h"
#include "main/ui_fonts.h"
#include "platform/atomic_file.h"
#include "platform/desktop/window.h"

namespace {

constexpr std::uint32_t ICON_SIZE = 256;

}  // namespace

int main(int argc, char** argv) {
    using namespace quorbel;
    // The path exactly as the system gave it; later arguments are ignored.
    std::optional<std::filesystem::path> start_path;
    if (argc > 1) start_path = std::filesystem::path(argv[1]);

    platform::WindowOptions options{
        .application_name = "quorbel",
        .title = "quorbel — binary to art",
        .width = 1360,
        .height = 880,
        .min_width = 1000,
        .min_height = 660,
        .icon_size = ICON_SIZE,
        .icon_rgba = logo::render_logo(ICON_SIZE),
    };
    const auto creator = [&](const platform::GuiHandle& gui) -> platform::FrameHook {
        ImGuiStyle& style = ImGui::GetStyle();
        main::apply_theme(style);
        main::apply_theme_text_styles(style);
        main::load_ui_fonts(gui->pixels_per_point());
        auto app = std::make_shared<main::App>(main::App::create(gui, std::move(start_path)));
        return [app, gui] { app->update(gui); };
    };
    if (std::expected<void, std::string> run = platform::run_window(options, creator); !run) {
        std::fprintf(stderr, "Error: %s\n", run.error().c_str());
        return 1;
    }
    // Jobs still running (an export, a superseded analysis) end with the
    // process: it leaves at once, without running the destructors of the
    // libraries those threads may still be using. An export's temporary file
    // that already has a name would outlive it, so it goes first.
    platform::remove_temporary_files();
    std::fflush(nullptr);
    std::_Exit(0);
}
