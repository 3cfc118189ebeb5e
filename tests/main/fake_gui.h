/*
 * Calls land in public vectors in call order, so a test sets the answers and flags first, runs the
 * code and then reads the records. A dialog call stores its request before taking an answer, which
 * keeps dismissed dialogs countable. Textures live in a separately shared store that can outlive
 * the gui. Only the frame requests are synchronised for calls from other threads; the remaining
 * members expect one thread at a time.
 */
#pragma once
// A Gui without a window, for tests of the App and its panels: it records
// frame requests, texture operations, clipboard and file-manager calls, and
// answers dialogs from queues the test fills.
#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui.h"

namespace quorbel::testing {

class FakeTextures final : public platform::Textures {
public:
    // Replace leaves the name empty, and destroy also leaves both sizes at 0.
    struct Op {
        std::string what;  // "create", "replace", "destroy"
        platform::TextureId id;
        std::string name;
        std::uint32_t width;
        std::uint32_t height;
    };

    platform::TextureId create(std::string_view name, platform::RgbaView image) override {
        // Ids start at 1 and are not reused after a destroy, so an id in the log identifies one
        // texture.
        const platform::TextureId id = next_id++;
        ops.push_back({"create", id, std::string(name), image.width, image.height});
        live.push_back(id);
        return id;
    }
    void replace(platform::TextureId id, platform::RgbaView image) override {
        ops.push_back({"replace", id, {}, image.width, image.height});
    }
    void destroy(platform::TextureId id) override {
        ops.push_back({"destroy", id, {}, 0, 0});
        // An id that is unknown or already destroyed changes nothing here, but its entry in ops
        // still shows the call.
        std::erase(live, id);
    }

    std::vector<Op> ops;
    // Ids created and not yet destroyed; empty at the end means that every created texture was
    // released.
    std::vector<platform::TextureId> live;
    platform::TextureId next_id = 1;
};

class FakeGui final : public platform::Gui {
public:
    void request_frame() override { frames.fetch_add(1); }
    void request_frame_after(std::chrono::milliseconds delay) override {
        // Guards timed_requests alone; a test reading that vector while other threads may still
        // ask for frames must hold the mutex too.
        std::lock_guard lock(mutex);
        timed_requests.push_back(delay);
    }
    std::shared_ptr<platform::Textures> textures() override { return texture_store; }
    float pixels_per_point() const override { return ppp; }
    // The span views the vector itself, so changing dropped while a caller holds the span can
    // leave it dangling.
    std::span<const platform::DroppedFile> dropped_files() const override { return dropped; }
    bool files_hovering() const override { return hovering; }
    bool copy_image_to_clipboard(platform::RgbaView image) override {
        // The size is recorded even when clipboard_accepts makes the copy fail.
        clipboard_sizes.push_back({image.width, image.height});
        return clipboard_accepts;
    }
    std::optional<std::filesystem::path> open_file(const platform::OpenFileDialog& dialog) override {
        open_dialogs.push_back(dialog);
        return answer(open_answers);
    }
    std::optional<std::filesystem::path> open_folder(std::string_view title) override {
        folder_titles.emplace_back(title);
        return answer(folder_answers);
    }
    std::optional<std::filesystem::path> save_file(const platform::SaveFileDialog& dialog) override {
        save_dialogs.push_back(dialog);
        return answer(save_answers);
    }
    void show_in_folder(const std::filesystem::path& file) override { revealed.push_back(file); }

    std::atomic<int> frames{0};
    std::mutex mutex;
    std::vector<std::chrono::milliseconds> timed_requests;
    std::shared_ptr<FakeTextures> texture_store = std::make_shared<FakeTextures>();
    float ppp = 1.0f;
    std::vector<platform::DroppedFile> dropped;
    bool hovering = false;
    bool clipboard_accepts = true;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> clipboard_sizes;
    // Each dialog answers from the front of its queue; an empty queue
    // dismisses the dialog.
    std::deque<std::optional<std::filesystem::path>> open_answers, folder_answers, save_answers;
    std::vector<platform::OpenFileDialog> open_dialogs;
    std::vector<std::string> folder_titles;
    std::vector<platform::SaveFileDialog> save_dialogs;
    std::vector<std::filesystem::path> revealed;

private:
    static std::optional<std::filesystem::path> answer(std::deque<std::optional<std::filesystem::path>>& queue) {
        if (queue.empty()) return std::nullopt;
        // Copied before the pop destroys the element. The entry may itself be nullopt, which lets
        // a test dismiss one dialog and answer a later one.
        std::optional<std::filesystem::path> front = queue.front();
        queue.pop_front();
        return front;
    }
};

}  // namespace quorbel::testing
