#pragma once
// The progress of one job, written by its worker and read by the UI thread
// every frame: a fraction kept as an atomic f32 outside the lock, and the
// stage label under it.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace quorbel::main {

struct ProgressSnapshot {
    float fraction = 0;
    std::string label;
};

class Progress {
public:
    // Stores the fraction first, then the label only when its text differs,
    // so the frequent reports with the same label allocate nothing.
    void set(float fraction, std::string_view label);
    // May pair a new fraction with the previous label.
    ProgressSnapshot snapshot() const;

private:
    std::atomic<std::uint32_t> fraction_bits_{0};
    mutable std::mutex mutex_;
    std::string label_;
};

}  // namespace quorbel::main
