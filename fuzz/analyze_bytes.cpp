// The whole analysis of arbitrary bytes: statistics, format recognition,
// segmentation, tidying, strings, recurring sequences and features. The
// input's last byte picks the source name, as for format recognition; the
// genome must keep the guarantees every later stage relies on.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "analysis/analysis.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr std::string_view names[] = {"",          "tool.exe", "lib.dll", "app.jar",
                                                 "setup.msi", "run.py",   "lib.a",   "x.bin"};
    const std::string_view name = size == 0 ? "" : names[data[size - 1] % std::size(names)];
    const auto genome = quorbel::analysis::analyze_bytes(name, {data, size}, std::nullopt, {});
    if (size == 0) {
        if (genome) __builtin_trap();  // empty input is the one error
        return 0;
    }
    if (!genome || genome->length != size) __builtin_trap();
    if (genome->windows.empty() || genome->windows.size() > 16384) __builtin_trap();
    if (genome->regions.empty() || genome->regions.size() > 56) __builtin_trap();
    // The regions tile 0..length in offset order.
    std::uint64_t at = 0;
    for (const auto& r : genome->regions) {
        if (r.offset != at || r.size == 0) __builtin_trap();
        at += r.size;
    }
    if (at != size) __builtin_trap();
    return 0;
}
