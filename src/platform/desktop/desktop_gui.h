#pragma once
// The Gui of the desktop window: frame requests through the toolkit's main
// loop, GPU textures, the files dropped and hovering, the image clipboard,
// the native dialogs and the file manager.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <gtk/gtk.h>

#include "platform/gui.h"

namespace quorbel::platform {

// The drawing area that frame requests redraw. Shared with every job that
// may ask for a frame, so it outlives the window; `area` is read and written
// on the UI thread only and is null once the window is gone.
struct FrameTarget {
    GtkWidget* area = nullptr;
    std::atomic<bool> idle_pending{false};
    std::mutex timer_mutex;
    std::optional<std::chrono::steady_clock::time_point> timer_due;
};

class DesktopGui final : public Gui {
public:
    DesktopGui(GtkWindow* window, GtkWidget* area, std::shared_ptr<FrameTarget> target);

    void request_frame() override;
    void request_frame_after(std::chrono::milliseconds delay) override;
    std::shared_ptr<Textures> textures() override { return textures_; }
    float pixels_per_point() const override { return pixels_per_point_; }
    std::span<const DroppedFile> dropped_files() const override { return dropped_this_frame_; }
    bool files_hovering() const override { return hovering_; }
    bool copy_image_to_clipboard(RgbaView image) override;
    std::optional<std::filesystem::path> open_file(const OpenFileDialog& dialog) override;
    std::optional<std::filesystem::path> open_folder(std::string_view title) override;
    std::optional<std::filesystem::path> save_file(const SaveFileDialog& dialog) override;
    void show_in_folder(const std::filesystem::path& file) override;

    // The window's side, on the UI thread.
    void set_pixels_per_point(float pixels_per_point) { pixels_per_point_ = pixels_per_point; }
    void begin_frame();
    void end_frame();
    void add_drops(std::vector<DroppedFile> drops);
    void set_hovering(bool hovering) { hovering_ = hovering; }
    // After the window is gone the dialogs have no parent.
    void forget_window() { window_ = nullptr; }

private:
    GtkWindow* window_;
    std::shared_ptr<FrameTarget> target_;
    std::shared_ptr<Textures> textures_;
    float pixels_per_point_ = 1.0f;
    std::vector<DroppedFile> pending_drops_;
    std::vector<DroppedFile> dropped_this_frame_;
    bool hovering_ = false;
};

}  // namespace quorbel::platform
