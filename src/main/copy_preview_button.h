#pragma once
// "Copy preview": the last 1500-pixel preview onto the system clipboard.
#include <optional>

#include "main/app.h"

namespace quorbel::main {

// The toast that answers a copy: "Preview copied to clipboard", or an error
// toast when the clipboard refused the image.
Toast copy_result_toast(bool copied, Clock::time_point now);

void copy_preview_button(const std::optional<PreviewImage>& preview_image, std::optional<Toast>& toast,
                         platform::Gui& gui);

}  // namespace quorbel::main
