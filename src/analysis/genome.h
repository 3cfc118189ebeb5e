#pragma once
// The records of one analysis: the immutable Genome that the rest of the
// program reads, and the intermediate records the readers exchange.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel::analysis {

// Called on the analysing thread only, with a fraction in 0..1 and a stage.
using ProgressFn = std::function<void(float fraction, std::string_view stage)>;

// Set by the caller when the result is no longer wanted (null: never). The
// analysis tests it between the files of a folder, between the digest's
// pieces and at every stage boundary, and then ends with the error text
// "analysis cancelled".
using CancelFlag = const std::atomic<bool>*;

inline bool cancelled(CancelFlag cancel) { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }

enum class FileKind : std::uint8_t {
    Pe = 0,
    Elf = 1,
    MachO = 2,
    Universal = 3,
    Archive = 4,
    Zip = 5,
    Ole = 6,
    Folder = 7,
    Text = 8,
    Unknown = 9,
};

enum class RegionKind : std::uint8_t {
    Header = 0,
    Code = 1,
    ReadOnlyData = 2,
    Data = 3,
    Resources = 4,
    Relocations = 5,
    Debug = 6,
    Overlay = 7,
    Signature = 8,
    Compressed = 9,
    Text = 10,
    Padding = 11,
    Other = 12,
};

// A byte range as a reader saw it; may overlap, leave gaps or overrun.
struct RegionSpan {
    std::string name;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    RegionKind kind = RegionKind::Other;
};

struct Library {
    std::string name;
    std::uint32_t functions = 0;
};

struct FormatInfo {
    std::optional<std::uint64_t> entry_offset;
    std::optional<std::uint64_t> import_table_offset;
    std::string description;
    std::string architecture;
    std::vector<RegionSpan> regions;
    std::vector<Library> libraries;
    std::optional<std::string> product;
    std::optional<std::string> company;
    std::optional<std::string> version;
    std::uint32_t export_count = 0;
    FileKind kind = FileKind::Unknown;
};

struct WindowStat {
    float entropy = 0;
    float zero_share = 0;
    float printable_share = 0;
    float high_share = 0;
    float mean_byte = 0;
    float direction = 0;
    float coherence = 0;
    std::uint16_t region = 0;
};

struct Region {
    std::string name;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    RegionKind kind = RegionKind::Other;
    float entropy = 0;
    float zero_share = 0;
    float printable_share = 0;
    float high_share = 0;
};

struct RepeatRun {
    std::uint64_t source = 0;
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    friend bool operator==(const RepeatRun&, const RepeatRun&) = default;
};

struct FoundString {
    std::string text;
    std::uint64_t offset = 0;
    friend bool operator==(const FoundString&, const FoundString&) = default;
};

using ByteHistogram = std::array<std::uint64_t, 256>;
using ChunkHistogram = std::array<std::uint32_t, 256>;

// The eleven features of a genome, each in 0..1: a summary of how random,
// how varied, how much code, text, zeros, high bytes, repetition, structure,
// size, imports and strings the input has.
struct Features {
    double entropy = 0;
    double entropy_spread = 0;
    double code_share = 0;
    double printable_share = 0;
    double zero_share = 0;
    double high_share = 0;
    double repeat_share = 0;
    double region_richness = 0;
    double size_scale = 0;
    double import_richness = 0;
    double string_density = 0;
};

// The features are a base so that they read as the genome's own fields
// (genome.entropy) while being computed as one record.
struct Genome : Features {
    std::optional<std::uint64_t> entry_offset;
    std::optional<std::uint64_t> import_table_offset;
    std::string source_name;
    std::string description;
    std::string architecture;
    std::vector<Region> regions;
    std::vector<WindowStat> windows;
    std::vector<ChunkHistogram> chunk_histograms;
    std::vector<RepeatRun> repeats;
    std::vector<Library> libraries;
    std::vector<std::uint8_t> entry_bytes;
    std::vector<std::uint8_t> head_bytes;
    std::vector<FoundString> strings;
    std::optional<std::string> product;
    std::optional<std::string> company;
    std::optional<std::string> version;
    std::uint64_t length = 0;
    std::array<std::uint8_t, 32> sha256{};
    double window_size = 0;
    ByteHistogram histogram{};
    std::uint64_t string_count = 0;
    // The eleven features (entropy .. string_density) come from Features.
    std::uint64_t identity_seed = 0;
    std::uint64_t digest_seed = 0;
    std::uint32_t export_count = 0;
    FileKind kind = FileKind::Unknown;
};

RegionSpan new_region_span(std::string_view name, RegionKind kind, std::uint64_t offset, std::uint64_t size);
FormatInfo new_format_info(FileKind kind, std::string_view description);

// The variant name ("Pe", "MachO", ...).
std::string_view file_kind_name(FileKind kind);

// Which characters split a path written as text into components. A name
// that may come from any system (a source name, a member of a package) is
// split at both '/' and '\'; a path of this file system only where the
// system splits it, so a '\' there belongs to a file's name.
enum class PathSeparators { Any, System };

// The last component of a path; trailing separators and "." components are
// not components. Nothing for a root, an empty path or one ending in "..";
// with Any separators a bare drive ("C:") is a root too.
std::optional<std::string_view> path_file_name(std::string_view path, PathSeparators separators);

// What a file-system path is called wherever it is named: its last component
// as text (undecodable bytes become U+FFFD), or the whole path as text when
// it has none.
std::string path_name_text(const std::filesystem::path& path);

// The folder holding a file-system path's last component: the path before
// that component, without its trailing separators. Nothing when the path has
// no last component or nothing before it ("tool.exe", "dir/").
std::optional<std::filesystem::path> path_parent(const std::filesystem::path& path);

// The file stem: the file name before its last '.', or the whole file name
// when it has no '.', only a leading one, or is ".."; nothing without a file
// name. Invalid UTF-8 becomes U+FFFD.
std::optional<std::string> file_stem(std::string_view path);

// The lower-cased extension of a name's last path component; empty for none.
std::string lowercase_extension(std::string_view name);

// The product, else the stem of the source name, else the source name.
std::string display_title(const Genome& genome);

// Index of the region holding offset (the last region at or past the end).
std::uint64_t region_at(const Genome& genome, std::uint64_t offset);

// Approximate byte counts of start..end from the chunk histograms.
std::array<double, 256> range_histogram(const Genome& genome, std::uint64_t start, std::uint64_t end);

// Appends each byte as two lower-case hex digits.
void append_hex(std::span<const std::uint8_t> bytes, std::string& text);

}  // namespace quorbel::analysis
