#include "platform/system_error.h"

#include <cstring>

namespace quorbel::platform {

std::string system_error_text(int error_number) {
    // The GNU strerror_r returns a pointer that may or may not be the buffer.
    char buffer[256];
    const char* text = strerror_r(error_number, buffer, sizeof buffer);
    return text ? std::string(text) : std::string("unknown error");
}

}  // namespace quorbel::platform
