#pragma once
// The export's long side: a label and a combo of the four sizes.
#include <cstdint>
#include <string>

namespace quorbel::main {

// The sizes offered, in the order of the list.
constexpr std::uint64_t EXPORT_SIZES[] = {2048, 3072, 4096, 6144};

// "{} px", and for the list entry of 6144 "{} px (print)".
std::string export_size_text(std::uint64_t size, bool in_list);

void export_size_picker(std::uint64_t& export_size);
// Call between the combo's begin and end.
void export_size_menu(std::uint64_t& export_size);

}  // namespace quorbel::main
