/*
 * Answers each timing question from values passed in, and both limits are strict: a change exactly
 * 90 ms old still waits, and a toast exactly 9 s old still shows.
 */
#include "main/frame_timing.h"

namespace quorbel::main {

std::chrono::nanoseconds elapsed_between(std::chrono::steady_clock::time_point since,
                                         std::chrono::steady_clock::time_point now) {
    // A negative age is cut to zero, which reads as "just happened".
    if (now < since) return std::chrono::nanoseconds::zero();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now - since);
}

bool repaint_due(bool dirty, bool has_genome, std::chrono::nanoseconds since_change) {
    return dirty && has_genome && since_change > DEBOUNCE;
}

bool wants_busy_frames(bool job_running, bool dirty, bool has_genome) { return job_running || (dirty && has_genome); }

bool toast_expired(std::chrono::nanoseconds since_shown) { return since_shown > TOAST_LIFETIME; }

}  // namespace quorbel::main
