#pragma once
// A painter and encoder the test controls, in place of real artworks: the
// canvas is flat and of the requested size; a held painter waits, seeing
// cancel, until the test releases it; the encoder can be made to fail.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "art/settings.h"
#include "main/artwork_engine.h"

namespace quorbel::testing {

// Shared with the job threads, which may outlive the test's own reference.
class TestEngine : public std::enable_shared_from_this<TestEngine> {
public:
    static std::shared_ptr<TestEngine> make() { return std::make_shared<TestEngine>(); }

    main::ArtworkEngine engine() {
        return {
            [self = shared_from_this()](const analysis::Genome&, art::RenderSettings settings, std::uint64_t long_side,
                                        const std::atomic<bool>& cancel,
                                        const std::function<void(float)>& progress) -> std::optional<render::Canvas> {
                {
                    std::unique_lock lock(self->mutex_);
                    ++self->started_;
                    self->changed_.notify_all();
                    // Polls the flag, as a painter does; bounded, so a test
                    // that forgets to release still ends.
                    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                    while (self->held_ && !cancel.load() && std::chrono::steady_clock::now() < give_up)
                        self->changed_.wait_for(lock, std::chrono::milliseconds(2));
                }
                progress(0.5f);
                if (cancel.load()) return std::nullopt;
                const art::CanvasSize size = art::canvas_size(settings.aspect, long_side);
                return render::Canvas(size.width, size.height, render::Rgb{0.2f, 0.4f, 0.6f});
            },
            [self = shared_from_this()](const render::Canvas&, const analysis::Genome&,
                                        art::RenderSettings) -> std::expected<std::vector<std::uint8_t>, std::string> {
                std::lock_guard lock(self->mutex_);
                if (self->encode_error) return std::unexpected(*self->encode_error);
                return std::vector<std::uint8_t>{'p', 'n', 'g'};
            },
        };
    }

    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    // Waits until n paints have started.
    bool wait_started(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return started_ >= n; });
    }

    std::optional<std::string> encode_error;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    int started_ = 0;
};

}  // namespace quorbel::testing
