#pragma once
// Keeps a file that shrinks while it is mapped from ending the process.
//
// Reading a mapped page that now lies past the end of its file raises
// SIGBUS. For a range registered here, a handler maps zero pages over the
// rest of the range from the faulting page on, marks the range as changed
// and lets the read go on; whoever registered it then asks changed() and
// discards what it computed. Faults outside every registered range go to the
// handler that was there before.
//
//   MappingGuard::watch(data, size) -> a guard for the range, or nothing when every slot is taken
//   guard.changed()                 -> whether a fault in the range was caught
#include <cstddef>
#include <optional>

namespace quorbel::platform {

class MappingGuard {
public:
    static std::optional<MappingGuard> watch(const void* data, std::size_t size);

    MappingGuard(MappingGuard&& other) noexcept;
    MappingGuard& operator=(MappingGuard&& other) noexcept;
    MappingGuard(const MappingGuard&) = delete;
    MappingGuard& operator=(const MappingGuard&) = delete;
    // Stops watching; the range must still be mapped (its owner unmaps it after).
    ~MappingGuard();

    bool changed() const;

    // Ranges watched at this moment, across the process.
    static std::size_t watched();

private:
    explicit MappingGuard(std::size_t slot) : slot_(slot) {}
    void release();

    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    std::size_t slot_ = NONE;
};

}  // namespace quorbel::platform
