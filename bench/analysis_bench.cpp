// End-to-end analysis of a generated 1 GiB file of mixed content on disk,
// against the SHA-256 of the same file in the same run (the one stage that
// cannot be split), and the anonymous memory the analysis adds: the file is
// mapped, so the analysis must not copy it.
//
//   analysis_bench [PATH]   (default: a file in the system's temp folder)
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis.h"
#include "common/hash.h"
#include "platform/file.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t FILE_SIZE = std::uint64_t{1} << 30;
constexpr std::size_t PIECE = 1u << 20;
constexpr double RATIO_LIMIT = 1.25;
constexpr double ANON_LIMIT_MIB = 64;

// Content like an application's: code-like bytes, zero padding, text,
// UTF-16 strings, compressed (random) stretches and copies of earlier blocks,
// mixed in runs of 4 to 64 KiB; every 64 MiB stretch favours one of them, so
// the file also has large-scale structure to segment.
void fill_piece(std::vector<std::uint8_t>& piece, std::uint64_t index, const std::vector<std::uint8_t>& previous) {
    std::uint64_t state = quorbel::splitmix64(index * 0x9E37u + 1);
    const auto next = [&] { return state = quorbel::splitmix64(state); };
    static constexpr const char* WORDS[] = {"window ",   "render ", "the ",       "file ",   "error: ", "open ",
                                            "settings ", "value ",  "%s failed ", "module ", "\n"};
    std::size_t at = 0;
    while (at < piece.size()) {
        const std::size_t run = std::min<std::size_t>(piece.size() - at, 4096 + next() % 60000);
        std::uint8_t* out = piece.data() + at;
        const std::uint64_t dominant = index / 16 % 6;
        switch ((next() & 1) ? dominant : next() % 6) {
            case 0:  // code-like: a small alphabet of opcodes and operands
                for (std::size_t i = 0; i < run; ++i) {
                    const std::uint64_t r = next();
                    out[i] =
                        (r & 3) ? static_cast<std::uint8_t>(0x40 + (r >> 8) % 64) : static_cast<std::uint8_t>(r >> 16);
                }
                break;
            case 1: std::memset(out, 0, run); break;
            case 2:
                for (std::size_t i = 0; i < run;) {
                    const char* word = WORDS[next() % std::size(WORDS)];
                    for (std::size_t k = 0; word[k] && i < run; ++k) out[i++] = static_cast<std::uint8_t>(word[k]);
                }
                break;
            case 3:
                for (std::size_t i = 0; i < run; ++i)
                    out[i] = (i & 1) ? 0 : static_cast<std::uint8_t>('a' + next() % 26);
                break;
            case 4:
                for (std::size_t i = 0; i < run; i += 8) {
                    const std::uint64_t r = next();
                    std::memcpy(out + i, &r, std::min<std::size_t>(8, run - i));
                }
                break;
            default:  // a copy of part of the previous piece
                std::memcpy(out, previous.data() + next() % (previous.size() - run), run);
                break;
        }
        at += run;
    }
}

bool write_test_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::vector<std::uint8_t> piece(4 * PIECE), previous(4 * PIECE, 0x5a);
    bool ok = true;
    for (std::uint64_t i = 0; ok && i < FILE_SIZE / piece.size(); ++i) {
        fill_piece(piece, i, previous);
        ok = ::write(fd, piece.data(), piece.size()) == static_cast<ssize_t>(piece.size());
        std::swap(piece, previous);
    }
    return ::close(fd) == 0 && ok;
}

// Anonymous resident memory of this process, in KiB.
long rss_anon_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
    return -1;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// OpenSSL SHA-256 of the mapped file in 1 MiB pieces, as the analysis feeds it.
double time_sha256(const std::filesystem::path& path, std::uint8_t* digest) {
    auto file = quorbel::platform::ReadOnlyFile::open(path);
    auto mapping = file->map();
    const auto bytes = mapping->bytes();
    const Clock::time_point start = Clock::now();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    for (std::size_t at = 0; at < bytes.size(); at += PIECE)
        EVP_DigestUpdate(ctx, bytes.data() + at, std::min(PIECE, bytes.size() - at));
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    return seconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path path = argc > 1 ? std::filesystem::path(argv[1])
                                                : std::filesystem::temp_directory_path() / "quorbel-analysis-bench.bin";
    const bool generated = argc <= 1;
    if (generated && !write_test_file(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }

    // Warm the page cache with one pass, then take the better of two runs each.
    std::uint8_t digest[32];
    time_sha256(path, digest);
    const double sha = std::min(time_sha256(path, digest), time_sha256(path, digest));

    double analysis = 1e30;
    long peak_growth_kib = 0;
    // Per stage: its name, when it began, and the most anonymous memory (KiB)
    // seen while it ran.
    struct Stage {
        std::string name;
        double start;
        long peak_kib;
    };
    std::vector<Stage> stages, best_stages;
    bool digest_matches = true;
    for (int run = 0; run < 2; ++run) {
        const long baseline = rss_anon_kib();
        std::atomic<bool> running{true};
        std::atomic<long> peak{baseline}, stage_peak{baseline};
        std::jthread sampler([&] {
            while (running.load()) {
                const long now = rss_anon_kib();
                peak = std::max(peak.load(), now);
                stage_peak = std::max(stage_peak.load(), now);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const Clock::time_point start = Clock::now();
        stages.clear();
        const auto genome = quorbel::analysis::analyze_path(path, [&](float, std::string_view stage) {
            const long now = rss_anon_kib();
            if (!stages.empty()) stages.back().peak_kib = std::max(stage_peak.exchange(now), now);
            stages.push_back(Stage{std::string(stage), seconds_since(start), now});
        });
        const double elapsed = seconds_since(start);
        running = false;
        sampler.join();
        peak = std::max(peak.load(), rss_anon_kib());
        if (!stages.empty()) stages.back().peak_kib = std::max(stages.back().peak_kib, stage_peak.load());
        if (!genome) {
            std::fprintf(stderr, "analysis failed: %s\n", genome.error().c_str());
            return 1;
        }
        digest_matches = digest_matches && std::memcmp(genome->sha256.data(), digest, 32) == 0;
        if (elapsed < analysis) {
            best_stages = stages;
            for (Stage& stage : best_stages) stage.peak_kib -= baseline;
        }
        analysis = std::min(analysis, elapsed);
        peak_growth_kib = std::max(peak_growth_kib, peak.load() - baseline);
    }
    if (generated) std::filesystem::remove(path);

    const double ratio = analysis / sha;
    const double growth_mib = static_cast<double>(peak_growth_kib) / 1024.0;
    std::printf("file: %.0f MiB on disk\n", static_cast<double>(FILE_SIZE) / (1 << 20));
    std::printf("sha256 alone: %.3f s (%.0f MiB/s)\n", sha, static_cast<double>(FILE_SIZE) / (1 << 20) / sha);
    std::printf("analyze_path: %.3f s\n", analysis);
    std::printf("ratio: %.3f (limit %.2f) %s\n", ratio, RATIO_LIMIT, ratio <= RATIO_LIMIT ? "ok" : "OVER");
    std::printf("anonymous memory growth: %.1f MiB (limit %.0f MiB) %s\n", growth_mib, ANON_LIMIT_MIB,
                growth_mib < ANON_LIMIT_MIB ? "ok" : "OVER");
    std::printf("digest: %s\n", digest_matches ? "matches" : "DIFFERS");
    // Where time and memory go: each stage runs from its report to the next
    // one (the digest runs beside them and is waited for before composing).
    for (std::size_t i = 0; i < best_stages.size(); ++i) {
        const double end = i + 1 < best_stages.size() ? best_stages[i + 1].start : analysis;
        std::printf("  stage %-28s %.3f s, anonymous memory up to %.1f MiB\n", best_stages[i].name.c_str(),
                    end - best_stages[i].start, static_cast<double>(best_stages[i].peak_kib) / 1024.0);
    }
    return ratio <= RATIO_LIMIT && growth_mib < ANON_LIMIT_MIB && digest_matches ? 0 : 1;
}
