#pragma once
// The bodies of the three kinds of job, each run once on a detached thread
// of its own with everything it needs given at the start, and the start of
// such a thread. A worker never touches the App: it writes its Progress,
// asks for frames, and sends one message when it finishes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "main/app.h"

namespace quorbel::main {

using FramesRef = std::shared_ptr<platform::FrameRequests>;

// Starts body on a new detached thread. A fault inside it (an exception
// other than exhausted memory) ends that thread alone: it is reported on
// standard error with the job's kind and on_fault runs in its place. A
// thread that cannot be started ends the process ("failed to spawn thread").
void start_job_thread(std::string_view kind, std::function<void()> body, std::function<void()> on_fault);

// The analysis of path; superseded (cancel set) it ends without a message.
void analysis_worker(const Sender<WorkerMsg>& sender, const std::filesystem::path& path, Progress& progress,
                     platform::FrameRequests& frames, const std::atomic<bool>& cancel, std::uint64_t id);

// The preview paint; cancelled it ends without a message or frame request.
void paint_worker(const Sender<WorkerMsg>& sender, art::RenderSettings settings, Progress& progress,
                  platform::FrameRequests& frames, const analysis::Genome& genome, const std::atomic<bool>& cancel,
                  std::uint64_t id, const ArtworkEngine& engine);

// The full-size paint, its encoding and the file's writing.
void export_worker(const Sender<WorkerMsg>& sender, const std::filesystem::path& path, art::RenderSettings settings,
                   Progress& progress, platform::FrameRequests& frames, const analysis::Genome& genome,
                   const std::atomic<bool>& cancel, std::uint64_t export_size, std::uint64_t id,
                   const ArtworkEngine& engine);

// RGB bytes of a width x height image as opaque RGBA.
PreviewImage preview_image_from_rgb(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgb);

}  // namespace quorbel::main
