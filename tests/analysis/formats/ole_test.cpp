/*
 * Checks that describe_ole names a compound file by its extension: msi and msp give installer
 * texts, doc gets the general one, and eight signature bytes alone are enough, with no regions
 * reported.
 */
#include <gtest/gtest.h>

#include <vector>

#include "analysis/formats/readers.h"

namespace quorbel::analysis {
namespace {

TEST(CompoundFileReader, DescriptionByExtension) {
    const std::vector<std::uint8_t> bytes{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    EXPECT_EQ(describe_ole(bytes, "msi").description, "Windows Installer package");
    EXPECT_EQ(describe_ole(bytes, "msp").description, "Windows Installer patch");
    const FormatInfo doc = describe_ole(bytes, "doc");
    EXPECT_EQ(doc.description, "OLE compound file");
    EXPECT_EQ(doc.kind, FileKind::Ole);
    EXPECT_TRUE(doc.regions.empty());
}

}  // namespace
}  // namespace quorbel::analysis
