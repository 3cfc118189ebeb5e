#include "analysis/scan/strings.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <bit>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/unicode.h"
#include "common/utf8.h"

namespace quorbel::analysis {
namespace {

constexpr std::uint64_t LISTED_RUN = 8;
constexpr std::size_t CANDIDATE_CHARS = 200;
constexpr std::size_t CLEAN_CHARS = 64;
constexpr std::uint64_t DEFAULT_MIN_PIECE = 1u << 20;

bool is_printable(std::uint8_t b) { return static_cast<std::uint8_t>(b - 0x20) < 0x5F; }

// First offset whose slot is k or later: ceil(k * length / 480), without overflow.
std::uint64_t slot_start(std::uint64_t k, std::uint64_t length) {
    const std::uint64_t q = length / STRING_SLOTS;
    const std::uint64_t r = length % STRING_SLOTS;
    return k * q + (k * r + STRING_SLOTS - 1) / STRING_SLOTS;
}

std::size_t slot_of(std::uint64_t offset, std::uint64_t length) {
    const std::uint64_t l = std::max<std::uint64_t>(length, 1);
    if (offset >= l) return STRING_SLOTS - 1;
    if (offset <= UINT64_MAX / STRING_SLOTS) return static_cast<std::size_t>(offset * STRING_SLOTS / l);
    __extension__ using u128 = unsigned __int128;
    const auto slot = static_cast<std::uint64_t>(u128{offset} * STRING_SLOTS / l);
    return static_cast<std::size_t>(std::min<std::uint64_t>(slot, STRING_SLOTS - 1));
}

struct TextCounts {
    std::uint64_t chars = 0;
    std::uint64_t letters = 0;
    std::uint64_t spaces = 0;
    std::uint64_t lower = 0;
    std::uint64_t upper = 0;
    std::uint64_t vowels = 0;
    std::uint64_t distinct_low = 0;   // ASCII characters 0..63 seen
    std::uint64_t distinct_high = 0;  // ASCII characters 64..127 seen
};

enum : std::uint8_t { LOWER = 1, UPPER = 2, VOWEL = 4, SPACE = 8 };

constexpr std::array<std::uint8_t, 128> CHAR_CLASS = [] {
    std::array<std::uint8_t, 128> t{};
    for (char c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = LOWER;
    for (char c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] = UPPER;
    for (char c : std::string_view("aeiouyAEIOUY")) t[static_cast<std::size_t>(c)] |= VOWEL;
    t[' '] = SPACE;
    return t;
}();

template <typename Chars>
TextCounts count_text(const Chars& chars) {
    TextCounts t;
    std::uint64_t lower = 0;
    std::uint64_t upper = 0;
    for (const auto ch : chars) {
        const auto c = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<decltype(ch)>>(ch));
        ++t.chars;
        if (c >= 128) continue;
        (c < 64 ? t.distinct_low : t.distinct_high) |= std::uint64_t{1} << (c & 63);
        const std::uint8_t k = CHAR_CLASS[c];
        lower += k & LOWER;
        upper += (k & UPPER) >> 1;
        t.vowels += (k & VOWEL) >> 2;
        t.spaces += (k & SPACE) >> 3;
    }
    t.lower = lower;
    t.upper = upper;
    t.letters = lower + upper;
    return t;
}

// Set bits of the two masks; std::popcount would call out of line without
// the popcnt instruction in the baseline target.
int distinct_count(const TextCounts& t) {
    int n = 0;
    for (std::uint64_t m : {t.distinct_low, t.distinct_high})
        for (; m != 0; m &= m - 1) ++n;
    return n;
}

bool has_machine_code_pattern(std::string_view text) {
    // Register pushes and pops of x86-64 function prologues read as capitals.
    constexpr std::string_view PATTERNS[] = {"AVAW", "AWAV", "UVWA", "ATAU", "AUAT", "WATA", "AUAV"};
    return std::any_of(std::begin(PATTERNS), std::end(PATTERNS),
                       [&](std::string_view p) { return text.find(p) != std::string_view::npos; });
}

// Letters and spaces of a text, all the score needs, or nothing when the
// text is not ASCII.
struct ScoreCounts {
    std::uint64_t letters = 0;
    std::uint64_t spaces = 0;
};

std::optional<ScoreCounts> count_ascii_letters_and_spaces(std::string_view text) {
    ScoreCounts c;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i case_bit = _mm_set1_epi8(0x20);
    const __m128i before_a = _mm_set1_epi8('a' - 1);
    const __m128i after_z = _mm_set1_epi8('z' + 1);
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i zero = _mm_setzero_si128();
    __m128i high = zero;
    // Per-lane counts: compare results are -1, so subtracting adds one. A
    // lane overflows only after 255 rounds, so the sums are taken every 240.
    while (i + 16 <= text.size()) {
        __m128i letters = zero;
        __m128i spaces = zero;
        for (int round = 0; round < 240 && i + 16 <= text.size(); ++round, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            const __m128i folded = _mm_or_si128(v, case_bit);
            high = _mm_or_si128(high, v);
            letters =
                _mm_sub_epi8(letters, _mm_and_si128(_mm_cmpgt_epi8(folded, before_a), _mm_cmplt_epi8(folded, after_z)));
            spaces = _mm_sub_epi8(spaces, _mm_cmpeq_epi8(v, space));
        }
        const __m128i l = _mm_sad_epu8(letters, zero);
        const __m128i sp = _mm_sad_epu8(spaces, zero);
        c.letters += static_cast<std::uint64_t>(_mm_cvtsi128_si32(l) + _mm_extract_epi16(l, 4));
        c.spaces += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sp) + _mm_extract_epi16(sp, 4));
    }
    if (_mm_movemask_epi8(high) != 0) return std::nullopt;
#endif
    for (; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 128) return std::nullopt;
        const char f = static_cast<char>(text[i] | 0x20);
        c.letters += f >= 'a' && f <= 'z';
        c.spaces += text[i] == ' ';
    }
    return c;
}

// Every slot of a whole table, held in place.
struct TableSlots {
    StringTable& table;

    StringCandidate* find(std::size_t slot) { return &table[slot]; }
    StringCandidate& take(std::size_t slot) { return table[slot]; }
};

// The slots of one pass over a piece that took a candidate, in slot order. A
// pass meets its runs in offset order, so a run's slot is the last one held
// or a later one: a small input pays for the few slots it fills, not for all
// 480.
class PassSlots {
public:
    StringCandidate* find(std::size_t slot) {
        return !held_.empty() && held_.back().slot == slot ? &held_.back().candidate : nullptr;
    }

    StringCandidate& take(std::size_t slot) {
        if (StringCandidate* held = find(slot)) return *held;
        held_.push_back({slot, {}});
        return held_.back().candidate;
    }

    struct Held {
        std::size_t slot;
        StringCandidate candidate;
    };
    std::vector<Held>& held() { return held_; }

private:
    std::vector<Held> held_;
};

// Scores one candidate into its slot of slots.
template <typename Slots>
void score_into(Slots& slots, std::uint64_t length, std::uint64_t offset, std::string_view text) {
    std::uint64_t chars = text.size();
    std::optional<TextCounts> full;
    ScoreCounts quick;
    if (const std::optional<ScoreCounts> ascii = count_ascii_letters_and_spaces(text)) {
        quick = *ascii;
    } else {
        full = count_text(decode_code_points(text));
        chars = full->chars;
        quick = {full->letters, full->spaces};
    }
    if (chars < LISTED_RUN) return;
    const double ratio = static_cast<double>(quick.letters + quick.spaces) / static_cast<double>(chars);
    if (ratio < 0.65) return;
    const double score = (1.0 + 0.15 * static_cast<double>(std::min<std::uint64_t>(quick.spaces, 6))) *
                         ((static_cast<double>(std::min<std::uint64_t>(chars, 56)) * ratio) * ratio);
    const std::size_t at = slot_of(offset, length);
    // A candidate that cannot take the slot is discarded whatever the remaining
    // tests say, so the cheap comparison goes first.
    if (const StringCandidate* held = slots.find(at); held && held->text && !(score > held->score)) return;
    if (!full) full = count_text(text);
    const TextCounts& t = *full;
    if (t.lower < 3 && (t.spaces == 0 || t.upper < 4)) return;
    if (has_machine_code_pattern(text)) return;
    if (0.18 * static_cast<double>(std::max<std::uint64_t>(t.letters, 1)) > static_cast<double>(t.vowels)) return;
    if (distinct_count(t) < 5) return;
    StringCandidate& slot = slots.take(at);
    slot.score = score;
    slot.offset = offset;
    slot.text.emplace(text);
}

// Printable (0x20..0x7E) and zero bytes of the 64 bytes from base, as bit
// masks; bytes past the end of the input are neither.
struct Masks {
    std::uint64_t printable = 0;
    std::uint64_t zero = 0;
};

Masks masks_at(Bytes bytes, std::uint64_t base) {
    Masks m;
    if (base >= bytes.size()) return m;
    const std::uint8_t* p = bytes.data() + base;
    const std::uint64_t n = std::min<std::uint64_t>(64, bytes.size() - base);
#if defined(__SSE2__)
    if (n == 64) {
        const __m128i below = _mm_set1_epi8(0x1F);
        const __m128i above = _mm_set1_epi8(0x7F);
        const __m128i zero = _mm_setzero_si128();
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            // Signed compares: bytes of 128 and above are negative and fail the first.
            const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmplt_epi8(v, above));
            m.printable |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(printable))} << (16 * k);
            m.zero |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)))} << (16 * k);
        }
        return m;
    }
#endif
    for (std::uint64_t j = 0; j < n; ++j) {
        m.printable |= std::uint64_t{is_printable(p[j])} << j;
        m.zero |= std::uint64_t{p[j] == 0} << j;
    }
    return m;
}

// x shifted down by k with the low bits of the following mask shifted in.
std::uint64_t shift_in(std::uint64_t x, std::uint64_t next, int k) { return (x >> k) | (next << (64 - k)); }

template <typename F>
void for_each_bit(std::uint64_t bits, std::uint64_t base, F&& f) {
    while (bits != 0) {
        f(base + static_cast<std::uint64_t>(std::countr_zero(bits)));
        bits &= bits - 1;
    }
}

// The runs that start in begin..end, found 64 bytes at a time from bit masks:
// a run worth judging starts where six printable bytes (or six UTF-16
// characters) follow a byte that does not continue it, so runs that began in
// the piece before are never seen, and runs that go on past end are read on.
// Each pass fills its own slots; merged then combines them as a scan of all
// ASCII runs, then of both UTF-16 alignments, would.
class PieceScan {
public:
    PieceScan(Bytes bytes, std::uint64_t begin, std::uint64_t end) : bytes_(bytes), begin_(begin), end_(end) {}

    std::uint64_t run() {
        const std::uint8_t* b = bytes_.data();
        std::uint64_t base = begin_;
        Masks cur = masks_at(bytes_, base);
        Masks next = masks_at(bytes_, base + 64);
        std::uint64_t chars = char_mask(cur, base);
        std::uint64_t next_chars = char_mask(next, base + 64);
        std::uint64_t before = begin_ > 0 && is_printable(b[begin_ - 1]);
        std::uint64_t chars_before = std::uint64_t{begin_ >= 2 && is_char16(begin_ - 2)} |
                                     std::uint64_t{begin_ >= 1 && is_char16(begin_ - 1)} << 1;
        while (base < end_) {
            const std::uint64_t inside =
                end_ - base >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (end_ - base)) - 1;
            std::uint64_t six = cur.printable;
            for (int k = 1; k < 6; ++k) six &= shift_in(cur.printable, next.printable, k);
            const std::uint64_t ascii = six & ~((cur.printable << 1) | before) & inside;
            std::uint64_t six16 = chars;
            for (int k = 2; k <= 10; k += 2) six16 &= shift_in(chars, next_chars, k);
            const std::uint64_t utf16 = six16 & ~((chars << 2) | chars_before) & inside;
            const std::uint64_t even = (base & 1) ? 0xAAAAAAAAAAAAAAAAULL : 0x5555555555555555ULL;

            for_each_bit(ascii, base, [&](std::uint64_t r) {
                const int j = static_cast<int>(r - base);
                const std::uint64_t from = j == 0 ? cur.printable : shift_in(cur.printable, next.printable, j);
                ascii_run(r, static_cast<std::uint64_t>(std::countr_one(from)));
            });
            for_each_bit(utf16 & even, base, [&](std::uint64_t r) { utf16_run(r, tables_[1]); });
            for_each_bit(utf16 & ~even, base, [&](std::uint64_t r) { utf16_run(r, tables_[2]); });

            before = cur.printable >> 63;
            chars_before = chars >> 62;
            base += 64;
            cur = next;
            chars = next_chars;
            next = masks_at(bytes_, base + 64);
            next_chars = char_mask(next, base + 64);
        }
        return count_;
    }

    // The candidate of every filled slot, in slot order: the ASCII one, unless
    // a UTF-16 one scores higher.
    std::vector<StringCandidate> merged() {
        std::vector<StringCandidate> out;
        std::size_t next[3] = {};
        for (;;) {
            std::size_t slot = STRING_SLOTS;
            for (std::size_t t = 0; t < 3; ++t)
                if (next[t] < tables_[t].held().size()) slot = std::min(slot, tables_[t].held()[next[t]].slot);
            if (slot == STRING_SLOTS) return out;
            StringCandidate* best = nullptr;
            for (std::size_t t = 0; t < 3; ++t) {
                if (next[t] == tables_[t].held().size() || tables_[t].held()[next[t]].slot != slot) continue;
                StringCandidate& c = tables_[t].held()[next[t]++].candidate;
                if (!best || c.score > best->score) best = &c;
            }
            out.push_back(std::move(*best));
        }
    }

private:
    bool is_char16(std::uint64_t p) const {
        return p + 1 < bytes_.size() && is_printable(bytes_[p]) && bytes_[p + 1] == 0;
    }

    // Bit j: the pair at base + j is a UTF-16 character.
    std::uint64_t char_mask(const Masks& m, std::uint64_t base) const {
        const std::uint64_t zero_after = base + 64 < bytes_.size() && bytes_[base + 64] == 0;
        return m.printable & ((m.zero >> 1) | (zero_after << 63));
    }

    void judge(std::uint64_t offset, std::uint64_t chars, std::string_view text, PassSlots& table) {
        ++count_;  // the masks only report runs of six or more
        if (chars >= LISTED_RUN) score_into(table, bytes_.size(), offset, text);
    }

    // Only the first 200 characters of a run are ever read: the count and the
    // candidate need no more.
    // known: how many of its bytes the masks already saw as printable.
    void ascii_run(std::uint64_t start, std::uint64_t known) {
        const std::uint8_t* b = bytes_.data();
        const std::uint64_t limit = std::min<std::uint64_t>(bytes_.size(), start + CANDIDATE_CHARS);
        std::uint64_t i = std::min(start + known, limit);
        if (known == 64)
            while (i < limit && is_printable(b[i])) ++i;
        judge(start, i - start,
              std::string_view(reinterpret_cast<const char*>(b + start), static_cast<std::size_t>(i - start)),
              tables_[0]);
    }

    void utf16_run(std::uint64_t start, PassSlots& table) {
        char text[CANDIDATE_CHARS];
        std::size_t kept = 0;
        for (std::uint64_t p = start; kept < CANDIDATE_CHARS && is_char16(p); p += 2)
            text[kept++] = static_cast<char>(bytes_[p]);
        judge(start, kept, std::string_view(text, kept), table);
    }

    Bytes bytes_;
    std::uint64_t begin_;
    std::uint64_t end_;
    PassSlots tables_[3];
    std::uint64_t count_ = 0;
};

}  // namespace

void score_string_candidate(std::uint64_t length, std::uint64_t offset, std::string_view text, StringTable& table) {
    TableSlots slots{table};
    score_into(slots, length, offset, text);
}

std::optional<FoundString> next_clean_string(std::span<StringCandidate>& remaining) {
    while (!remaining.empty()) {
        StringCandidate& slot = remaining.front();
        remaining = remaining.subspan(1);
        if (!slot.text) continue;
        std::string clean;
        std::size_t chars = 0;
        bool space_due = false;
        for (char32_t c : decode_code_points(*slot.text)) {
            if (is_white_space(c)) {
                space_due = chars > 0;
                continue;
            }
            if (chars + (space_due ? 1 : 0) >= CLEAN_CHARS) {
                if (space_due && chars < CLEAN_CHARS) clean.push_back(' ');
                break;
            }
            if (space_due) {
                clean.push_back(' ');
                ++chars;
                space_due = false;
            }
            append_utf8(clean, c);
            ++chars;
        }
        slot.text.reset();
        if (clean.size() > 7) return FoundString{std::move(clean), slot.offset};
    }
    return std::nullopt;
}

StringScan extract_strings(Bytes bytes) { return extract_strings(bytes, DEFAULT_MIN_PIECE); }

StringScan extract_strings(Bytes bytes, std::uint64_t min_piece) {
    const std::uint64_t length = bytes.size();
    StringScan scan;
    if (length == 0) return scan;
    // Pieces are whole groups of slots: every run is judged by the piece its
    // first byte lies in, so each piece fills only its own slots, in the order
    // a single scan would, and no slot is shared between tasks.
    const std::uint64_t pieces =
        std::clamp<std::uint64_t>(length / std::max<std::uint64_t>(min_piece, 1), 1, STRING_SLOTS);
    std::vector<std::uint64_t> counts(static_cast<std::size_t>(pieces), 0);
    std::vector<std::vector<StringCandidate>> found(static_cast<std::size_t>(pieces));
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, counts.size(), 1),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                          for (std::size_t k = r.begin(); k != r.end(); ++k) {
                              const std::size_t first = static_cast<std::size_t>(k * STRING_SLOTS / pieces);
                              const std::size_t last = static_cast<std::size_t>((k + 1) * STRING_SLOTS / pieces);
                              PieceScan piece(bytes, slot_start(first, length), slot_start(last, length));
                              counts[k] = piece.run();
                              found[k] = piece.merged();
                          }
                      });
    for (std::uint64_t c : counts) scan.string_count += c;
    // Each slot holds offsets of its own 480th of the input and the pieces
    // hold whole groups of slots in order, so slot order is already offset
    // order.
    std::vector<StringCandidate> filled;
    for (std::vector<StringCandidate>& f : found) std::move(f.begin(), f.end(), std::back_inserter(filled));
    std::span<StringCandidate> remaining(filled);
    while (std::optional<FoundString> s = next_clean_string(remaining)) scan.strings.push_back(std::move(*s));
    return scan;
}

}  // namespace quorbel::analysis
