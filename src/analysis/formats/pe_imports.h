#pragma once
// The import and export tables of a PE image: every imported function with
// its DLL, the imported DLL names, and the number of exported functions, and
// the libraries the reader makes of them. Every table is read through the
// bounds-checked reader and bounded by a count limit; a directory that cannot
// be read fails the whole parse, an absent one gives an empty list.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/formats/refusal.h"
#include "analysis/genome.h"
#include "common/byte_reader.h"

namespace quorbel::analysis {

struct PeImport {
    std::uint32_t library = 0;             // index into PeImportTables::libraries
    std::optional<std::uint16_t> ordinal;  // set for an import by ordinal
    std::string_view name;                 // the imported name, in place in the input
};

struct PeImportTables {
    std::vector<PeImport> imports;       // one per thunk, in descriptor order
    std::vector<std::string> libraries;  // one DLL name per descriptor, bytes as stored
    std::uint32_t export_count = 0;      // non-zero entries of the export address table
};

// The tables of the PE image at offset 0, or the reason they cannot be read.
// The imports' names point into bytes.
std::expected<PeImportTables, std::string> parse_pe_import_tables(Bytes bytes);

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

}  // namespace quorbel::analysis
