/*
 * Turns a path or a span of bytes into a Genome. A path is first loaded as a folder bundle, a
 * mapping or a plain buffer, and the bytes then pass through one fixed sequence of stages: byte
 * statistics, structure, regions, strings, recurring sequences and features. Later stages read
 * what earlier ones left in the genome, so their order matters. The SHA-256 runs beside them and
 * is joined before the genome is completed. Cancellation is tested between stages, and failures
 * come back as text in the expected value.
 */
#include "analysis/analysis.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "analysis/analysis_regions.h"
#include "analysis/features.h"
#include "analysis/formats/describe_file.h"
#include "analysis/formats/tidy.h"
#include "analysis/identity.h"
#include "analysis/scan/byte_stats.h"
#include "analysis/scan/repeats.h"
#include "analysis/scan/segment.h"
#include "analysis/scan/strings.h"
#include "analysis/sha256.h"
#include "common/byte_reader.h"
#include "common/saturate.h"
#include "platform/directory.h"

namespace quorbel::analysis {

namespace {

constexpr std::size_t HEAD_BYTES = 256;
// An upper bound: an entry point 10 bytes before the end yields 10 bytes.
constexpr std::uint64_t ENTRY_BYTES = 32;

// An empty function is skipped, so callers may pass {} for progress.
void report(const ProgressFn& progress, float fraction, std::string_view stage) {
    if (progress) progress(fraction, stage);
}

std::unexpected<std::string> cancellation() { return std::unexpected(std::string("analysis cancelled")); }

// The digest is the one stage whose work cannot be split, so it runs on a
// thread of its own beside the stages that follow it; only its result is
// waited for, before the genome is composed. Progress and every other stage
// stay on the calling thread, in their order. A small input is hashed
// sooner than a thread starts, so it is hashed in place. A cancelled analysis
// leaves early and joins the thread on its way out, so the digest tests the
// flag too: otherwise the bytes would stay mapped until the last piece is
// hashed.
class BackgroundDigest {
public:
    // The thread keeps this and a view of the bytes, so the object must stay where it is and the
    // bytes must outlive it.
    BackgroundDigest(std::span<const std::uint8_t> bytes, CancelFlag cancel) {
        // 262143 bytes are hashed in place, 262144 already get a thread.
        if (bytes.size() < THREAD_MIN_BYTES) {
            digest_ = sha256_digest(bytes, cancel);
            return;
        }
        try {
            thread_ = std::jthread([this, bytes, cancel] { digest_ = sha256_digest(bytes, cancel); });
        } catch (const std::system_error&) {
            // Without a thread to spare, hash here; the result is the same.
            digest_ = sha256_digest(bytes, cancel);
        }
    }

    // Deleting the copies also keeps the compiler from adding moves, which would leave a running
    // thread writing through an old address.
    BackgroundDigest(const BackgroundDigest&) = delete;
    BackgroundDigest& operator=(const BackgroundDigest&) = delete;

    // Nothing when the analysis was cancelled before the digest was done.
    const std::optional<Sha256Digest>& wait() {
        // The join makes the thread's write to digest_ visible here. Nothing is joinable when the
        // hash was done in place, or on a second call.
        if (thread_.joinable()) thread_.join();
        return digest_;
    }

private:
    static constexpr std::size_t THREAD_MIN_BYTES = 256 * 1024;

    // Declared before thread_ so that it is destroyed after it: the jthread joins first, while the
    // digest it writes to still exists.
    std::optional<Sha256Digest> digest_;
    std::jthread thread_;
};

// With a length of 100, offset 99 passes and 100 becomes nothing. An offset that passes therefore
// has at least one byte behind it.
std::optional<std::uint64_t> inside(std::optional<std::uint64_t> offset, std::uint64_t length) {
    if (offset && *offset < length) return offset;
    return std::nullopt;
}

}  // namespace

// On success the bytes sit in either buffer_ or mapping_, and folder is set only for a directory.
std::expected<InputBytes, std::string> read_input(const std::filesystem::path& path, const ProgressFn& progress,
                                                  CancelFlag cancel) {
    InputBytes input;
    input.source_name = path_name_text(path);
    if (platform::names_directory(path)) {
        report(progress, 0.02f, "collecting folder");
        std::expected<FolderBundle, std::string> bundle = collect_folder(path, cancel);
        if (!bundle) return std::unexpected(bundle.error());
        input.buffer_ = std::move(bundle->bytes);
        input.folder = FolderPart{std::move(bundle->files), bundle->main_executable};
        return input;
    }
    std::expected<platform::ReadOnlyFile, std::string> file = platform::ReadOnlyFile::open(path);
    if (!file) return std::unexpected("cannot open file: " + file.error());
    const std::optional<std::uint64_t> length = file->length();
    // Tested before mapping, because a mapping of zero bytes fails on common platforms.
    if (!length || *length == 0) return std::unexpected(std::string("the file is empty"));
    // A failed mapping is not reported; only the error of the read that follows reaches the
    // caller.
    if (std::expected<platform::FileMapping, std::string> mapping = file->map()) {
        input.mapping_ = std::move(*mapping);
        return input;
    }
    // Some file systems cannot map; reading the file whole is as good.
    std::expected<std::uint64_t, std::string> read = file->read_all(*length, input.buffer_);
    if (!read) return std::unexpected("cannot read file: " + read.error());
    return input;
}

std::expected<Genome, std::string> analyze_path(const std::filesystem::path& path, const ProgressFn& progress,
                                                CancelFlag cancel) {
    std::expected<InputBytes, std::string> input = read_input(path, progress, cancel);
    if (!input) return std::unexpected(input.error());
    // The analysis works on a view into input, which therefore has to live until the genome is
    // finished. The check for changes comes afterwards, since pages can be lost at any point
    // during the scans.
    std::expected<Genome, std::string> genome =
        analyze_bytes(input->source_name, input->bytes(), std::move(input->folder), progress, cancel);
    // Pages a shrinking file lost were read as zeros: the result describes no file.
    if (genome && input->changed()) return std::unexpected(std::string("the file changed while it was read"));
    return genome;
}

FormatInfo describe_structure(std::span<const std::uint8_t> bytes, std::string_view source_name,
                              const std::optional<FolderPart>& folder) {
    if (!folder) return describe_file(bytes, source_name);
    FormatInfo info = describe_folder(folder->files);
    if (folder->main_executable) {
        const ByteRange range = *folder->main_executable;
        // The range is half open, so its size is end - start. If no slice comes back, the folder's
        // own description is returned as it is.
        if (const std::optional<Bytes> executable = slice(bytes, range.start, range.end - range.start)) {
            // The folder stays a folder with its own file regions and no entry;
            // what identifies the application comes from its executable.
            FormatInfo main = describe_file(*executable, "");
            info.architecture = std::move(main.architecture);
            info.libraries = std::move(main.libraries);
            info.product = std::move(main.product);
            info.company = std::move(main.company);
            info.version = std::move(main.version);
            info.export_count = main.export_count;
        }
    }
    return info;
}

// Needs regions, windows and window_size in place. A window across a border goes to the region
// holding its middle: with a window_size of 4096, window 3 is looked up at 14336.
void assign_window_regions(Genome& genome) {
    for (std::size_t i = 0; i < genome.windows.size(); ++i) {
        const double centre = (static_cast<double>(i) + 0.5) * genome.window_size;
        genome.windows[i].region =
            static_cast<std::uint16_t>(region_at(genome, saturating_cast<std::uint64_t>(centre)));
    }
}

std::expected<Genome, std::string> analyze_bytes(std::string_view source_name, std::span<const std::uint8_t> bytes,
                                                 std::optional<FolderPart> folder, const ProgressFn& progress,
                                                 CancelFlag cancel) {
    // Must come first: for a length of 0 the chunk width below would be 0 divided by 0.
    if (bytes.empty()) return std::unexpected(std::string("the file is empty"));
    const std::uint64_t length = bytes.size();
    Genome g;
    g.length = length;

    if (cancelled(cancel)) return cancellation();
    report(progress, 0.05f, "hashing");
    // Every early return from here on runs the destructor, which joins the thread before the
    // caller can release the bytes.
    BackgroundDigest digest(bytes, cancel);

    if (cancelled(cancel)) return cancellation();
    report(progress, 0.20f, "measuring entropy");
    g.histogram = count_bytes(bytes);
    WindowProfile profile = profile_windows(bytes);
    g.windows = std::move(profile.windows);
    g.window_size = profile.window_size;
    // At most 1024 chunks and never less than one byte each: 100 bytes give a width of 1.0, 2560
    // bytes give 2.5.
    const double chunk_width = static_cast<double>(length) / static_cast<double>(std::min<std::uint64_t>(length, 1024));
    g.chunk_histograms = count_chunk_histograms(bytes, chunk_width);

    if (cancelled(cancel)) return cancellation();
    report(progress, 0.35f, "reading structure");
    FormatInfo info = describe_structure(bytes, source_name, folder);
    folder.reset();
    // Regions found by the format reader win; segmentation from the window statistics is used only
    // when there are none.
    std::vector<RegionSpan> spans =
        info.regions.empty() ? segment_regions(bytes, g.windows, g.window_size) : info.regions;
    spans = tidy_regions(std::move(spans), bytes);
    // Measured after tidying, so the figures belong to the final borders; the windows are then
    // matched to these regions.
    g.regions = measure_tidied_regions(spans, bytes);
    assign_window_regions(g);

    if (cancelled(cancel)) return cancellation();
    report(progress, 0.50f, "reading strings");
    StringScan strings = extract_strings(bytes);
    g.strings = std::move(strings.strings);
    g.string_count = strings.string_count;

    if (cancelled(cancel)) return cancellation();
    report(progress, 0.62f, "finding recurring sequences");
    RecurringSequences repeats = find_recurring_sequences(bytes);
    g.repeats = std::move(repeats.runs);

    // Whatever hashing time is left is spent here, with progress standing at 0.62.
    const std::optional<Sha256Digest>& sha256 = digest.wait();
    if (!sha256 || cancelled(cancel)) return cancellation();
    g.sha256 = *sha256;
    report(progress, 0.95f, "composing genome");
    g.head_bytes.assign(bytes.begin(),
                        bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), HEAD_BYTES)));
    // Offsets outside the input are dropped, which keeps the subtraction below from wrapping.
    g.entry_offset = inside(info.entry_offset, length);
    g.import_table_offset = inside(info.import_table_offset, length);
    if (g.entry_offset) {
        const Bytes entry = tail(bytes, *g.entry_offset)
                                .first(static_cast<std::size_t>(std::min(ENTRY_BYTES, length - *g.entry_offset)));
        g.entry_bytes.assign(entry.begin(), entry.end());
    }
    // Identity and features read strings and libraries from info, so both must be done before
    // those are moved into the genome below.
    const std::string identity = identity_text(info.product, info.company, source_name, info.kind, info.libraries);
    const Features features = compute_features(FeatureInputs{
        .windows = g.windows,
        .regions = g.regions,
        .libraries = info.libraries,
        .histogram = &g.histogram,
        .length = length,
        .string_count = g.string_count,
        .repeat_share = repeats.repeat_share,
    });

    report(progress, 1.0f, "done");
    g.source_name = std::string(source_name);
    g.description = std::move(info.description);
    g.architecture = std::move(info.architecture);
    g.libraries = std::move(info.libraries);
    g.product = std::move(info.product);
    g.company = std::move(info.company);
    g.version = std::move(info.version);
    g.export_count = info.export_count;
    g.kind = info.kind;
    // Assigns only the Features base of the genome; the other fields keep their values.
    static_cast<Features&>(g) = features;
    // This seed follows from the identity text, the next one from the digest, so the latter
    // depends on the bytes themselves.
    g.identity_seed = identity_seed(identity);
    g.digest_seed = digest_seed(g.sha256);
    return g;
}

}  // namespace quorbel::analysis
