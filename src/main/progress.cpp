/*
 * Hands a job's fraction and stage label from its worker to the UI thread.
 */
#include "main/progress.h"

#include <bit>

namespace quorbel::main {

void Progress::set(float fraction, std::string_view label) {
    // Relaxed order is enough because no other data depends on the fraction; the mutex guards the
    // label.
    fraction_bits_.store(std::bit_cast<std::uint32_t>(fraction), std::memory_order_relaxed);
    std::lock_guard lock(mutex_);
    if (label_ != label) label_.assign(label);
}

ProgressSnapshot Progress::snapshot() const {
    const float fraction = std::bit_cast<float>(fraction_bits_.load(std::memory_order_relaxed));
    std::lock_guard lock(mutex_);
    return {fraction, label_};
}

}  // namespace quorbel::main
