// The artwork's preview (long side 1500, to 8-bit pixels) and its largest
// print export (6144, to PNG bytes) for every style that paints, on three
// inputs of different kinds, with the time of each stage and the ratio of
// the total against the style's target. Then Orbit's preview of the first
// input's genome with 25,000 and 100,000 distinct libraries, against a limit
// of the same genome's own preview plus one more for every 10,000 libraries:
// work that grows with the imports is fine, work that grows with their
// square (seconds here) is not.
//
//   art_bench [ELF ZIP TEXT]   (default: files found on this machine;
//                                     a small ZIP is built when none is)
#include <zlib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "art/artwork.h"
#include "art/export.h"
#include "art/settings.h"

namespace {

using namespace quorbel;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct StyleTarget {
    art::Style style;
    double preview_ms;  // render_artwork + to_rgb8 at 1500
    double export_ms;   // render_artwork + encode_artwork_png at 6144
};

// One line per style whose painter is part of the program.
constexpr StyleTarget STYLES[] = {
    {art::Style::Flux, 300.0, 3000.0},
    {art::Style::Orbit, 250.0, 2500.0},
    {art::Style::Strata, 250.0, 2500.0},
    {art::Style::Mosaic, 250.0, 2500.0},
};

constexpr std::uint64_t PREVIEW_SIDE = 1500;
constexpr std::uint64_t EXPORT_SIDE = 6144;

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

// A ZIP of stored (uncompressed) members made from a few of this machine's
// text files, for a machine without a package at hand.
fs::path build_zip() {
    std::vector<fs::path> members;
    for (const auto& entry : fs::directory_iterator("/usr/share/common-licenses")) {
        if (entry.is_regular_file()) members.push_back(entry.path());
    }
    std::vector<std::uint8_t> zip;
    std::vector<std::uint8_t> central;
    for (const fs::path& member : members) {
        std::ifstream in(member, std::ios::binary);
        const std::vector<std::uint8_t> data(std::istreambuf_iterator<char>(in), {});
        const std::string name = member.filename().string();
        const auto crc = static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
        const auto size = static_cast<std::uint32_t>(data.size());
        const auto offset = static_cast<std::uint32_t>(zip.size());
        const auto header = [&](std::vector<std::uint8_t>& out, bool in_directory) {
            put_u32(out, in_directory ? 0x02014b50 : 0x04034b50);
            if (in_directory) put_u16(out, 20);
            for (std::uint32_t v : {20u, 0u, 0u, 0u, 0x21u}) put_u16(out, v);  // version, flags, stored, time, date
            put_u32(out, crc);
            put_u32(out, size);
            put_u32(out, size);
            put_u16(out, static_cast<std::uint32_t>(name.size()));
            put_u16(out, 0);
            if (in_directory) {
                for (int i = 0; i < 3; ++i) put_u16(out, 0);  // comment, disk, internal attributes
                put_u32(out, 0);
                put_u32(out, offset);
            }
            out.insert(out.end(), name.begin(), name.end());
        };
        header(zip, false);
        zip.insert(zip.end(), data.begin(), data.end());
        header(central, true);
    }
    const auto directory_at = static_cast<std::uint32_t>(zip.size());
    zip.insert(zip.end(), central.begin(), central.end());
    put_u32(zip, 0x06054b50);
    put_u16(zip, 0);
    put_u16(zip, 0);
    put_u16(zip, static_cast<std::uint32_t>(members.size()));
    put_u16(zip, static_cast<std::uint32_t>(members.size()));
    put_u32(zip, static_cast<std::uint32_t>(central.size()));
    put_u32(zip, directory_at);
    put_u16(zip, 0);
    const fs::path path = fs::temp_directory_path() / "quorbel-art-bench.zip";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
    return path;
}

std::optional<fs::path> first_package() {
    for (const char* folder : {"/usr/share/python-wheels", "/usr/share/java"}) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".whl" || ext == ".jar") return entry.path();
        }
    }
    return std::nullopt;
}

struct Stages {
    double painting = 0;
    double finishing = 0;
    double output = 0;  // 8-bit conversion, and PNG encoding for the export
    double encoding = 0;
    double total() const { return painting + finishing + output + encoding; }
};

// One render at `long_side`; the PNG is encoded only when `encode` is set.
Stages time_render(const analysis::Genome& genome, art::RenderSettings settings, std::uint64_t long_side, bool encode) {
    const std::atomic<bool> cancel{false};
    const Clock::time_point start = Clock::now();
    Clock::time_point painted = start;
    const art::ProgressCallback progress = [&](float f) {
        if (f == 0.93f) painted = Clock::now();
    };
    const auto canvas = art::render_artwork(genome, settings, long_side, cancel, progress);
    const Clock::time_point finished = Clock::now();
    if (!canvas) {
        std::fprintf(stderr, "the artwork was not painted\n");
        std::exit(1);
    }
    const render::Rgb8Bytes rgb8 = art::artwork_rgb8(*canvas, genome);
    const Clock::time_point converted = Clock::now();
    Stages s{ms_between(start, painted), ms_between(painted, finished), ms_between(finished, converted), 0};
    if (encode) {
        const auto png = art::encode_artwork_rgb8(rgb8, canvas->width, canvas->height, genome, settings);
        if (!png) {
            std::fprintf(stderr, "encoding failed: %s\n", png.error().c_str());
            std::exit(1);
        }
        s.encoding = ms_between(converted, Clock::now());
    }
    return s;
}

// The best of three previews: what a user sees once the caches and the pool
// are warm.
Stages best_preview(const analysis::Genome& genome, const art::RenderSettings& settings) {
    Stages best = time_render(genome, settings, PREVIEW_SIDE, false);
    for (int i = 0; i < 2; ++i) {
        const Stages again = time_render(genome, settings, PREVIEW_SIDE, false);
        if (again.total() < best.total()) best = again;
    }
    return best;
}

// An import table of `n` distinct names (as an ELF needing that many
// libraries gives), a few imports each.
std::vector<analysis::Library> many_libraries(std::uint32_t n) {
    std::vector<analysis::Library> libraries;
    libraries.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) libraries.push_back({"libneeded" + std::to_string(i) + ".so", 1 + i % 7});
    return libraries;
}

void print_row(const char* what, const Stages& s, double target) {
    std::printf("  %-8s paint %8.1f  finish %7.1f  8-bit %7.1f  png %7.1f  total %8.1f ms  target %6.0f  ratio %.2f\n",
                what, s.painting, s.finishing, s.output, s.encoding, s.total(), target, s.total() / target);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) inputs.emplace_back(argv[i]);
    } else {
        inputs = {"/usr/bin/cmake", first_package().value_or(build_zip()), "/usr/share/common-licenses/GPL-3"};
    }
    bool all_within = true;
    std::optional<analysis::Genome> many_base;
    for (const fs::path& input : inputs) {
        const Clock::time_point start = Clock::now();
        const auto genome = analysis::analyze_path(input, [](float, std::string_view) {});
        if (!genome) {
            std::fprintf(stderr, "%s: %s\n", input.c_str(), genome.error().c_str());
            return 1;
        }
        std::printf("%s (%s, %llu bytes): analysis %.1f ms\n", input.c_str(), genome->description.c_str(),
                    static_cast<unsigned long long>(genome->length), ms_between(start, Clock::now()));
        if (!many_base) many_base = *genome;
        for (const StyleTarget& t : STYLES) {
            // The start values with the style chosen: framed portrait.
            art::RenderSettings settings;
            settings.style = t.style;
            std::printf(" %s\n", std::string(art::style_identifier(t.style)).c_str());
            const Stages preview = best_preview(*genome, settings);
            print_row("preview", preview, t.preview_ms);
            const Stages print = time_render(*genome, settings, EXPORT_SIDE, true);
            print_row("export", print, t.export_ms);
            all_within = all_within && preview.total() <= t.preview_ms && print.total() <= t.export_ms;
        }
    }
    if (many_base) {
        art::RenderSettings settings;
        settings.style = art::Style::Orbit;
        const double own = best_preview(*many_base, settings).total();
        std::printf("%s, orbit preview with many libraries (its own: %.1f ms)\n", inputs.front().c_str(), own);
        for (std::uint32_t n : {25000u, 100000u}) {
            analysis::Genome crowded = *many_base;
            crowded.libraries = many_libraries(n);
            const double total = best_preview(crowded, settings).total();
            const double limit = own * (1.0 + n / 10000.0);
            std::printf("  %6u libraries  total %8.1f ms  limit %8.1f  ratio %.2f\n", n, total, limit, total / limit);
            all_within = all_within && total <= limit;
        }
    }
    std::printf("%s\n", all_within ? "all within their targets" : "SOME ABOVE THEIR TARGETS");
    return 0;
}
