#pragma once
// What the application asks of the desktop around its window, in one
// interface so that nothing above the platform layer knows which system or
// toolkit serves it (the desktop implementation lives in platform/desktop/,
// tests use a fake):
//
//   FrameRequests   new frames now or after a delay, from any thread
//   Textures        RGBA images uploaded for the GUI by name (UI thread)
//   Texture         an owning handle of one uploaded image
//   Gui             the window's facilities: textures, display scale, dropped
//                   and hovering files, image clipboard, native dialogs,
//                   showing a file in the file manager (UI thread)
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel::platform {

// Asks for frames of the window. Safe from any thread, and after the window
// has closed (the request is then dropped).
class FrameRequests {
public:
    virtual ~FrameRequests() = default;
    virtual void request_frame() = 0;
    virtual void request_frame_after(std::chrono::milliseconds delay) = 0;
};

// Width x height pixels of four bytes R, G, B, A (straight alpha), row-major,
// top row first, no padding.
struct RgbaView {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> pixels;
};

// The GUI's name for an uploaded image (what an image widget is given).
using TextureId = std::uintptr_t;

// The store of uploaded images: linear filtering both ways, clamped edges,
// no mipmaps. UI thread only.
class Textures {
public:
    virtual ~Textures() = default;
    virtual TextureId create(std::string_view name, RgbaView image) = 0;
    // Replaces the pixels of a texture of the same size in place.
    virtual void replace(TextureId id, RgbaView image) = 0;
    virtual void destroy(TextureId id) = 0;
};

// One uploaded image, freed with the handle.
class Texture {
public:
    Texture(std::shared_ptr<Textures> store, std::string_view name, RgbaView image);
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    // New pixels under the same name: in place when the size is unchanged,
    // otherwise the texture is made anew at the new size (its id changes).
    void update(RgbaView image);

    TextureId id() const { return id_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

private:
    void release();

    std::shared_ptr<Textures> store_;
    std::string name_;
    TextureId id_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

// One entry dropped on the window: its URI as the desktop gave it and, for a
// local file, its file-system path (bytes as the system holds them).
struct DroppedFile {
    std::string uri;
    std::optional<std::filesystem::path> path;
};

struct FileFilter {
    std::string name;                     // "PNG image"
    std::vector<std::string> extensions;  // without the dot; "*" matches every file
};

struct OpenFileDialog {
    std::string title;
    std::vector<FileFilter> filters;  // in the order shown
    std::optional<std::filesystem::path> start_folder;
};

// The save dialog asks before it lets the user pick an existing file.
struct SaveFileDialog {
    std::string title;
    FileFilter filter;
    std::string proposed_name;
    std::optional<std::filesystem::path> start_folder;
};

class Gui : public FrameRequests {
public:
    virtual std::shared_ptr<Textures> textures() = 0;
    // Physical pixels per logical point of the window's display.
    virtual float pixels_per_point() const = 0;
    // What was dropped on the window since the previous frame, in order.
    virtual std::span<const DroppedFile> dropped_files() const = 0;
    // Whether files are being dragged over the window (not yet dropped).
    virtual bool files_hovering() const = 0;
    // Places the image on the system clipboard; false when it was refused.
    virtual bool copy_image_to_clipboard(RgbaView image) = 0;
    // The native dialogs are modal: they block the UI thread while open and
    // give the picked path, or nothing when dismissed.
    virtual std::optional<std::filesystem::path> open_file(const OpenFileDialog& dialog) = 0;
    virtual std::optional<std::filesystem::path> open_folder(std::string_view title) = 0;
    virtual std::optional<std::filesystem::path> save_file(const SaveFileDialog& dialog) = 0;
    // Starts the file manager with the file selected, without waiting;
    // a failure is ignored.
    virtual void show_in_folder(const std::filesystem::path& file) = 0;
};

using GuiHandle = std::shared_ptr<Gui>;

}  // namespace quorbel::platform
