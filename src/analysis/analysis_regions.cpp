#include "analysis/analysis_regions.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>

#include "analysis/scan/byte_stats.h"

namespace quorbel::analysis {

namespace {

// The same piece width as the whole-input histogram.
constexpr std::uint64_t PIECE = 4u << 20;

struct Piece {
    std::size_t span = 0;
    Bytes bytes;
};

}  // namespace

std::vector<Region> measure_tidied_regions(std::span<const RegionSpan> spans, Bytes bytes) {
    // Every span cut into pieces of at most PIECE bytes (the part inside the
    // bytes; tidied spans lie wholly inside).
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        Bytes inside = tail(bytes, spans[i].offset);
        inside = inside.first(static_cast<std::size_t>(std::min<std::uint64_t>(spans[i].size, inside.size())));
        for (std::uint64_t at = 0; at < inside.size(); at += PIECE)
            pieces.push_back(Piece{i, inside.subspan(static_cast<std::size_t>(at),
                                                     static_cast<std::size_t>(std::min(PIECE, inside.size() - at)))});
    }
    std::vector<ByteHistogram> piece_counts(pieces.size());
    const double mean_piece =
        pieces.empty() ? 0.0 : static_cast<double>(bytes.size()) / static_cast<double>(pieces.size());
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, pieces.size(), task_grain(mean_piece)),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                          for (std::size_t k = r.begin(); k != r.end(); ++k)
                              piece_counts[k] = count_bytes(pieces[k].bytes);
                      });

    // Counts add up exactly, so the order of the pieces cannot show.
    std::vector<ByteHistogram> counts(spans.size(), ByteHistogram{});
    for (std::size_t k = 0; k < pieces.size(); ++k)
        for (std::size_t b = 0; b < 256; ++b) counts[pieces[k].span][b] += piece_counts[k][b];

    std::vector<Region> regions;
    regions.reserve(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) regions.push_back(counted_region(spans[i], counts[i]));
    return regions;
}

}  // namespace quorbel::analysis
