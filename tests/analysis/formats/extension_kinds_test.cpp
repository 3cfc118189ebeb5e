#include <gtest/gtest.h>

#include "analysis/formats/extension_kinds.h"

namespace quorbel::analysis {
namespace {

TEST(ExtensionKinds, KindFromLowerCasedExtensionOfLastComponent) {
    struct Case {
        std::string_view name;
        RegionKind kind;
    };
    const Case cases[] = {
        {"lib/App.DLL", RegionKind::Code},
        {"classes.dex", RegionKind::Code},
        {"a/b/Main.class", RegionKind::Code},
        {"App.pdb", RegionKind::Debug},
        {"x.dSYM", RegionKind::Debug},
        {"res/icon.PNG", RegionKind::Resources},
        {"fonts\\face.woff2", RegionKind::Resources},
        {"META-INF/MANIFEST.MF", RegionKind::Text},
        {"pkg.nuspec", RegionKind::Text},
        {"Info.plist", RegionKind::Text},
        {"app.properties", RegionKind::Text},
        {"META-INF/CERT.RSA", RegionKind::Signature},
        {"sig.p7x", RegionKind::Signature},
        {"archive.tar.gz", RegionKind::Data},
        {"Makefile", RegionKind::Data},
        {".profile", RegionKind::Data},
        {"", RegionKind::Data},
        // The extension must match whole: "dl" and "dlls" are not "dll".
        {"x.dl", RegionKind::Data},
        {"x.dlls", RegionKind::Data},
        // A folder named like a file does not lend its extension.
        {"app.exe/readme", RegionKind::Data},
    };
    for (const Case& c : cases) EXPECT_EQ(region_kind_for_extension(c.name), c.kind) << c.name;
}

}  // namespace
}  // namespace quorbel::analysis
