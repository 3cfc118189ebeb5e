#pragma once
// The program's one window: a toolkit window holding a GPU drawing area,
// whose event loop runs until the window closes and which draws one GUI
// frame whenever a frame is due (input, a request, the toolkit's needs).
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui.h"

namespace quorbel::platform {

struct WindowOptions {
    std::string application_name;
    std::string title;
    int width = 0;  // inner size, logical points
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    // The icon: icon_size x icon_size RGBA pixels, straight alpha.
    std::uint32_t icon_size = 0;
    std::vector<std::uint8_t> icon_rgba;
};

// Called once per frame between the GUI's new frame and its rendering.
using FrameHook = std::function<void()>;
// Called once, when the window and its GPU device are ready and before the
// first frame, with the GUI handle; prepares the GUI (theme, fonts) and gives
// the frame hook. The hook is dropped while the GPU device still exists.
using WindowCreator = std::function<FrameHook(const GuiHandle& gui)>;

// Runs the window until it is closed. The error describes why the toolkit,
// the window or its GPU device could not be created.
std::expected<void, std::string> run_window(const WindowOptions& options, const WindowCreator& creator);

}  // namespace quorbel::platform
