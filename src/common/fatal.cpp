/*
 * Prints the message by length, as a string_view may lack a terminator, then aborts.
 */
#include "common/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace quorbel {

void fatal(std::string_view what) {
    std::fprintf(stderr, "fatal: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace quorbel
