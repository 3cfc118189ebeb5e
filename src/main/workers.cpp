/*
 * Runs background jobs on detached threads and reports their outcome as messages. start_job_thread
 * wraps a body so that most exceptions end in on_fault. The workers write progress and request
 * frames as they go, then send the result with its id and request one more frame, in that order,
 * so that the message is already there for that frame. They hold references to their arguments, so
 * whatever calls them must keep those objects alive until they return.
 */
#include "main/workers.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

#include "analysis/analysis.h"
#include "art/export.h"
#include "platform/atomic_file.h"

namespace quorbel::main {

void start_job_thread(std::string_view kind, std::function<void()> body, std::function<void()> on_fault) {
    // The closure owns its copies, kind included, because the detached thread can outlive this
    // call and the text kind views.
    auto run = [kind = std::string(kind), body = std::move(body), on_fault = std::move(on_fault)] {
        // The bad_alloc handler must stay first, since that type derives from std::exception and
        // would otherwise be treated as an ordinary fault.
        try {
            body();
        } catch (const std::bad_alloc&) {
            // Exhausted memory ends the process on any thread.
            throw;
        } catch (const std::exception& fault) {
            std::fprintf(stderr, "quorbel: the %s job failed: %s\n", kind.c_str(), fault.what());
            // on_fault must not throw: nothing here catches it, and an exception leaving a
            // thread's function calls std::terminate.
            on_fault();
        } catch (...) {
            std::fprintf(stderr, "quorbel: the %s job failed\n", kind.c_str());
            on_fault();
        }
    };
    try {
        std::thread(std::move(run)).detach();
    } catch (const std::system_error& failure) {
        std::fprintf(stderr, "failed to spawn thread: %s\n", failure.what());
        std::abort();
    }
}

void analysis_worker(const Sender<WorkerMsg>& sender, const std::filesystem::path& path, Progress& progress,
                     platform::FrameRequests& frames, const std::atomic<bool>& cancel, std::uint64_t id) {
    const auto report = [&](float fraction, std::string_view stage) {
        progress.set(fraction, stage);
        frames.request_frame();
    };
    std::expected<analysis::Genome, std::string> result = analysis::analyze_path(path, report, &cancel);
    // A superseded analysis ends unseen, its bytes already released.
    if (cancel.load(std::memory_order_relaxed)) return;
    // The error is a placeholder that both branches below replace.
    Analysed message{std::unexpected(std::string()), id};
    if (result) {
        message.result = std::make_shared<const analysis::Genome>(std::move(*result));
    } else {
        message.result = std::unexpected(std::move(result.error()));
    }
    sender.send(std::move(message));
    frames.request_frame();
}

PreviewImage preview_image_from_rgb(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgb) {
    // Widened before multiplying: with 64-bit sizes, 65536 x 65536 would wrap to 0 in 32 bits.
    const std::size_t count = std::size_t{width} * height;
    // Checked before the loop so that its reads stay inside rgb. A 2 x 1 image needs 6 bytes and
    // becomes 8.
    if (rgb.size() != count * 3) throw std::length_error("pixel buffer does not match its size");
    PreviewImage image{width, height, std::vector<std::uint8_t>(count * 4), static_cast<float>(width),
                       static_cast<float>(height)};
    for (std::size_t i = 0; i < count; ++i) {
        image.pixels[i * 4 + 0] = rgb[i * 3 + 0];
        image.pixels[i * 4 + 1] = rgb[i * 3 + 1];
        image.pixels[i * 4 + 2] = rgb[i * 3 + 2];
        image.pixels[i * 4 + 3] = 255;
    }
    return image;
}

void paint_worker(const Sender<WorkerMsg>& sender, art::RenderSettings settings, Progress& progress,
                  platform::FrameRequests& frames, const analysis::Genome& genome, const std::atomic<bool>& cancel,
                  std::uint64_t id, const ArtworkEngine& engine) {
    const std::function<void(float)> report = [&](float fraction) {
        progress.set(fraction, "painting");
        frames.request_frame();
    };
    std::optional<render::Canvas> canvas = engine.render(genome, settings, PREVIEW_LONG_SIDE, cancel, report);
    // Without a canvas nothing is sent.
    if (!canvas) return;
    // The same 8-bit conversion as the export's.
    const render::Rgb8Bytes rgb = art::artwork_rgb8(*canvas, genome);
    PreviewImage image = preview_image_from_rgb(static_cast<std::uint32_t>(canvas->width),
                                                static_cast<std::uint32_t>(canvas->height), rgb);
    // Frees the canvas as soon as its size and pixels have been used, before the message goes out.
    canvas.reset();
    sender.send(Preview{std::move(image), id});
    frames.request_frame();
}

void export_worker(const Sender<WorkerMsg>& sender, const std::filesystem::path& path, art::RenderSettings settings,
                   Progress& progress, platform::FrameRequests& frames, const analysis::Genome& genome,
                   const std::atomic<bool>& cancel, std::uint64_t export_size, std::uint64_t id,
                   const ArtworkEngine& engine) {
    const std::function<void(float)> report = [&](float fraction) {
        // Rendering fills the first 90 %: half rendered shows as 0.45, and the step to 0.92 for
        // encoding never moves backwards.
        progress.set(fraction * 0.9f, "rendering full resolution");
        frames.request_frame();
    };
    // Stands as the result if render gives no canvas; each outcome after that replaces it.
    Exported message{std::unexpected(std::string("export cancelled")), id};
    // Only render is given cancel, so a cancel that comes once it has finished does not stop the
    // encoding or the writing.
    if (std::optional<render::Canvas> canvas = engine.render(genome, settings, export_size, cancel, report)) {
        progress.set(0.92f, "encoding PNG");
        frames.request_frame();
        std::expected<std::vector<std::uint8_t>, std::string> bytes = engine.encode(*canvas, genome, settings);
        // The encoded bytes are all that is needed from here, so the full-size canvas is not held
        // while the file is written.
        canvas.reset();
        if (!bytes) {
            message.result = std::unexpected(std::move(bytes.error()));
        } else if (std::expected<void, std::string> written = platform::replace_file(path, *bytes); !written) {
            message.result = std::unexpected(std::move(written.error()));
        } else {
            message.result = path;
        }
    }
    // Reached after a cancel or an error too, so unlike the other two workers this one also
    // reports being cancelled.
    sender.send(std::move(message));
    frames.request_frame();
}

}  // namespace quorbel::main
