#include "platform/mapping_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace quorbel::platform {

namespace {

// More files than this are never mapped at once by one analysis; a mapping
// that finds no slot is refused and its file read into memory instead.
constexpr std::size_t SLOTS = 64;

struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0};  // 0 while not watching
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> changed{false};
};

std::array<Slot, SLOTS> slots;
std::uintptr_t page_size = 4096;
struct sigaction previous {};

// Hands a fault we do not own to the handler that was installed before ours.
void pass_on(int signal, siginfo_t* info, void* context) {
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) return previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        return previous.sa_handler(signal);
    }
    // The default action: returning re-runs the faulting read, which now
    // ends the process as it would have without us.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
}

// Async-signal-safe: atomics and one mmap call only.
void on_bus_fault(int signal, siginfo_t* info, void* context) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot& slot : slots) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
        if (begin == 0 || at < begin || at >= end) continue;
        // A file only shrinks from its end, so every page after this one is
        // gone too: one mapping of zeros covers them all.
        const std::uintptr_t page = at & ~(page_size - 1);
        void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED) break;
        slot.changed.store(true, std::memory_order_release);
        return;
    }
    pass_on(signal, info, context);
}

void install_handler() {
    page_size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = on_bus_fault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previous);
}

}  // namespace

std::optional<MappingGuard> MappingGuard::watch(const void* data, std::size_t size) {
    static std::once_flag installed;
    std::call_once(installed, install_handler);
    for (std::size_t i = 0; i < SLOTS; ++i) {
        Slot& slot = slots[i];
        bool expected = false;
        if (!slot.taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) continue;
        const auto begin = reinterpret_cast<std::uintptr_t>(data);
        slot.changed.store(false, std::memory_order_relaxed);
        slot.end.store(begin + size, std::memory_order_release);
        slot.begin.store(begin, std::memory_order_release);
        return MappingGuard(i);
    }
    return std::nullopt;
}

MappingGuard::MappingGuard(MappingGuard&& other) noexcept : slot_(std::exchange(other.slot_, NONE)) {}

MappingGuard& MappingGuard::operator=(MappingGuard&& other) noexcept {
    if (this != &other) {
        release();
        slot_ = std::exchange(other.slot_, NONE);
    }
    return *this;
}

MappingGuard::~MappingGuard() { release(); }

void MappingGuard::release() {
    if (slot_ == NONE) return;
    Slot& slot = slots[slot_];
    slot.begin.store(0, std::memory_order_release);
    slot.end.store(0, std::memory_order_release);
    slot.taken.store(false, std::memory_order_release);
    slot_ = NONE;
}

bool MappingGuard::changed() const { return slot_ != NONE && slots[slot_].changed.load(std::memory_order_acquire); }

std::size_t MappingGuard::watched() {
    std::size_t n = 0;
    for (const Slot& slot : slots) n += slot.taken.load(std::memory_order_acquire) ? 1 : 0;
    return n;
}

}  // namespace quorbel::platform
