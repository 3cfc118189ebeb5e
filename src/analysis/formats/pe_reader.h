#pragma once
// The PE reader of describe_file: regions from the headers and sections, the
// overlay and signature after them, the description and processor, entry
// and import-directory offsets, imported libraries and version texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/formats/refusal.h"
#include "analysis/genome.h"
#include "common/byte_reader.h"

namespace quorbel::analysis {

// Nothing when the bytes fail the PE signature test or the section table is
// cut off after a section's name; ext refines the description of DLLs.
std::optional<FormatInfo> describe_pe(Bytes bytes, std::string_view ext, Refusals* refusals = nullptr);

struct PeImportSummary {
    std::vector<Library> libraries;
    std::uint32_t export_count = 0;
};

// Imported functions grouped by library (names compared ASCII
// case-insensitively, first spelling kept), or the bare DLL names with count
// 0 when no function is listed; nothing when the tables cannot be read,
// noted in refusals at import_offset.
std::optional<PeImportSummary> summarize_pe_imports(Bytes bytes, std::uint64_t import_offset = 0,
                                                    Refusals* refusals = nullptr);

// One Library per name, in order, with no function count.
std::vector<Library> zero_count_libraries(const std::vector<std::string>& names);

}  // namespace quorbel::analysis
