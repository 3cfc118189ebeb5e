#pragma once
// The timing rules of the frame update: when a settings change repaints, when
// the window asks for its next frame and when a toast goes.
#include <chrono>

namespace quorbel::main {

// A settings change repaints at the first frame more than this after it.
constexpr std::chrono::nanoseconds DEBOUNCE = std::chrono::milliseconds(90);
// Frame request while a job runs or a change waits for its repaint.
constexpr std::chrono::nanoseconds BUSY_REPAINT_INTERVAL = std::chrono::milliseconds(60);
// A toast goes at the first frame more than this after it was shown.
constexpr std::chrono::nanoseconds TOAST_LIFETIME = std::chrono::seconds(9);
// Frame request while a toast shows.
constexpr std::chrono::nanoseconds TOAST_REPAINT_INTERVAL = std::chrono::milliseconds(250);

// now - since, or zero when the clock reads earlier than since.
std::chrono::nanoseconds elapsed_between(std::chrono::steady_clock::time_point since,
                                         std::chrono::steady_clock::time_point now);

// The debounced repaint starts: a change waits, there is a genome to paint
// and the change is more than DEBOUNCE old.
bool repaint_due(bool dirty, bool has_genome, std::chrono::nanoseconds since_change);

// Frames keep coming every BUSY_REPAINT_INTERVAL while a job runs, or while a
// change waits and a genome is there to repaint. Without a genome the paint
// that its arrival starts takes the change in, so waiting frames would only
// spin.
bool wants_busy_frames(bool job_running, bool dirty, bool has_genome);

bool toast_expired(std::chrono::nanoseconds since_shown);

}  // namespace quorbel::main
