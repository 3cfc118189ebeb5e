// The side panel, the central view and the frame update driven as a user
// would, through the real widgets of a window-less GUI: clicks, the
// debounce, frame requests, toasts, drops, dialogs, export and copy.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "art/auto_style.h"
#include "main/app.h"
#include "main/central_view.h"
#include "main/fake_gui.h"
#include "main/headless_ui.h"
#include "main/test_engine.h"
#include "main/theme.h"
#include "main/widgets.h"
#include "support/temp_dir.h"

namespace quorbel::main {
namespace {

using namespace std::chrono_literals;
using testing::CONTROLS;
using testing::FakeGui;
using testing::HeadlessUi;
using testing::TempDir;
using testing::TestEngine;
namespace fs = std::filesystem;

struct PanelsFixture : ::testing::Test {
    HeadlessUi ui;
    std::shared_ptr<FakeGui> fake = std::make_shared<FakeGui>();
    platform::GuiHandle gui = fake;
    std::shared_ptr<TestEngine> painter = TestEngine::make();
    TempDir dir;
    App app = App::create(gui, std::nullopt, painter->engine());

    // The panels' windows exist from their first frame on.
    void SetUp() override { frame(); }

    void frame() {
        ui.frame([&] { app.update(gui); });
    }

    // Activates the control reached through labels inside the side panel;
    // it is pressed in the frame this runs.
    void click(const std::vector<std::string>& labels, std::string_view window = CONTROLS) {
        const ImGuiID id = HeadlessUi::id_in(window, labels);
        ASSERT_NE(id, 0u);
        HeadlessUi::activate(id);
        frame();
    }

    // Frames until done() holds (at most 60 s of them: the sanitizer build
    // on a loaded machine is slow).
    template <class Done>
    bool frames_until(Done done) {
        const auto give_up = Clock::now() + 60s;
        while (Clock::now() < give_up) {
            frame();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    void open_and_show() {
        app.open_source(gui, dir.write("tool.sh", "#!/bin/sh\necho hello from a tiny tool\n"));
        ASSERT_TRUE(frames_until([&] { return app.preview_texture && !app.painting && !app.dirty; }));
    }

    std::size_t busy_requests() {
        std::lock_guard lock(fake->mutex);
        return static_cast<std::size_t>(std::count(fake->timed_requests.begin(), fake->timed_requests.end(), 60ms));
    }
    void forget_requests() {
        std::lock_guard lock(fake->mutex);
        fake->timed_requests.clear();
    }
};

TEST_F(PanelsFixture, AChipSetsItsValueAndTheSelectedChipChangesNothing) {
    open_and_show();
    const Clock::time_point before = app.settings_changed_at;
    click({"style", "Auto"});
    EXPECT_FALSE(app.dirty);
    EXPECT_EQ(app.settings_changed_at, before);

    click({"style", "Flux"});
    EXPECT_EQ(app.settings.style, art::Style::Flux);
    EXPECT_TRUE(app.dirty);
    const Clock::time_point changed = app.settings_changed_at;
    EXPECT_GT(changed, before);
    click({"style", "Flux"});
    EXPECT_EQ(app.settings_changed_at, changed);

    click({"aspect", "Landscape 16:9"});
    EXPECT_EQ(app.settings.aspect, art::Aspect::Landscape);
    click({"Gallery mat with caption"});
    EXPECT_FALSE(app.settings.frame);
}

TEST_F(PanelsFixture, TheStepperSaturatesAndAStepThatChangesNothingSchedulesNothing) {
    click({"  \u2212  "});
    EXPECT_EQ(app.settings.variation, 0u);
    EXPECT_FALSE(app.dirty);
    click({"  +  "});
    EXPECT_EQ(app.settings.variation, 1u);
    EXPECT_TRUE(app.dirty);
    app.settings.variation = 4294967295u;
    app.dirty = false;
    click({"  +  "});
    EXPECT_EQ(app.settings.variation, 4294967295u);
    EXPECT_FALSE(app.dirty);
}

TEST_F(PanelsFixture, TheExportSizeAloneSchedulesNoRepaint) {
    click({"##export_size"});  // opens the list
    ImGuiWindow* list = HeadlessUi::window("##Combo_");
    ASSERT_NE(list, nullptr);
    click({"2048 px"}, list->Name);
    EXPECT_EQ(app.export_size, 2048u);
    EXPECT_FALSE(app.dirty);
    click({"##export_size"});
    click({"6144 px (print)"}, HeadlessUi::window("##Combo_")->Name);
    EXPECT_EQ(app.export_size, 6144u);
    EXPECT_FALSE(app.dirty);
}

TEST_F(PanelsFixture, APaletteFromTheListRecolours) {
    click({"##palette"});
    click({"Ember"}, HeadlessUi::window("##Combo_")->Name);
    EXPECT_EQ(app.settings.palette, art::PaletteChoice::Ember);
    EXPECT_TRUE(app.dirty);
}

TEST_F(PanelsFixture, ARepaintStartsOnlyAfterTheDebounce) {
    open_and_show();
    painter->hold();
    // A change 50 ms ago has not waited long enough. The frame must run
    // within the 40 ms left, which a loaded machine does not promise: a late
    // frame says nothing, and the change is made again.
    const char* styles[] = {"Orbit", "Flux"};
    bool timely = false;
    for (int attempt = 0; attempt < 50 && !timely; ++attempt) {
        click({"style", styles[attempt % 2]});
        const Clock::time_point start = Clock::now();
        app.settings_changed_at = start - 50ms;
        frame();
        timely = Clock::now() - start < 40ms;
        if (!timely) {
            // Back to rest before the next try: the late change painted.
            painter->release();
            ASSERT_TRUE(frames_until([&] { return !app.painting && !app.dirty; }));
            painter->hold();
        }
    }
    ASSERT_TRUE(timely) << "no frame ran within 40 ms";
    EXPECT_FALSE(app.painting);
    EXPECT_TRUE(app.dirty);
    app.settings_changed_at = Clock::now() - 91ms;
    frame();
    EXPECT_TRUE(app.painting);
    EXPECT_FALSE(app.dirty);
    painter->release();
    EXPECT_TRUE(frames_until([&] { return !app.painting; }));
}

TEST_F(PanelsFixture, TheBadgeShowsFromAChangeUntilItsRepaintHasArrived) {
    // The badge's capsule is the only fill of the card colour in the
    // preview view.
    const auto badge = [] { return HeadlessUi::drew_colour("central", Theme::card); };
    open_and_show();
    EXPECT_FALSE(badge());
    painter->hold();
    click({"style", "Strata"});
    EXPECT_TRUE(badge()) << "waiting out the debounce";
    ASSERT_TRUE(frames_until([&] { return app.painting.has_value(); }));
    EXPECT_TRUE(badge()) << "painting";
    painter->release();
    ASSERT_TRUE(frames_until([&] { return !app.painting && !app.dirty; }));
    frame();
    EXPECT_FALSE(badge());
}

TEST_F(PanelsFixture, ASettingsChangeWithoutAGenomeDoesNotKeepFramesComing) {
    click({"style", "Mosaic"});
    EXPECT_TRUE(app.dirty);
    forget_requests();
    frame();
    EXPECT_EQ(busy_requests(), 0u);

    // Once a genome is there, a waiting change asks for frames until it is
    // painted.
    open_and_show();
    click({"style", "Strata"});
    forget_requests();
    frame();
    EXPECT_EQ(busy_requests(), 1u);
}

TEST_F(PanelsFixture, AToastIsDrawnUntilNineSecondsAndThenRemoved) {
    // Shown 200 ms short of its end: the frame must run within those 200 ms,
    // which a loaded machine does not promise; a late frame is run again.
    bool timely = false;
    for (int attempt = 0; attempt < 50 && !timely; ++attempt) {
        const Clock::time_point start = Clock::now();
        app.toast = Toast{"Saved art.png", dir.path() / "art.png", start - 9s + 200ms, false};
        forget_requests();
        frame();
        timely = Clock::now() - start < 200ms;
    }
    ASSERT_TRUE(timely) << "no frame ran within 200 ms";
    ASSERT_TRUE(app.toast);
    {
        std::lock_guard lock(fake->mutex);
        EXPECT_EQ(std::count(fake->timed_requests.begin(), fake->timed_requests.end(), 250ms), 1);
    }
    // The frame that removes the toast still draws it, so it asks for one
    // more frame, which draws the view without it; then the window is idle.
    app.toast->shown_at = Clock::now() - 9s - 1ms;
    const int frames_before = fake->frames.load();
    frame();
    EXPECT_FALSE(app.toast);
    EXPECT_EQ(fake->frames.load(), frames_before + 1);
    forget_requests();
    frame();
    EXPECT_EQ(fake->frames.load(), frames_before + 1);
    std::lock_guard lock(fake->mutex);
    EXPECT_TRUE(fake->timed_requests.empty());
}

TEST_F(PanelsFixture, TheToastShowsOverTheErrorViewToo) {
    app.error = "the file is empty";
    app.toast = Toast{"Saved art.png", dir.path() / "art.png", Clock::now(), false};
    frame();
    // Its button is there to be pressed: the card was drawn.
    click({"Show in folder"}, "central");
    EXPECT_EQ(fake->revealed, std::vector<fs::path>{dir.path() / "art.png"});
}

// A toast wider than the panel is shortened in the middle: the card stays
// inside the panel's margins, the button on the card, and the text keeps
// "Saved " and the end of the name; a name that fits is shown whole.
TEST_F(PanelsFixture, AToastOfALongNameFitsThePanelAndKeepsItsEnds) {
    std::string long_name = "Begin";
    while (long_name.size() < 196) long_name += "-middle" + std::to_string(long_name.size());
    long_name = long_name.substr(0, 196) + ".png";
    ASSERT_EQ(long_name.size(), 200u);
    const ScreenRect panels[] = {{ImVec2(352, 0), ImVec2(1360, 880)}, {ImVec2(352, 0), ImVec2(1000, 660)}};
    for (const ScreenRect& panel : panels) {
        for (const std::string& name : {long_name, std::string("twelve-c.png")}) {
            const std::string text = "Saved " + name;
            const std::string shown = toast_text(panel, text, true);
            const float width = text_size(TextStyle{14.0f}, shown).x;
            const ToastLayout layout = toast_layout(panel, width, true);
            SCOPED_TRACE(shown);
            EXPECT_GE(layout.card.min.x, panel.min.x + 40.0f);
            EXPECT_LE(layout.card.max.x, panel.max.x - 40.0f);
            EXPECT_GE(layout.button.min.x, layout.text_at.x + width);
            EXPECT_LE(layout.button.max.x, layout.card.max.x);
            if (name.size() == 12) {
                EXPECT_EQ(shown, text);
                continue;
            }
            const std::size_t cut = shown.find("\u2026");
            ASSERT_NE(cut, std::string::npos);
            EXPECT_TRUE(shown.starts_with("Saved Begin"));
            EXPECT_TRUE(text.starts_with(shown.substr(0, cut)));
            const std::string end = shown.substr(cut + std::string_view("\u2026").size());
            EXPECT_TRUE(end.ends_with(".png") && end.size() > 8 && text.ends_with(end)) << end;
        }
    }

    // In the window the button is there to be pressed.
    app.toast = Toast{"Saved " + long_name, dir.path() / long_name, Clock::now(), false};
    frame();
    click({"Show in folder"}, "central");
    EXPECT_EQ(fake->revealed, std::vector<fs::path>{dir.path() / long_name});
}

// The colours a window's painter used in the last frame.
std::set<ImU32> colours_of(const ImGuiWindow* window) {
    std::set<ImU32> colours;
    if (window == nullptr) return colours;
    for (const ImDrawVert& v : window->DrawList->VtxBuffer) colours.insert(v.col);
    return colours;
}

// An open list shows the entry of the current value selected: the
// selection's colour behind it and an accent outline; no other entry has
// either.
TEST_F(PanelsFixture, TheOpenListsShowTheCurrentEntrySelected) {
    for (const std::string& combo : {std::string("##palette"), std::string("##export_size")}) {
        SCOPED_TRACE(combo);
        click({combo});
        frame();
        const ImGuiWindow* list = HeadlessUi::window("##Combo");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->Active);
        const std::set<ImU32> colours = colours_of(list);
        EXPECT_TRUE(colours.contains(Theme::selection));
        EXPECT_TRUE(colours.contains(Theme::accent));
        // Closing it again.
        click({combo});
    }
}

// Buttons, check boxes and combo boxes are outlined by their state:
// Theme.border at rest, Theme.accent at 70 % under the pointer, Theme.accent
// while pressed.
TEST(Outlines, FollowTheWidgetsState) {
    HeadlessUi ui;
    ImGuiIO& io = ImGui::GetIO();
    const ImU32 hovered = at_alpha(Theme::accent, 179);
    const auto draw = [&](ImVec2 mouse, bool down) {
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        ui.frame([] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(400, 300));
            ImGui::Begin("outlines", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::SetCursorScreenPos(ImVec2(50, 50));
            outlined([] { return ImGui::Button("button", ImVec2(100, 30)); });
            ImGui::SetCursorScreenPos(ImVec2(50, 120));
            bool value = false;
            outlined_checkbox("check", &value);
            ImGui::SetCursorScreenPos(ImVec2(50, 190));
            ImGui::SetNextItemWidth(120);
            if (begin_outlined_combo("##combo", "entry")) ImGui::EndCombo();
            ImGui::End();
        });
        return colours_of(HeadlessUi::window("outlines"));
    };
    struct Case {
        const char* what;
        ImVec2 mouse;
        bool down;
        ImU32 outline;
    };
    const Case cases[] = {
        {"button hovered", ImVec2(100, 65), false, hovered},
        {"button pressed", ImVec2(100, 65), true, Theme::accent},
        {"check box hovered", ImVec2(60, 130), false, hovered},
        {"check box pressed", ImVec2(60, 130), true, Theme::accent},
        {"combo hovered", ImVec2(100, 200), false, hovered},
        {"combo pressed", ImVec2(100, 200), true, Theme::accent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        draw(ImVec2(390, 290), false);
        const std::set<ImU32> resting = draw(ImVec2(390, 290), false);
        EXPECT_TRUE(resting.contains(Theme::border));
        EXPECT_FALSE(resting.contains(hovered) || resting.contains(Theme::accent));
        draw(c.mouse, false);
        const std::set<ImU32> now = draw(c.mouse, c.down);
        EXPECT_TRUE(now.contains(c.outline));
        // The other two widgets stay at rest.
        EXPECT_TRUE(now.contains(Theme::border));
    }
}

TEST_F(PanelsFixture, TheFirstDroppedPathOpensAndTheOverlayShowsWhileFilesHover) {
    fake->hovering = true;
    frame();
    const int lists_hovering = ImGui::GetDrawData()->CmdListsCount;
    fake->hovering = false;
    frame();
    EXPECT_EQ(ImGui::GetDrawData()->CmdListsCount, lists_hovering - 1);  // the foreground layer is gone

    fake->dropped = {{"https://example.invalid/x", std::nullopt},
                     {"file:///a", dir.write("a.bin", "first")},
                     {"file:///b", dir.write("b.bin", "second")}};
    frame();
    fake->dropped.clear();
    EXPECT_EQ(app.source, dir.path() / "a.bin");
    EXPECT_TRUE(app.analysing);
}

TEST_F(PanelsFixture, TheChooseButtonsOpenWhatTheDialogsPick) {
    const fs::path tool = dir.write("apps/tool.bin", "tool bytes");
    fake->open_answers = {tool};
    click({"Choose file\u2026"});
    ASSERT_EQ(fake->open_dialogs.size(), 1u);
    EXPECT_EQ(fake->open_dialogs[0].start_folder, std::nullopt);
    EXPECT_EQ(app.source, tool);

    // Dismissed: the analysis goes on untouched (neither cancelled nor
    // replaced; it may have finished meanwhile, its result taken by the
    // frame); the next dialog starts in the source's folder.
    ASSERT_TRUE(app.analysing);
    const std::uint64_t analysing = app.analysing->id;
    const CancelFlag cancel = app.analysing->cancel;
    click({"Choose file\u2026"});
    ASSERT_EQ(fake->open_dialogs.size(), 2u);
    EXPECT_EQ(fake->open_dialogs[1].start_folder, dir.path() / "apps");
    EXPECT_EQ(app.source, tool);
    EXPECT_FALSE(cancel->load());
    if (app.analysing) {
        EXPECT_EQ(app.analysing->id, analysing);
    }

    fake->folder_answers = {dir.path() / "apps"};
    click({"Choose folder\u2026"});
    EXPECT_EQ(fake->folder_titles, std::vector<std::string>{"Choose an application folder"});
    EXPECT_EQ(app.source, dir.path() / "apps");

    // The drop zone opens the file dialog too.
    click({"drop-zone"});
    EXPECT_EQ(fake->open_dialogs.size(), 3u);
}

TEST_F(PanelsFixture, ExportProposesTheNameAndAsksAgainBeforeReplacingAnAppendedName) {
    open_and_show();
    app.settings.variation = 12;
    const std::string style(art::style_identifier(art::resolve_style(*app.genome, art::Style::Auto)));
    dir.write("out/art.png", "an earlier export");
    fake->save_answers = {dir.path() / "out/art", dir.path() / "out/fresh"};
    painter->hold();
    click({"Export PNG\u2026"});

    ASSERT_EQ(fake->save_dialogs.size(), 2u);
    const platform::SaveFileDialog& first = fake->save_dialogs[0];
    EXPECT_EQ(first.title, "Export artwork");
    EXPECT_EQ(first.filter.name, "PNG image");
    EXPECT_EQ(first.filter.extensions, std::vector<std::string>{"png"});
    EXPECT_EQ(first.proposed_name, "tool-quorbel-" + style + "-12.png");
    EXPECT_EQ(first.start_folder, dir.path());
    EXPECT_EQ(fake->save_dialogs[1].proposed_name, "art.png");
    EXPECT_EQ(fake->save_dialogs[1].start_folder, dir.path() / "out");

    // The export runs: the button is disabled in the same frame.
    ASSERT_TRUE(app.exporting);
    click({"Export PNG\u2026"});
    EXPECT_EQ(fake->save_dialogs.size(), 2u);
    painter->release();
    ASSERT_TRUE(frames_until([&] { return !app.exporting; }));
    ASSERT_TRUE(app.toast);
    EXPECT_EQ(app.toast->text, "Saved fresh.png");
    EXPECT_TRUE(fs::exists(dir.path() / "out/fresh.png"));
    std::ifstream earlier(dir.path() / "out/art.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "an earlier export");
}

TEST_F(PanelsFixture, ADismissedSaveDialogChangesNothing) {
    open_and_show();
    click({"Export PNG\u2026"});
    EXPECT_EQ(fake->save_dialogs.size(), 1u);
    EXPECT_FALSE(app.exporting);
    EXPECT_FALSE(app.toast);
}

TEST_F(PanelsFixture, TheCancelRowStopsTheExport) {
    open_and_show();
    fake->save_answers = {dir.path() / "cancelled.png"};
    painter->hold();
    click({"Export PNG\u2026"});
    ASSERT_TRUE(app.exporting);
    click({"cancel"});
    ASSERT_TRUE(frames_until([&] { return !app.exporting; }));
    EXPECT_EQ(app.toast->text, "Export failed: export cancelled");
    EXPECT_TRUE(app.toast->is_error);
}

TEST_F(PanelsFixture, CopyPutsThePreviewOnTheClipboardOrSaysItCouldNot) {
    click({"Copy preview"});  // disabled without a preview
    EXPECT_TRUE(fake->clipboard_sizes.empty());
    open_and_show();
    click({"Copy preview"});
    ASSERT_EQ(fake->clipboard_sizes.size(), 1u);
    EXPECT_EQ(fake->clipboard_sizes[0], std::make_pair(app.preview_image->width, app.preview_image->height));
    EXPECT_EQ(app.toast->text, "Preview copied to clipboard");
    EXPECT_FALSE(app.toast->is_error);

    fake->clipboard_accepts = false;
    click({"Copy preview"});
    EXPECT_TRUE(app.toast->is_error);
}

}  // namespace
}  // namespace quorbel::main
