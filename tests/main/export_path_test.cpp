// The save dialog's side of an export: ".png" is added to a bare name, and
// when the completed name exists the dialog asks again, proposing it.
#include <gtest/gtest.h>

#include "main/export_path.h"
#include "main/fake_gui.h"
#include "support/temp_dir.h"

namespace quorbel::main {
namespace {

using testing::FakeGui;
using testing::TempDir;

// The proposed name already ends in ".png", but the tests' queued answers replace it, so the
// result depends on the answer alone.
platform::SaveFileDialog export_dialog(const std::filesystem::path& folder) {
    return {"Export artwork", {"PNG image", {"png"}}, "tool-quorbel-strata.png", folder};
}

TEST(ExportPath, ABareNameGetsPngAndAnyOtherExtensionIsKept) {
    TempDir dir;
    FakeGui gui;
    // Each ask takes one answer from the front. None of the completed names exists in the fresh
    // folder, so three calls open exactly three dialogs; a leading dot does not count as an
    // extension.
    gui.save_answers = {dir.path() / "mine", dir.path() / "mine.jpeg", dir.path() / ".hidden"};
    EXPECT_EQ(ask_export_path(gui, export_dialog(dir.path())), dir.path() / "mine.png");
    EXPECT_EQ(ask_export_path(gui, export_dialog(dir.path())), dir.path() / "mine.jpeg");
    EXPECT_EQ(ask_export_path(gui, export_dialog(dir.path())), dir.path() / ".hidden.png");
    ASSERT_EQ(gui.save_dialogs.size(), 3u);
    EXPECT_EQ(gui.save_dialogs[0].title, "Export artwork");
    EXPECT_EQ(gui.save_dialogs[0].proposed_name, "tool-quorbel-strata.png");
}

TEST(ExportPath, WhenTheCompletedNameExistsTheDialogAsksAgainProposingIt) {
    TempDir dir;
    const auto existing = dir.write("sub/mine.png", "an earlier export");
    FakeGui gui;
    // "mine" becomes "mine.png", which exists, so a second dialog opens in the folder of the first
    // answer. The second answer needs no completion and is returned although the file exists.
    gui.save_answers = {dir.path() / "sub" / "mine", existing};
    EXPECT_EQ(ask_export_path(gui, export_dialog(dir.path())), existing);
    ASSERT_EQ(gui.save_dialogs.size(), 2u);
    EXPECT_EQ(gui.save_dialogs[1].proposed_name, "mine.png");
    EXPECT_EQ(gui.save_dialogs[1].start_folder, dir.path() / "sub");
}

TEST(ExportPath, DismissingTheDialogAtEitherAskEndsWithNothing) {
    TempDir dir;
    dir.write("mine.png", "an earlier export");
    FakeGui gui;
    EXPECT_EQ(ask_export_path(gui, export_dialog(dir.path())), std::nullopt);
    gui.save_answers = {dir.path() / "mine"};
    EXPECT_EQ(ask_export_path(gui, export_dialog(dir.path())), std::nullopt);
    // One dialog from the first call, with its queue empty, and two from the second: "mine"
    // completes to an existing file, and the repeated ask finds no answer left.
    EXPECT_EQ(gui.save_dialogs.size(), 3u);
}

TEST(ExportPath, WhatCountsAsNoExtension) {
    const std::pair<const char*, bool> cases[] = {
        {"/a/art", true},     {"/a/.art", true}, {"/a/art.", false}, {"/a/art.png", false},
        {"/a/b.c/art", true}, {"/a/..", true},   {"", true},         {"/a/x.tar.gz", false},
    };
    for (const auto& [path, bare] : cases) EXPECT_EQ(lacks_extension(path), bare) << path;
}

}  // namespace
}  // namespace quorbel::main
