// quorbel-render: writes the export PNG of a file or folder headlessly, the
// same bytes the application's export writes, and prints how long each
// stage took to standard error.
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "analysis/analysis.h"
#include "art/artwork.h"
#include "art/export.h"
#include "art/settings.h"
#include "common/utf8.h"
#include "platform/atomic_file.h"

namespace {

using namespace quorbel;
using Clock = std::chrono::steady_clock;

// The style, palette and aspect words repeat what parse() accepts, so a value added there has to
// be added here by hand.
constexpr std::string_view USAGE =
    "usage: quorbel-render PATH -o OUT.png [--style auto|flux|orbit|strata|mosaic] "
    "[--palette auto|paper|nocturne|terra|graphite|ember|tide] [--aspect square|portrait|landscape] "
    "[--frame true|false] [--variation N] [--long-side N]";

// The long sides a canvas can be painted at here.
constexpr std::uint64_t MIN_LONG_SIDE = 16;
constexpr std::uint64_t MAX_LONG_SIDE = 16384;

// What parse() fills in. Only the two paths must come from the command line; the rest keep these
// start values when their options are absent.
struct Options {
    std::filesystem::path input;
    std::filesystem::path output;
    art::RenderSettings settings;  // the application's start values
    std::uint64_t long_side = 4096;
};

// The text with its control characters written as escapes, so that an
// argument holding a line break or a terminal command stays one plain line.
std::string printable(std::string_view text) {
    std::string out;
    for (const char32_t c : decode_code_points(text)) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += fmt::format("\\x{:02x}", static_cast<std::uint32_t>(c));
        } else if (c >= 0x80 && c < 0xa0) {
            out += fmt::format("\\u{:04x}", static_cast<std::uint32_t>(c));
        } else {
            append_utf8(out, c);
        }
    }
    return out;
}

int usage_error(std::string_view what) {
    // `what` can quote an argument, hence printable(). USAGE is a view, so its length is passed
    // along instead of relying on a terminator.
    std::fprintf(stderr, "quorbel-render: %s; %.*s\n", printable(what).c_str(), static_cast<int>(USAGE.size()),
                 USAGE.data());
    return 2;
}

// The enum value whose identifier is `text`, among the first `count` values.
template <class E, class F>
std::optional<E> parse_identifier(std::string_view text, int count, F identifier) {
    // Needs enum values that run from 0 without gaps. `count` must not exceed their number, or
    // `identifier` would be asked about a value that doesn't exist.
    for (int v = 0; v < count; ++v) {
        if (identifier(static_cast<E>(v)) == text) return static_cast<E>(v);
    }
    return std::nullopt;
}

// Gives Auto its word here, so that style_identifier is only asked about the concrete styles.
std::string_view style_word(art::Style style) {
    return style == art::Style::Auto ? "auto" : art::style_identifier(style);
}

template <class T>
std::optional<T> parse_number(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that doesn't fit, so the end check is what refuses
    // "12x". Empty text, a leading space or plus sign, and a number too large for T set `ec`; so
    // does a minus sign, as both callers use unsigned types.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Fills `options` from the arguments; a usage error's text otherwise.
std::optional<std::string> parse(int argc, char** argv, Options& options) {
    bool have_input = false;
    bool have_output = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Whatever doesn't start with a dash is the PATH, even an empty argument. A file named -a
        // has to be given as ./-a.
        if (!arg.starts_with("-")) {
            if (have_input) return "more than one PATH";
            options.input = argv[i];
            have_input = true;
            continue;
        }
        // Every option takes a value, so this test comes before the name is looked at: a lone
        // --foo at the end is reported as missing its value, not as unknown.
        if (i + 1 >= argc) return "missing value for " + std::string(arg);
        // Takes the next argument whatever it looks like: in "-o --style", --style becomes the
        // output path.
        const std::string_view value = argv[++i];
        const std::string bad = "bad value for " + std::string(arg) + ": " + std::string(value);
        art::RenderSettings& s = options.settings;
        if (arg == "-o") {
            if (value.empty()) return bad;
            options.output = value;
            have_output = true;
        } else if (arg == "--style") {
            // The 5 counts auto and the four named styles. This count, like the 7 and 3 below, has
            // to grow with its enum, or the new last value is refused.
            const auto v = parse_identifier<art::Style>(value, 5, style_word);
            if (!v) return bad;
            s.style = *v;
        } else if (arg == "--palette") {
            const auto v = parse_identifier<art::PaletteChoice>(value, 7, art::palette_identifier);
            if (!v) return bad;
            s.palette = *v;
        } else if (arg == "--aspect") {
            const auto v = parse_identifier<art::Aspect>(value, 3, art::aspect_identifier);
            if (!v) return bad;
            s.aspect = *v;
        } else if (arg == "--frame") {
            if (value != "true" && value != "false") return bad;
            s.frame = value == "true";
        } else if (arg == "--variation") {
            const auto v = parse_number<std::uint32_t>(value);
            if (!v) return bad;
            s.variation = *v;
        } else if (arg == "--long-side") {
            const auto v = parse_number<std::uint64_t>(value);
            // The message spells the limits out, so it must change together with MIN_LONG_SIDE and
            // MAX_LONG_SIDE.
            if (!v || *v < MIN_LONG_SIDE || *v > MAX_LONG_SIDE) return bad + " (16 to 16384)";
            options.long_side = *v;
        } else {
            return "unknown option " + std::string(arg);
        }
    }
    // Checked after the loop because PATH and options may come in any order. A repeated option
    // overwrites the earlier value, whereas a second PATH is an error.
    if (!have_input) return "missing PATH";
    if (!have_output) return "missing -o OUT.png";
    return std::nullopt;
}

void print_stage(std::string_view stage, Clock::time_point from, Clock::time_point to) {
    const double ms = std::chrono::duration<double, std::milli>(to - from).count();
    // The precision keeps printf within the view; the width of 18 lines up the times, the longest
    // stage names having 16 characters.
    std::fprintf(stderr, "%-18.*s %10.1f ms\n", static_cast<int>(stage.size()), stage.data(), ms);
}

// Status 1 means the run failed; a wrong command line gives 2 through usage_error().
int fail(const std::string& text) {
    std::fprintf(stderr, "quorbel-render: %s\n", text.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Ctrl-C or a terminating signal mid-write leaves no temporary file.
    platform::remove_temporary_files_on_signals();
    Options options;
    if (const auto error = parse(argc, argv, options)) return usage_error(*error);

    const Clock::time_point start = Clock::now();
    const auto genome = analysis::analyze_path(options.input, [](float, std::string_view) {});
    if (!genome) return fail(genome.error());

    const Clock::time_point analysed = Clock::now();
    // Starts at `analysed` so that, if the progress value awaited below never arrives, painting
    // shows 0 ms and the finishing passes take the whole time.
    Clock::time_point painted = analysed;
    // Stays false: render_artwork wants a flag, but nothing here cancels a run.
    const std::atomic<bool> cancel{false};
    const art::ProgressCallback progress = [&](float fraction) {
        // An exact comparison, so the renderer must report this very float for the two stages to
        // be told apart.
        if (fraction == 0.93f) painted = Clock::now();
    };
    const auto canvas = art::render_artwork(*genome, options.settings, options.long_side, cancel, progress);
    if (!canvas) return fail("painting stopped before the artwork was finished");

    const Clock::time_point finished = Clock::now();
    const render::Rgb8Bytes rgb8 = art::artwork_rgb8(*canvas, *genome);
    const Clock::time_point converted = Clock::now();
    const auto png = art::encode_artwork_rgb8(rgb8, canvas->width, canvas->height, *genome, options.settings);
    if (!png) return fail(png.error());
    const Clock::time_point encoded = Clock::now();
    if (const auto written = platform::replace_file(options.output, *png); !written) {
        return fail("cannot write file: " + written.error());
    }

    // Reached only once the file is in place, so a failed run prints no times. Each stage starts
    // where the one before ended; writing the file comes after `encoded` and is not counted.
    print_stage("analysis", start, analysed);
    print_stage("painting", analysed, painted);
    print_stage("finishing passes", painted, finished);
    print_stage("8-bit conversion", finished, converted);
    print_stage("PNG encoding", converted, encoded);
    return 0;
}
