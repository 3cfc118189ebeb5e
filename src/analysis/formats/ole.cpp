// OLE compound files are named by their extension alone; their sectors are
// left to segmentation, which shows their structure well enough.
#include "analysis/formats/readers.h"

namespace quorbel::analysis {

FormatInfo describe_ole(Bytes /*bytes*/, std::string_view ext) {
    std::string_view description = "OLE compound file";
    if (ext == "msi") description = "Windows Installer package";
    if (ext == "msp") description = "Windows Installer patch";
    return new_format_info(FileKind::Ole, description);
}

}  // namespace quorbel::analysis
