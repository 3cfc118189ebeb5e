#include "art/caption.h"

#include <fmt/format.h>

#include <vector>

#include "art/export.h"
#include "common/utf8.h"

namespace quorbel::art {

namespace {

constexpr std::string_view SEPARATOR = "  \u00B7  ";
constexpr std::string_view ELLIPSIS = "\u2026";

constexpr double TITLE_SIZE = 0.03;
constexpr double TITLE_SPACING = 0.01;
constexpr double PRODUCT_SIZE = 0.0175;
constexpr double PRODUCT_SPACING = 0.04;
constexpr double MONO_SIZE = 0.0118;

// The line is laid out at size 1 and then scaled, so spacing is relative to the text size: 0.04 at
// size 0.0175 comes to 0.0007 units.
double text_width(const render::FontFace& face, std::string_view text, double spacing, double size) {
    return render::layout_line(face, text, spacing).width * size;
}

std::string join(const std::vector<std::string>& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) line += SEPARATOR;
        line += items[i];
    }
    return line;
}

// The first `keep` characters and "…".
std::string shortened(std::u32string_view chars, std::size_t keep) {
    std::string text = encode_utf8(chars.substr(0, keep));
    text += ELLIPSIS;
    return text;
}

// `head` followed by `text`, the form that `tail` (its first `keep`
// characters) takes so far; while the whole is wider than `room`, tail keeps
// one character fewer and ends in "…", down to a single character.
std::string shortened_to_fit(std::string_view head, std::u32string_view tail, std::size_t keep, std::string text,
                             const render::FontFace& face, double spacing, double size, double room) {
    std::string line = std::string(head) + text;
    while (keep > 1 && text_width(face, line, spacing, size) > room) {
        --keep;
        line = std::string(head) + shortened(tail, keep);
    }
    return line;
}

// The description, the architecture, the size, the region count and the
// entropy; the last items give way while the line is wider than 64 % of the
// content, but the first two always stay. The line shares its baseline with
// the hash, so two items that still run up to it (a universal binary names
// every slice) have the last one shortened with "…" until the line ends at
// least one title line height left of where the hash begins.
std::string file_facts(const analysis::Genome& genome, const ContentRect& rect, const render::FontFace& mono,
                       double room) {
    std::vector<std::string> items;
    items.push_back(genome.description);
    if (!genome.architecture.empty()) items.push_back(genome.architecture);
    items.push_back(fmt::format("{} bytes", group_thousands(genome.length)));
    items.push_back(fmt::format("{} regions", genome.regions.size()));
    items.push_back(fmt::format("H {:.2f} bits/byte", genome.entropy * 8.0));

    const double limit = (rect.x1 - MAT_MARGIN) * 0.64;
    std::string line = join(items);
    while (text_width(mono, line, 0.0, MONO_SIZE) > limit && items.size() > 2) {
        items.pop_back();
        line = join(items);
    }
    if (text_width(mono, line, 0.0, MONO_SIZE) <= room) return line;
    std::string last = std::move(items.back());
    items.pop_back();
    const std::string head = join(items) + std::string(SEPARATOR);
    const std::u32string chars = decode_code_points(last);
    return shortened_to_fit(head, chars, chars.size(), std::move(last), mono, 0.0, MONO_SIZE, room);
}

// The title shares its baseline with the product line, so beyond the
// character cut it is shortened, again ending in "…", until it ends at least
// one of its line heights left of where the product line begins.
std::string fitted_title(std::string_view title, double room, const render::FontFace& sans) {
    const std::u32string chars = decode_code_points(title);
    const std::size_t keep = chars.size() < 45 ? chars.size() : 43;
    return shortened_to_fit("", chars, keep, cut_title(title), sans, TITLE_SPACING, TITLE_SIZE, room);
}

}  // namespace

// Counts code points, not bytes, so a multi-byte character is never split. A title of 44 stays
// whole; one of 45 becomes 43 and "…", so the result has at most 44.
std::string cut_title(std::string_view title) {
    const std::u32string chars = decode_code_points(title);
    if (chars.size() < 45) return std::string(title);
    return shortened(chars, 43);
}

Caption layout_caption(const analysis::Genome& genome, const RenderSettings& settings, Style style,
                       const Palette& palette, const ContentRect& rect, const render::Fonts& fonts) {
    std::string product = fmt::format("quorbel{}{}{}{}", SEPARATOR, style_display_text(style), SEPARATOR, palette.name);
    if (settings.variation != 0) product = fmt::format("{}{}no. {}", product, SEPARATOR, settings.variation);

    std::string hex;
    analysis::append_hex(genome.sha256, hex);
    std::string hash = fmt::format("sha256 {}{}{}", hex.substr(0, 12), ELLIPSIS, hex.substr(hex.size() - 6));

    const double first = rect.y1 + 0.052;
    const double second = first + 0.027;
    const double product_left = rect.x1 - text_width(fonts.sans, product, PRODUCT_SPACING, PRODUCT_SIZE);
    const double title_room = product_left - TITLE_SIZE - MAT_MARGIN;
    const double facts_room = rect.x1 - text_width(fonts.mono, hash, 0.0, MONO_SIZE) - TITLE_SIZE - rect.x0;
    using render::TextAlign;
    return {{
        {fitted_title(analysis::display_title(genome), title_room, fonts.sans), &fonts.sans, MAT_MARGIN, first,
         TITLE_SIZE, TITLE_SPACING, TextAlign::Left, 0.92f},
        {file_facts(genome, rect, fonts.mono, facts_room), &fonts.mono, rect.x0, second, MONO_SIZE, 0.0,
         TextAlign::Left, 0.6f},
        {std::move(product), &fonts.sans, rect.x1, first, PRODUCT_SIZE, PRODUCT_SPACING, TextAlign::Right, 0.78f},
        {std::move(hash), &fonts.mono, rect.x1, second, MONO_SIZE, 0.0, TextAlign::Right, 0.6f},
    }};
}

// The runs share one ink and differ in opacity, which sets the title apart from the fainter second
// line.
void draw_caption(render::Canvas& canvas, const Caption& caption) {
    for (const CaptionRun& run : caption) {
        const render::Paint paint{CAPTION_INK, run.opacity, 0.0f, render::BlendMode::Normal};
        render::draw_text(canvas, *run.face, run.text, run.x, run.y, run.size, run.spacing, run.align, paint);
    }
}

}  // namespace quorbel::art
