/*
 * Turns a Genome, a FormatInfo or an error text into JSON by appending to one string, with no
 * document tree in between. For the first two, top_level() opens the outer object and hands its
 * callback a key function; the callback writes a key and then one value, in the order the output
 * shows. object(), list() and counts() lay out the nested values with their own brackets. Nothing
 * checks that keys and values alternate, so a missed or doubled value yields broken JSON.
 */
#include "analysis/analysis_json.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <span>

#include "common/utf8.h"

namespace quorbel::analysis {

namespace {

// Appends JSON to a text; the caller writes the commas and line breaks
// through field() and element(), so the layout is in one place.
class JsonWriter {
public:
    // Only appended to. The layout helpers below write brackets and separators into it directly,
    // so it is valid JSON only once the outermost helper has returned.
    std::string text;

    void string(std::string_view value) {
        text += '"';
        // Names come from files and folders: make sure the text is UTF-8.
        for (const char c : decode_utf8_lossy(value)) {
            // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test
            // for control characters below; the unsigned value keeps it out.
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                text += '\\';
                text += c;
            } else if (u < 0x20) {
                fmt::format_to(std::back_inserter(text), "\\u{:04x}", u);
            } else {
                text += c;
            }
        }
        text += '"';
    }
    // Integers are written in full. A reader that holds numbers as doubles loses exactness above
    // 2^53: 9007199254740993 would read back as 9007199254740992.
    void number(std::uint64_t value) { fmt::format_to(std::back_inserter(text), "{}", value); }
    // JSON has no NaN or infinity, so both floating-point overloads write null for them instead of
    // a bare word that a parser would reject.
    void number(float value) {
        if (std::isfinite(value)) fmt::format_to(std::back_inserter(text), "{:.9g}", value);
        else null();
    }
    void number(double value) {
        if (std::isfinite(value)) fmt::format_to(std::back_inserter(text), "{:.17g}", value);
        else null();
    }
    // Hex digits need no escaping, so the quotes are written here and string() is bypassed.
    void hex(std::span<const std::uint8_t> bytes) {
        text += '"';
        append_hex(bytes, text);
        text += '"';
    }
    void null() { text += "null"; }
    // The branch on the type is taken at compile time, because number() has no overload for a
    // string and the other branch would not compile for one.
    template <typename T>
    void optional(const std::optional<T>& value) {
        if (!value) null();
        else if constexpr (std::is_same_v<T, std::string>) string(*value);
        else number(*value);
    }

    // Opens a key inside an object; first tells whether it is the first one.
    void key(std::string_view name, bool& first, std::string_view indent) {
        // The comma belongs to the key that follows it, so no key needs to know whether it is the
        // last. The caller owns the flag, one for each open object.
        text += first ? "" : ",";
        text += indent;
        first = false;
        string(name);
        text += ": ";
    }
};

// One flat object on one line, fields written by the callback through key().
template <typename Fields>
void object(JsonWriter& w, Fields fields) {
    bool first = true;
    w.text += '{';
    // The indent is chosen before key() clears the flag, so the first field follows the brace
    // directly and later ones get a space after the comma: {"name": "x", "offset": 5}.
    fields([&](std::string_view name) { w.key(name, first, first ? "" : " "); });
    w.text += '}';
}

// A list with one element per line.
template <typename T, typename Element>
void list(JsonWriter& w, std::span<const T> items, Element element) {
    if (items.empty()) {
        w.text += "[]";
        return;
    }
    w.text += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The fixed indents of four and two spaces fit a list that is the value of a top-level
        // key. A list nested deeper would still be valid JSON but would look misplaced.
        w.text += i == 0 ? "\n    " : ",\n    ";
        element(items[i]);
    }
    w.text += "\n  ]";
}

// Writes an array of counts on one line, such as [3, 0, 7]. The cast picks the integer overload of
// number() whatever the element type is.
template <typename T, std::size_t N>
void counts(JsonWriter& w, const std::array<T, N>& values) {
    w.text += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) w.text += ", ";
        w.number(static_cast<std::uint64_t>(values[i]));
    }
    w.text += ']';
}

// The unmeasured form of a region: the same first four keys, in the same order, as genome_json
// writes before its entropy and shares.
void region_span(JsonWriter& w, const RegionSpan& span) {
    object(w, [&](auto key) {
        key("name");
        w.string(span.name);
        key("offset");
        w.number(span.offset);
        key("size");
        w.number(span.size);
        key("kind");
        w.string(region_kind_name(span.kind));
    });
}

// Shared by both documents, so a library looks the same in a genome and in a format description.
void library(JsonWriter& w, const Library& lib) {
    object(w, [&](auto key) {
        key("name");
        w.string(lib.name);
        key("functions");
        w.number(std::uint64_t{lib.functions});
    });
}

// The top level: one key per line.
template <typename Fields>
std::string top_level(Fields fields) {
    JsonWriter w;
    bool first = true;
    w.text += '{';
    // The flag outlives the single calls, so commas stay right across everything the callback
    // writes, including keys added by a second callback that receives the same key function.
    fields(w, [&](std::string_view name) { w.key(name, first, "\n  "); });
    w.text += "\n}\n";
    return w.text;
}

}  // namespace

// These texts are part of the JSON output, so renaming one changes what readers of it see. The
// switch has no default, which lets a compiler warn about a new kind; the return after it covers
// values outside the enum.
std::string_view region_kind_name(RegionKind kind) {
    switch (kind) {
        case RegionKind::Header: return "Header";
        case RegionKind::Code: return "Code";
        case RegionKind::ReadOnlyData: return "ReadOnlyData";
        case RegionKind::Data: return "Data";
        case RegionKind::Resources: return "Resources";
        case RegionKind::Relocations: return "Relocations";
        case RegionKind::Debug: return "Debug";
        case RegionKind::Overlay: return "Overlay";
        case RegionKind::Signature: return "Signature";
        case RegionKind::Compressed: return "Compressed";
        case RegionKind::Text: return "Text";
        case RegionKind::Padding: return "Padding";
        case RegionKind::Other: return "Other";
    }
    return "Other";
}

// Writes the whole genome. The order of the calls is the order of the keys in the output.
std::string genome_json(const Genome& g) {
    return top_level([&](JsonWriter& w, auto key) {
        key("source_name");
        w.string(g.source_name);
        key("description");
        w.string(g.description);
        key("architecture");
        w.string(g.architecture);
        key("kind");
        w.string(file_kind_name(g.kind));
        key("length");
        w.number(g.length);
        key("sha256");
        w.hex(g.sha256);
        key("head_bytes");
        w.hex(g.head_bytes);
        key("entry_bytes");
        w.hex(g.entry_bytes);
        key("window_size");
        w.number(g.window_size);
        key("entry_offset");
        w.optional(g.entry_offset);
        key("import_table_offset");
        w.optional(g.import_table_offset);
        key("product");
        w.optional(g.product);
        key("company");
        w.optional(g.company);
        key("version");
        w.optional(g.version);
        key("export_count");
        // A 32-bit count converts equally well to the integer and to both floating-point
        // overloads, so the call would be ambiguous without naming the type. Braces also refuse a
        // narrowing conversion.
        w.number(std::uint64_t{g.export_count});
        key("string_count");
        w.number(g.string_count);
        key("identity_seed");
        w.number(g.identity_seed);
        key("digest_seed");
        w.number(g.digest_seed);
        key("features");
        // The nested object has its own key function and flag. Calling the outer key in here would
        // put a top-level line break and comma inside the braces.
        object(w, [&](auto feature) {
            feature("entropy");
            w.number(g.entropy);
            feature("entropy_spread");
            w.number(g.entropy_spread);
            feature("code_share");
            w.number(g.code_share);
            feature("printable_share");
            w.number(g.printable_share);
            feature("zero_share");
            w.number(g.zero_share);
            feature("high_share");
            w.number(g.high_share);
            feature("repeat_share");
            w.number(g.repeat_share);
            feature("region_richness");
            w.number(g.region_richness);
            feature("size_scale");
            w.number(g.size_scale);
            feature("import_richness");
            w.number(g.import_richness);
            feature("string_density");
            w.number(g.string_density);
        });
        key("regions");
        // list() deduces its element type from a span, not from a vector. As g is const, this
        // gives the span of const elements it expects.
        list(w, std::span(g.regions), [&](const Region& r) {
            object(w, [&](auto field) {
                field("name");
                w.string(r.name);
                field("offset");
                w.number(r.offset);
                field("size");
                w.number(r.size);
                field("kind");
                w.string(region_kind_name(r.kind));
                field("entropy");
                w.number(r.entropy);
                field("zero_share");
                w.number(r.zero_share);
                field("printable_share");
                w.number(r.printable_share);
                field("high_share");
                w.number(r.high_share);
            });
        });
        key("libraries");
        list(w, std::span(g.libraries), [&](const Library& l) { library(w, l); });
        key("strings");
        list(w, std::span(g.strings), [&](const FoundString& s) {
            object(w, [&](auto field) {
                field("text");
                w.string(s.text);
                field("offset");
                w.number(s.offset);
            });
        });
        key("repeats");
        list(w, std::span(g.repeats), [&](const RepeatRun& r) {
            object(w, [&](auto field) {
                field("source");
                w.number(r.source);
                field("offset");
                w.number(r.offset);
                field("length");
                w.number(std::uint64_t{r.length});
            });
        });
        key("windows");
        list(w, std::span(g.windows), [&](const WindowStat& s) {
            object(w, [&](auto field) {
                field("entropy");
                w.number(s.entropy);
                field("zero_share");
                w.number(s.zero_share);
                field("printable_share");
                w.number(s.printable_share);
                field("high_share");
                w.number(s.high_share);
                field("mean_byte");
                w.number(s.mean_byte);
                field("direction");
                w.number(s.direction);
                field("coherence");
                w.number(s.coherence);
                field("region");
                w.number(std::uint64_t{s.region});
            });
        });
        key("histogram");
        counts(w, g.histogram);
        key("chunk_histograms");
        // Each chunk becomes one line of the outer list, holding its counts as an inner array.
        list(w, std::span(g.chunk_histograms), [&](const ChunkHistogram& c) { counts(w, c); });
    });
}

namespace {

// The body common to both forms of the format description. The extra callback runs last, while the
// object is still open, and gets the same key function, so its keys continue the comma sequence.
template <typename More>
std::string format_info_object(const FormatInfo& info, More more) {
    return top_level([&](JsonWriter& w, auto key) {
        key("entry_offset");
        w.optional(info.entry_offset);
        key("import_table_offset");
        w.optional(info.import_table_offset);
        key("description");
        w.string(info.description);
        key("architecture");
        w.string(info.architecture);
        key("regions");
        list(w, std::span(info.regions), [&](const RegionSpan& s) { region_span(w, s); });
        key("libraries");
        list(w, std::span(info.libraries), [&](const Library& l) { library(w, l); });
        key("product");
        w.optional(info.product);
        key("company");
        w.optional(info.company);
        key("version");
        w.optional(info.version);
        key("export_count");
        w.number(std::uint64_t{info.export_count});
        key("kind");
        w.string(file_kind_name(info.kind));
        more(w, key);
    });
}

}  // namespace

std::string format_info_json(const FormatInfo& info) {
    // With nothing added, the object ends after "kind".
    return format_info_object(info, [](JsonWriter&, auto) {});
}

std::string format_info_json(const FormatInfo& info, std::span<const Refusal> refusals) {
    return format_info_object(info, [&](JsonWriter& w, auto key) {
        // The key is written even when there are no refusals; its value is then [].
        key("refusals");
        list(w, refusals, [&](const Refusal& r) {
            object(w, [&](auto field) {
                field("reader");
                w.string(r.reader);
                field("offset");
                w.number(r.offset);
                field("what");
                w.string(r.what);
            });
        });
    });
}

// Built by hand because it is a single line. The text still goes through string(), so a message
// quoting a path with backslashes stays valid JSON.
std::string error_json(std::string_view text) {
    JsonWriter w;
    w.text += "{\"error\": ";
    w.string(text);
    w.text += "}\n";
    return w.text;
}

}  // namespace quorbel::analysis
