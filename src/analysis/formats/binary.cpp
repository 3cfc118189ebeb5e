// The last resort of recognition: segmentation alone shows the structure.
#include "analysis/formats/readers.h"

namespace quorbel::analysis {

FormatInfo describe_binary() { return new_format_info(FileKind::Unknown, "binary file"); }

}  // namespace quorbel::analysis
