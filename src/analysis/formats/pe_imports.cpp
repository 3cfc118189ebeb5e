#include "analysis/formats/pe_imports.h"

#include <cstring>
#include <map>

#include "analysis/formats/library_counts.h"
#include "analysis/formats/pe_constants.h"
#include "analysis/formats/pe_headers.h"
#include "common/utf8.h"

namespace quorbel::analysis {

namespace {

using Failure = std::unexpected<std::string>;

class TableReader {
public:
    TableReader(Bytes bytes, const PeImage& image) : bytes_(bytes), image_(image) {}

    std::optional<std::uint64_t> offset_of(std::uint32_t rva) const {
        const std::optional<std::uint64_t> at = rva_to_offset(image_.sections, image_.headers.size_of_headers, rva);
        if (!at || *at >= bytes_.size()) return std::nullopt;
        return at;
    }

    // A NUL-terminated name at an RVA. The terminator must lie inside the
    // input; a name longer than the limit is cut there, so one overlong
    // name costs a bounded scan however many thunks point at it.
    std::optional<std::string_view> name_at(std::uint32_t rva, std::uint64_t skip = 0) const {
        std::optional<std::uint64_t> at = offset_of(rva);
        if (!at) return std::nullopt;
        const std::optional<std::uint64_t> start = checked_add(*at, skip);
        if (!start || *start >= bytes_.size()) return std::nullopt;
        const Bytes rest = tail(bytes_, *start);
        const std::size_t window = static_cast<std::size_t>(std::min<std::uint64_t>(rest.size(), pe::max_name_length));
        const void* nul = std::memchr(rest.data(), 0, window);
        std::size_t length = window;
        if (nul != nullptr) {
            length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - rest.data());
        } else if (window == rest.size()) {
            return std::nullopt;
        }
        return std::string_view(reinterpret_cast<const char*>(rest.data()), length);
    }

    Bytes bytes() const { return bytes_; }
    const PeHeaders& headers() const { return image_.headers; }

private:
    Bytes bytes_;
    const PeImage& image_;
};

// A directory counts as absent when the header does not hold it or it is
// empty; only a directory that is there must be readable.
std::optional<std::uint32_t> directory_rva(const TableReader& r, std::uint32_t n) {
    const auto dir = read_data_directory(r.bytes(), r.headers(), n);
    if (!dir || dir->first == 0 || dir->second == 0) return std::nullopt;
    return dir->first;
}

// Returns the reason for a failure, or nothing on success; an absent directory and a walk stopped
// by a limit both count as success.
std::optional<std::string> read_imports(const TableReader& r, PeImportTables& out) {
    const std::optional<std::uint32_t> rva = directory_rva(r, pe::directory_import);
    if (!rva) return std::nullopt;
    const std::optional<std::uint64_t> table = r.offset_of(*rva);
    if (!table) return "import directory outside the file";
    const bool wide = r.headers().pe32_plus;
    const std::uint64_t thunk_size = wide ? 8 : 4;

    // Running through all 8192 descriptors without a terminator is no error: the walk ends and
    // keeps what it has.
    for (std::uint32_t d = 0; d < pe::max_import_descriptors; ++d) {
        ByteReader desc(r.bytes(), *table + std::uint64_t{d} * pe::import_descriptor_size);
        const std::uint32_t lookup = desc.u32();
        desc.skip(8);  // time stamp, forwarder chain
        const std::uint32_t name_rva = desc.u32();
        const std::uint32_t address = desc.u32();
        if (!desc.ok()) return "import descriptor cut off";
        // The loader stops at the first descriptor without a name or an
        // address table, not only at an all-zero one.
        if (name_rva == 0 || address == 0) return std::nullopt;

        const std::optional<std::string_view> dll = r.name_at(name_rva);
        if (!dll) return "import library name unreadable";
        // The index is taken before the name is added, so it is the name's own position. A DLL
        // named by two descriptors gets two entries, and one whose thunk list is empty still gets
        // its entry.
        const auto library = static_cast<std::uint32_t>(out.libraries.size());
        out.libraries.emplace_back(*dll);

        // Bound images carry addresses in the address table; the lookup
        // table keeps the names, so it is preferred when there is one.
        const std::optional<std::uint64_t> thunks = r.offset_of(lookup != 0 ? lookup : address);
        if (!thunks) return "import lookup table outside the file";
        for (std::uint64_t t = 0;; ++t) {
            // The limit covers the records of all descriptors together, so many descriptors
            // pointing at one long thunk list cannot multiply the work. Reaching it keeps the
            // records read so far.
            if (out.imports.size() >= pe::max_import_records) return std::nullopt;
            const std::uint64_t at = *thunks + t * thunk_size;
            std::uint64_t thunk = 0;
            bool by_ordinal = false;
            if (wide) {
                const auto v = read_u64le(r.bytes(), at);
                if (!v) return "import lookup table cut off";
                thunk = *v;
                by_ordinal = (thunk & pe::ordinal_flag_pe32_plus) != 0;
            } else {
                const auto v = read_u32le(r.bytes(), at);
                if (!v) return "import lookup table cut off";
                thunk = *v;
                by_ordinal = (thunk & pe::ordinal_flag_pe32) != 0;
            }
            // A zero thunk ends this DLL's list; a list that runs into the end of the input
            // without one is an error.
            if (thunk == 0) break;
            PeImport record;
            record.library = library;
            if (by_ordinal) {
                // The ordinal is the low 16 bits: the PE32 thunk 0x80000010 has its top bit set
                // and imports ordinal 16.
                record.ordinal = static_cast<std::uint16_t>(thunk & 0xFFFF);
            } else {
                // The RVA is the low 31 bits of the thunk. For PE32 the mask changes nothing, as
                // the flag bit is already known to be clear; for PE32+ it drops the upper bits
                // before the narrowing.
                const auto hint_name = static_cast<std::uint32_t>(thunk & pe::name_rva_mask);
                const std::optional<std::string_view> name = r.name_at(hint_name, pe::hint_size);
                if (!name) return "imported name unreadable";
                // A view into the input, not a copy, so the records are valid only as long as the
                // bytes are.
                record.name = *name;
            }
            out.imports.push_back(record);
        }
    }
    return std::nullopt;
}

std::optional<std::string> read_exports(const TableReader& r, PeImportTables& out) {
    const std::optional<std::uint32_t> rva = directory_rva(r, pe::directory_export);
    if (!rva) return std::nullopt;
    const std::optional<std::uint64_t> dir = r.offset_of(*rva);
    if (!dir || !in_bounds(r.bytes(), *dir, pe::export_directory_size)) {
        return "export directory outside the file";
    }
    ByteReader directory(r.bytes());
    const std::uint32_t count = directory.seek(*dir + pe::export_function_count_at).u32();
    const std::uint32_t functions = directory.seek(*dir + pe::export_functions_at).u32();
    if (!directory.ok()) return "export directory outside the file";
    if (count == 0) return std::nullopt;
    // Too many exports fail the parse, where too many imports are merely cut short.
    if (count > pe::max_export_functions) return "export address table too large";
    const std::optional<std::uint64_t> table = r.offset_of(functions);
    // The whole table is checked once here, so the loop below needs no check for each entry.
    if (!table || !in_bounds(r.bytes(), *table, std::uint64_t{count} * 4)) {
        return "export address table outside the file";
    }
    ByteReader addresses(r.bytes(), *table);
    for (std::uint32_t i = 0; i < count; ++i) {
        // A zero address is an unused ordinal slot: the entries 0x1000, 0, 0x1040 count as two
        // exports.
        if (addresses.u32() != 0) ++out.export_count;
    }
    return std::nullopt;
}

// Folds ASCII letters only, so two spellings of a DLL name group together
// exactly when they differ in ASCII case.
std::string ascii_folded(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

std::expected<PeImportTables, std::string> parse_pe_import_tables(Bytes bytes) {
    const std::optional<PeImage> image = read_pe_image(bytes);
    if (!image) return Failure("not a PE image");
    const TableReader reader(bytes, *image);
    PeImportTables tables;
    // The optional holds an error, so entering the branch means failure.
    if (auto error = read_imports(reader, tables)) return Failure(*error);
    if (auto error = read_exports(reader, tables)) return Failure(*error);
    return tables;
}

std::optional<PeImportSummary> summarize_pe_imports(Bytes bytes, std::uint64_t import_offset, Refusals* refusals) {
    std::expected<PeImportTables, std::string> tables = parse_pe_import_tables(bytes);
    if (!tables) {
        note_refusal(refusals, "PE imports", import_offset, tables.error());
        return std::nullopt;
    }
    PeImportSummary summary;
    summary.export_count = tables->export_count;
    if (tables->imports.empty()) {
        std::vector<std::string> names;
        names.reserve(tables->libraries.size());
        for (const std::string& name : tables->libraries) names.push_back(decode_utf8_lossy(name));
        summary.libraries = zero_count_libraries(names);
        return summary;
    }
    // Grouped on the stored bytes, so names differing in non-ASCII bytes
    // stay apart even where both decode to replacement characters. An
    // ordered map: the names come from the input, and a tree's worst case
    // stays logarithmic where a hash table's could be aimed at.
    std::map<std::string, std::size_t> groups;
    for (const PeImport& record : tables->imports) {
        const std::string& name = tables->libraries[record.library];
        const auto [it, inserted] = groups.try_emplace(ascii_folded(name), summary.libraries.size());
        if (inserted) {
            summary.libraries.push_back(Library{decode_utf8_lossy(name), 1});
        } else {
            Library& group = summary.libraries[it->second];
            if (group.functions < UINT32_MAX) ++group.functions;
        }
    }
    return summary;
}

}  // namespace quorbel::analysis
