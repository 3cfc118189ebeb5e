// Times the byte scans over 1 GiB of mixed content against the SHA-256 of the
// same bytes, the one stage of the analysis that cannot be split.
#include <openssl/evp.h>
#include <tbb/global_control.h>
#include <tbb/info.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "analysis/scan/byte_stats.h"
#include "analysis/scan/repeats.h"
#include "analysis/scan/strings.h"
#include "common/hash.h"

namespace {

using namespace quorbel;
using namespace quorbel::analysis;

// 1,073,741,824 bytes, or 1024 MiB. The same constant sizes the buffer, sets the chunk width below
// and is the amount behind the printed MiB/s, so those figures stay consistent when it changes.
constexpr std::size_t LENGTH = std::size_t{1} << 30;
constexpr int ROUNDS = 3;

// Blocks of zero fill, text, random bytes and copies of earlier blocks, in an
// order and with sizes drawn from a fixed seed.
std::vector<std::uint8_t> mixed_content() {
    constexpr std::string_view WORDS[] = {"the ",  "quick ", "brown ", "fox ",     "jumps ",  "over ",
                                          "lazy ", "dog\n",  "Setup ", "version ", "error: ", "file "};
    std::vector<std::uint8_t> out(LENGTH);
    std::uint64_t s = 42;
    std::size_t at = 0;
    while (at < LENGTH) {
        s = splitmix64(s);
        // The shift leaves 24 bits, so the remainder is 0 to 262143 and a block is 4096 to 266239
        // bytes long. The last block is cut to what is left, which makes the content end exactly
        // at LENGTH.
        const std::size_t len = std::min<std::size_t>(LENGTH - at, 4096 + (s >> 40) % (1 << 18));
        std::uint8_t* p = out.data() + at;
        switch (s % 4) {
            case 0: std::memset(p, 0, len); break;
            case 1:
                // Each word advances s, so the next block's size and kind also depend on how many
                // words were drawn here. The last word is cut to fit the block.
                for (std::size_t i = 0; i < len;) {
                    s = splitmix64(s);
                    const std::string_view w = WORDS[s % std::size(WORDS)];
                    const std::size_t n = std::min(w.size(), len - i);
                    std::memcpy(p + i, w.data(), n);
                    i += n;
                }
                break;
            case 2:
                // Here s itself stays put and the offset is mixed in instead. With a len of 4099
                // the last step, at i = 4096, copies only 3 bytes.
                for (std::size_t i = 0; i < len; i += 8) {
                    const std::uint64_t r = splitmix64(s + i);
                    std::memcpy(p + i, &r, std::min<std::size_t>(8, len - i));
                }
                break;
            default: {
                // Keeping from below at - len makes the source end before the block starts: with
                // at = 10000 and len = 4096, from is at most 5903 and the last byte read is 9999.
                // Until enough has been written to copy from, a constant fill stands in.
                const std::size_t from = at > len ? (s >> 20) % (at - len) : 0;
                if (at > len) std::memmove(p, out.data() + from, len);
                else std::memset(p, 0x5a, len);
                break;
            }
        }
        at += len;
    }
    return out;
}

// Keeps the shortest round, since other load on the machine can only add time. f runs ROUNDS
// times, so it must be repeatable.
double seconds(const std::function<void()>& f) {
    double best = 1e30;
    for (int r = 0; r < ROUNDS; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

void sha256(Bytes bytes, unsigned char* digest) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    for (std::size_t at = 0; at < bytes.size(); at += 1 << 20)
        EVP_DigestUpdate(ctx, bytes.data() + at, std::min<std::size_t>(1 << 20, bytes.size() - at));
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx, digest, &n);
    EVP_MD_CTX_free(ctx);
}

}  // namespace

// Optional argument: the number of pool threads (default: the pool's own size).
int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number; the limit and the printout both raise that to 1.
    const int threads = argc > 1 ? std::atoi(argv[1]) : tbb::info::default_concurrency();
    // The limit holds only while this object lives, so it must stay in scope for all the timings.
    tbb::global_control pool(tbb::global_control::max_allowed_parallelism,
                             static_cast<std::size_t>(std::max(threads, 1)));
    const std::vector<std::uint8_t> buffer = mixed_content();
    const Bytes bytes(buffer);
    unsigned char digest[32];
    // Timed before the scans because report divides each of their times by it.
    const double sha = seconds([&] { sha256(bytes, digest); });
    std::printf("input: %zu bytes of mixed content, %d pool threads, best of %d rounds\n", buffer.size(),
                std::max(threads, 1), ROUNDS);
    std::printf("sha256 (EVP, 1 MiB pieces): %.3f s, %.0f MiB/s\n", sha, static_cast<double>(LENGTH) / sha / (1 << 20));

    const auto report = [&](const char* name, double t) {
        std::printf("%-34s %.3f s  %.3f x sha256\n", name, t, t / sha);
    };
    // Every scan feeds one value of its result into this volatile, so the compiler cannot drop the
    // work being timed.
    volatile std::uint64_t sink = 0;
    const double hist = seconds([&] { sink = sink + count_bytes(bytes)[0]; });
    report("count_bytes", hist);
    const double windows = seconds([&] { sink = sink + profile_windows(bytes).windows.size(); });
    report("profile_windows", windows);
    // The width comes to 1048576 bytes, the 1024 chunks analyze_bytes also uses for an input of
    // this size.
    const double chunks =
        seconds([&] { sink = sink + count_chunk_histograms(bytes, static_cast<double>(LENGTH) / 1024.0)[0][0]; });
    report("count_chunk_histograms", chunks);
    report("  byte statistics together (<= 0.35)", hist + windows + chunks);
    report("extract_strings (<= 1.0)", seconds([&] { sink = sink + extract_strings(bytes).string_count; }));
    report("find_recurring_sequences (<= 0.6)",
           seconds([&] { sink = sink + find_recurring_sequences(bytes).runs.size(); }));
    return 0;
}
