#pragma once
// The state of the single window and the background jobs that do every long
// task. The UI thread alone owns and touches the App; each job runs on a
// detached thread of its own and answers with exactly one WorkerMsg, which
// counts only while its kind's slot still holds the Job with that id.
//
//   App::create            the App with its start values (and the start path opened)
//   App::update            the per-frame hook (update.cpp)
//   new_job                a Job with the next id
//   open_source            starts the analysis of a path, dropping the current picture
//   start_paint            starts a preview paint of the current genome
//   apply_message          brings one finished job's result into the App
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analysis/genome.h"
#include "art/settings.h"
#include "main/artwork_engine.h"
#include "main/channel.h"
#include "main/progress.h"
#include "platform/gui.h"

namespace quorbel::main {

using Clock = std::chrono::steady_clock;
using GenomeRef = std::shared_ptr<const analysis::Genome>;
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// The long side in pixels of every preview paint.
inline constexpr std::uint64_t PREVIEW_LONG_SIDE = 1500;

// One background job; made only by App::new_job.
struct Job {
    CancelFlag cancel;                   // set by the UI thread to ask the job to stop
    std::shared_ptr<Progress> progress;  // written by the job's worker
    std::uint64_t id = 0;                // unique across the three kinds, never reused
};

// The preview's pixels, handed from the paint worker to the UI thread.
struct PreviewImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA, alpha 255, row-major, top row first
    float display_width = 0;           // equal to the size in pixels
    float display_height = 0;

    platform::RgbaView view() const { return {width, height, pixels}; }
};

struct Analysed {
    std::expected<GenomeRef, std::string> result;
    std::uint64_t id = 0;
};

struct Preview {
    PreviewImage image;
    std::uint64_t id = 0;
};

struct Exported {
    std::expected<std::filesystem::path, std::string> result;
    std::uint64_t id = 0;
};

// Sent in place of a result by a worker that ended in a fault: the job is
// gone, so its slot is freed, and nothing is shown (the fault went to
// standard error).
struct Faulted {
    std::uint64_t id = 0;
};

using WorkerMsg = std::variant<Analysed, Preview, Exported, Faulted>;

// The transient message card of the central view.
struct Toast {
    std::string text;
    std::optional<std::filesystem::path> reveal;  // an exported file, offered for "Show in folder"
    Clock::time_point shown_at;
    bool is_error = false;
};

class App {
public:
    // The App at start: the start values, the logo texture, and with a start
    // path its analysis already started.
    static App create(const platform::GuiHandle& gui, std::optional<std::filesystem::path> start_path,
                      ArtworkEngine engine = art_library_engine());

    App(App&&) noexcept = default;
    App& operator=(App&&) noexcept = default;

    // The per-frame hook: drain, debounce, drops, panels, overlay, frame requests.
    void update(const platform::GuiHandle& gui);

    Job new_job();
    void open_source(const platform::GuiHandle& gui, std::filesystem::path path);
    void start_paint(const platform::GuiHandle& gui);
    // Applies one message by the rules of its kind; a stale one is dropped.
    void apply_message(const platform::GuiHandle& gui, WorkerMsg message);
    // Applies every waiting message in arrival order, without blocking.
    void drain_messages(const platform::GuiHandle& gui);

    // The fields that own resources first (the channel, the job slots, what
    // is loaded and shown), then the plain values.
    Sender<WorkerMsg> sender;
    Receiver<WorkerMsg> receiver;
    std::optional<Job> analysing;
    std::optional<Job> painting;
    std::optional<Job> exporting;
    std::optional<std::filesystem::path> source;
    GenomeRef genome;  // empty when nothing is loaded
    std::optional<platform::Texture> preview_texture;
    std::optional<PreviewImage> preview_image;
    platform::Texture logo_texture;
    std::optional<std::string> error;
    std::optional<Toast> toast;
    art::RenderSettings settings;
    Clock::time_point settings_changed_at;
    std::uint64_t next_job_id = 1;
    std::uint64_t export_size = 4096;
    bool dirty = false;
    // What the paint and export workers paint and encode with.
    ArtworkEngine engine;

private:
    App(std::pair<Sender<WorkerMsg>, Receiver<WorkerMsg>> channel, platform::Texture logo, ArtworkEngine art);
};

// Starts the export job of the App to path: the exporting slot is filled and
// the worker writes the file (start_export's last steps).
void start_export_job(App& app, const platform::GuiHandle& gui, std::filesystem::path path);

}  // namespace quorbel::main
