#pragma once
// The end of the process for a state no input can cause: a broken library,
// exhausted memory, or a caller breaking an invariant of the rasteriser.
// Such a state is not an error to report to the user, and going on would
// paint or write something wrong.
#include <string_view>

namespace quorbel {

// Prints "fatal: what" on standard error and aborts.
[[noreturn]] void fatal(std::string_view what);

}  // namespace quorbel
