#pragma once
// Why a reader gave up on bytes that carried its format's marks, or on one of
// their tables: kept for the developer tool's format report. No result of the
// analysis depends on them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel::analysis {

struct Refusal {
    std::string reader;        // "PE", "PE imports", "ELF", "Mach-O", "Mach-O imports", ...
    std::uint64_t offset = 0;  // where the structure that failed begins in the input
    std::string what;
};

using Refusals = std::vector<Refusal>;

// Records a refusal when the caller keeps them (log is not null).
inline void note_refusal(Refusals* log, std::string_view reader, std::uint64_t offset, std::string_view what) {
    if (log) log->push_back(Refusal{std::string(reader), offset, std::string(what)});
}

}  // namespace quorbel::analysis
