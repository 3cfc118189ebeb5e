#pragma once
// The row under the export's progress bar: its stage and a "cancel" button.
#include <atomic>
#include <memory>
#include <string>

namespace quorbel::main {

void export_cancel_row(std::string label, const std::shared_ptr<std::atomic<bool>>& cancel);

}  // namespace quorbel::main
