#pragma once
// What kind of package a ZIP archive is, judged from its entry names (and the
// source's extension): the first rule that applies names it.
#include <span>
#include <string>
#include <string_view>

namespace quorbel::analysis {

// True when some name equals the given one, ASCII letters compared without
// case and every other byte exactly.
bool has_entry_named(std::span<const std::string> names, std::string_view name);

// The description of a ZIP archive with these entry names; ext is the
// lower-cased extension of the source name, starts_with_mz whether the input
// begins with an executable stub.
std::string_view package_description(std::span<const std::string> names, std::string_view ext, bool starts_with_mz);

}  // namespace quorbel::analysis
