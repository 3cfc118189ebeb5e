/*
 * Turns what is known of an input into a text, and that text into a seed. Without a product,
 * lower-casing, dropping non-letters from the stem and sorting the libraries remove differences in
 * case, version digits and import order, so builds that differ only in these share a seed.
 * digest_seed stands apart and depends on the digest alone.
 */
#include "analysis/identity.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/byte_reader.h"
#include "common/hash.h"
#include "common/unicode.h"
#include "common/utf8.h"

namespace quorbel::analysis {

std::string keep_letters(std::string_view text) {
    std::string letters;
    for (const char32_t c : decode_code_points(text))
        if (is_alphabetic(c)) append_utf8(letters, c);
    return letters;
}

std::vector<std::string> lowercase_library_names(std::span<const Library> libraries) {
    std::vector<std::string> names;
    names.reserve(libraries.size());
    for (const Library& library : libraries) names.push_back(to_lower(library.name));
    return names;
}

std::string identity_text(const std::optional<std::string>& product, const std::optional<std::string>& company,
                          std::string_view source_name, FileKind kind, std::span<const Library> libraries) {
    // A product that is present, even an empty one, settles the text; file name, kind and
    // libraries are then ignored.
    if (product) return fmt::format("product:{}|{}", to_lower(*product), to_lower(company.value_or("")));
    const std::string stem_letters = keep_letters(to_lower(file_stem(source_name).value_or("")));
    std::vector<std::string> names = lowercase_library_names(libraries);
    // std::string orders by unsigned bytes, a prefix first.
    std::sort(names.begin(), names.end());
    // unique drops only adjacent duplicates, hence the sort. "Tool-2.1.exe" of kind Pe importing
    // KERNEL32.dll twice gives "stem:tool|Pe|kernel32.dll".
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return fmt::format("stem:{}|{}|{}", stem_letters, file_kind_name(kind), fmt::join(names, ","));
}

std::uint64_t identity_seed(std::string_view text) { return splitmix64(fnv1a64(text)); }

std::uint64_t digest_seed(std::span<const std::uint8_t, 32> sha256) {
    // The fixed extent of 32 guarantees the eight bytes, so the result is dereferenced untested.
    return *read_u64le(Bytes(sha256.data(), sha256.size()), 0);
}

}  // namespace quorbel::analysis
