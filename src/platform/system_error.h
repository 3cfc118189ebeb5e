#pragma once
// The operating system's own wording of a failure, for error texts that name
// their cause ("cannot open file: No such file or directory").
#include <string>

namespace quorbel::platform {

// The system's description of an errno value.
std::string system_error_text(int error_number);

}  // namespace quorbel::platform
