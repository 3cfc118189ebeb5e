// The App's jobs and messages without a window: ids, slots, stale results,
// cancellation, the preview texture's life and the toasts of an export.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "main/app.h"
#include "main/fake_gui.h"
#include "main/test_engine.h"
#include "main/workers.h"
#include "support/temp_dir.h"

namespace quorbel::main {
namespace {

using testing::FakeGui;
using testing::TempDir;
using testing::TestEngine;

// Holds what an App needs from outside: a fake GUI, a test engine and a temporary folder. Both
// fake and gui refer to the same object, gui as the handle the App takes and fake as the type
// whose records the tests read. An App made in a test is destroyed before these members.
struct AppFixture : ::testing::Test {
    std::shared_ptr<FakeGui> fake = std::make_shared<FakeGui>();
    platform::GuiHandle gui = fake;
    std::shared_ptr<TestEngine> painter = TestEngine::make();
    TempDir dir;

    App make_app(std::optional<std::filesystem::path> start = std::nullopt) {
        return App::create(gui, std::move(start), painter->engine());
    }

    // Applies messages as frames do until done() holds (at most 60 s: the
    // sanitizer build on a loaded machine is slow).
    template <class Done>
    bool pump(App& app, Done done) {
        // Results of the job threads reach the App when drain_messages runs on this thread, so a
        // test has to pump before it looks for them. The condition is tested after each drain;
        // false means that the time ran out.
        const auto give_up = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < give_up) {
            app.drain_messages(gui);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Opens a small file and waits for its first preview.
    void open_and_show(App& app, const std::string& name = "tool.sh") {
        app.open_source(gui, dir.write(name, "#!/bin/sh\necho hello from a tiny tool\n"));
        // Both halves are needed: painting is also empty while the analysis still runs, before the
        // paint has begun. A failed ASSERT leaves this helper only, not the test that called it.
        ASSERT_TRUE(pump(app, [&] { return app.preview_texture.has_value() && !app.painting; }));
    }

    std::vector<std::string> texture_ops() const {
        std::vector<std::string> ops;
        for (const auto& op : fake->texture_store->ops) {
            // An operation recorded without a name leaves two spaces in a row, as in "replace
            // 1200x1500" below.
            ops.push_back(op.what + " " + op.name + " " + std::to_string(op.width) + "x" + std::to_string(op.height));
        }
        return ops;
    }
};

TEST_F(AppFixture, StartValuesAndTheStartPathsAnalysisTakesTheFirstId) {
    // The start path is analysed at once, so its job has taken id 1 before the test can ask for
    // one, and the next free id is 2.
    App app = make_app(dir.write("start.txt", "some text to read"));
    EXPECT_EQ(app.settings, art::RenderSettings{});
    EXPECT_EQ(app.settings.aspect, art::Aspect::Portrait);
    EXPECT_TRUE(app.settings.frame);
    EXPECT_EQ(app.export_size, 4096u);
    EXPECT_FALSE(app.dirty);
    ASSERT_TRUE(app.analysing);
    EXPECT_EQ(app.analysing->id, 1u);
    EXPECT_EQ(app.next_job_id, 2u);
    EXPECT_EQ(app.logo_texture.width(), 192u);
    EXPECT_EQ(texture_ops().front(), "create logo 192x192");
    // Ids run on across the kinds.
    EXPECT_EQ(app.new_job().id, 2u);
    EXPECT_EQ(app.new_job().id, 3u);
}

TEST_F(AppFixture, AnAnalysedGenomeStartsThePaintAndThePreviewBecomesTheTexture) {
    App app = make_app();
    open_and_show(app);
    ASSERT_TRUE(app.genome);
    EXPECT_EQ(app.genome->source_name, "tool.sh");
    ASSERT_TRUE(app.preview_image);
    EXPECT_EQ(app.preview_image->width, 1200u);
    EXPECT_EQ(app.preview_image->height, 1500u);
    EXPECT_EQ(app.preview_image->display_width, 1200.0f);
    // Four bytes to a pixel, 7,200,000 in all; the byte at index 3 is the alpha of the first
    // pixel.
    EXPECT_EQ(app.preview_image->pixels.size(), 1200u * 1500u * 4u);
    EXPECT_EQ(app.preview_image->pixels[3], 255);
    EXPECT_EQ(texture_ops().back(), "create preview 1200x1500");
    EXPECT_GT(fake->frames.load(), 0);
}

TEST_F(AppFixture, ThePreviewTextureIsUpdatedInPlaceAndMadeAnewWhenItsSizeChanges) {
    App app = make_app();
    open_and_show(app);
    const platform::TextureId first = app.preview_texture->id();

    // Same size as before: the texture keeps its id and only its content is replaced.
    app.start_paint(gui);
    ASSERT_TRUE(pump(app, [&] { return !app.painting; }));
    EXPECT_EQ(texture_ops().back(), "replace  1200x1500");
    EXPECT_EQ(app.preview_texture->id(), first);

    app.settings.aspect = art::Aspect::Landscape;
    app.start_paint(gui);
    ASSERT_TRUE(pump(app, [&] { return !app.painting; }));
    const std::vector<std::string> ops = texture_ops();
    // The old texture is destroyed before the one of the new size is created, so the order of the
    // last two operations matters here.
    EXPECT_EQ(ops[ops.size() - 2], "destroy  0x0");
    EXPECT_EQ(ops.back(), "create preview 1500x843");
    EXPECT_EQ(app.preview_texture->width(), 1500u);
    EXPECT_EQ(app.preview_texture->height(), 843u);
}

TEST_F(AppFixture, MessagesCountOnlyForTheJobTheirSlotHolds) {
    App app = make_app();
    const Job analysing = app.new_job();
    // The slot is filled by hand and no worker runs, so the messages below are the only ones the
    // App sees.
    app.analysing = analysing;
    const auto genome = std::make_shared<const analysis::Genome>();

    // Wrong id, then the right one, then the same id again.
    app.apply_message(gui, Analysed{genome, analysing.id + 7});
    EXPECT_TRUE(app.analysing);
    EXPECT_FALSE(app.genome);
    // A failed result with the right id counts too: it frees the slot and leaves its text in
    // error. From then on the id matches nothing, and the genome sent next under the same id is
    // dropped.
    app.apply_message(gui, Analysed{std::unexpected(std::string("the file is empty")), analysing.id});
    EXPECT_FALSE(app.analysing);
    EXPECT_EQ(app.error, "the file is empty");
    app.apply_message(gui, Analysed{genome, analysing.id});
    EXPECT_FALSE(app.genome);

    // A preview or export with no job waiting is dropped.
    app.apply_message(gui, Preview{PreviewImage{1, 1, {1, 2, 3, 255}, 1, 1}, 99});
    app.apply_message(gui, Exported{std::filesystem::path("/tmp/x.png"), 100});
    EXPECT_FALSE(app.preview_texture);
    EXPECT_FALSE(app.preview_image);
    EXPECT_FALSE(app.toast);
}

TEST_F(AppFixture, AnErrorStaysUntilTheNextOpenAndLeavesGenomeAndPreviewEmpty) {
    App app = make_app();
    app.open_source(gui, dir.path() / "missing.exe");
    ASSERT_TRUE(pump(app, [&] { return !app.analysing; }));
    ASSERT_TRUE(app.error);
    EXPECT_TRUE(app.error->starts_with("cannot open file: ")) << *app.error;
    EXPECT_FALSE(app.genome);
    EXPECT_FALSE(app.painting);
    // The same App recovers: the next open clears the error and goes through to a preview.
    open_and_show(app);
    EXPECT_FALSE(app.error);
}

TEST_F(AppFixture, OpeningAgainCancelsTheAnalysisAndThePaintItReplaces) {
    App app = make_app();
    open_and_show(app);
    painter->hold();
    app.start_paint(gui);
    // A copy, because the slot is emptied below; it still refers to the cancel flag that the
    // running job reads.
    const Job paint = *app.painting;
    // The paint of open_and_show was the first to start, so two means that the held one is really
    // running when the next file is opened.
    ASSERT_TRUE(painter->wait_started(2));

    const auto first = dir.write("a.txt", "first file");
    app.open_source(gui, first);
    const Job superseded = *app.analysing;
    EXPECT_TRUE(paint.cancel->load());
    EXPECT_FALSE(app.painting);
    EXPECT_FALSE(app.preview_texture);
    EXPECT_FALSE(app.preview_image);
    EXPECT_EQ(texture_ops().back(), "destroy  0x0");
    EXPECT_EQ(app.source, first);

    // Opened before any message is pumped, so the first analysis is still in its slot when this
    // one takes its place.
    app.open_source(gui, dir.write("b.txt", "second file"));
    // The superseded analysis is asked to stop, and ends without a word.
    EXPECT_TRUE(superseded.cancel->load());
    painter->release();
    // The genome is part of the condition because painting is already empty at this point; without
    // it the wait could end before b.txt was analysed.
    ASSERT_TRUE(pump(app, [&] { return app.genome && !app.painting; }));
    EXPECT_EQ(app.genome->source_name, "b.txt");
}

TEST_F(AppFixture, ANewPaintCancelsTheRunningOneAndOnlyItsImageIsShown) {
    App app = make_app();
    open_and_show(app);
    painter->hold();
    app.start_paint(gui);
    const Job old_paint = *app.painting;
    // The held paint was started for a portrait, 1200 x 1500. The square asked for now is 1500 x
    // 1500, so the size of the texture at the end tells which of the two images was shown.
    app.settings.aspect = art::Aspect::Square;
    app.dirty = true;
    app.start_paint(gui);
    EXPECT_TRUE(old_paint.cancel->load());
    EXPECT_FALSE(app.dirty);
    EXPECT_NE(app.painting->id, old_paint.id);
    painter->release();
    ASSERT_TRUE(pump(app, [&] { return !app.painting; }));
    EXPECT_EQ(app.preview_texture->width(), 1500u);
    EXPECT_EQ(app.preview_texture->height(), 1500u);
}

TEST_F(AppFixture, StartPaintWithoutAGenomeChangesNothing) {
    App app = make_app();
    app.dirty = true;
    app.start_paint(gui);
    EXPECT_FALSE(app.painting);
    // The request is not used up: dirty stays set, and no job id is spent.
    EXPECT_TRUE(app.dirty);
    EXPECT_EQ(app.next_job_id, 1u);
}

TEST_F(AppFixture, AWorkerFaultFreesItsSlotAndShowsNothing) {
    App app = make_app();
    app.painting = app.new_job();
    app.exporting = app.new_job();
    // The fault names the paint's id, so the export's slot, with another id, has to stay filled.
    app.apply_message(gui, Faulted{app.painting->id});
    EXPECT_FALSE(app.painting);
    EXPECT_TRUE(app.exporting);
    EXPECT_FALSE(app.toast);
    EXPECT_FALSE(app.error);
}

TEST_F(AppFixture, AFaultOnAJobThreadIsReportedAndTheJobsSlotFreed) {
    App app = make_app();
    open_and_show(app);
    // Only render is exchanged; the rest of the engine works as before. The swap waits until the
    // first preview is shown, so that an old texture exists which must outlive the fault.
    ArtworkEngine broken = painter->engine();
    broken.render = [](const analysis::Genome&, art::RenderSettings, std::uint64_t, const std::atomic<bool>&,
                       const std::function<void(float)>&) -> std::optional<render::Canvas> {
        throw std::logic_error("broken invariant");
    };
    app.engine = broken;
    ::testing::internal::CaptureStderr();
    app.start_paint(gui);
    ASSERT_TRUE(pump(app, [&] { return !app.painting; }));
    // The text is read once the slot is free, so the report has to be written before the message
    // that frees it is applied.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "quorbel: the paint job failed: broken invariant\n");
    EXPECT_TRUE(app.preview_texture);
}

TEST_F(AppFixture, ASupersededAnalysisEndsWithoutAMessage) {
    App app = make_app();
    FakeGui frames;
    std::atomic<bool> cancel{true};
    Progress progress;
    // Called directly on this thread with the flag already set, so it has ended when the receiver
    // is checked and no waiting is needed. The separate FakeGui starts with its own count of zero.
    analysis_worker(app.sender, dir.write("a.txt", "text"), progress, frames, cancel, 5);
    EXPECT_FALSE(app.receiver.try_receive());
    EXPECT_EQ(frames.frames.load(), 0);
}

// The export's side: the toast names the file, the file is whole.
struct ExportFixture : AppFixture {
    // Members of the base are built first, so make_app can already use the GUI handle and the
    // engine.
    App app = make_app();

    void SetUp() override {
        app.export_size = 2048;
        // This paint is the engine's first render in each export test, which is why those that
        // hold the painter wait for a second start.
        open_and_show(app);
    }

    Toast export_to(const std::filesystem::path& path) {
        start_export_job(app, gui, path);
        EXPECT_TRUE(app.exporting);
        EXPECT_TRUE(pump(app, [&] { return !app.exporting; }));
        // Without a toast an empty one is returned, so the caller's comparisons fail instead of
        // reading a missing value.
        return app.toast.value_or(Toast{});
    }
};

TEST_F(ExportFixture, ASavedExportOffersToShowItsFile) {
    const auto path = dir.path() / "tool-quorbel-strata.png";
    const Toast toast = export_to(path);
    EXPECT_EQ(toast.text, "Saved tool-quorbel-strata.png");
    EXPECT_EQ(toast.reveal, path);
    EXPECT_FALSE(toast.is_error);
    EXPECT_EQ(std::filesystem::file_size(path), 3u);
}

TEST_F(ExportFixture, ANameThatIsNotTextIsShownWithReplacementCharacters) {
    const Toast toast = export_to(dir.path() / "bild-\xff.png");
    EXPECT_EQ(toast.text, "Saved bild-\xEF\xBF\xBD.png");
    // The replacement is for display alone. The path to reveal keeps its raw byte, since the text
    // shown would name a different file.
    EXPECT_EQ(toast.reveal, dir.path() / "bild-\xff.png");
}

TEST_F(ExportFixture, ACancelledRenderFailsTheExportAndWritesNothing) {
    painter->hold();
    const auto path = dir.path() / "cancelled.png";
    start_export_job(app, gui, path);
    ASSERT_TRUE(painter->wait_started(2));
    app.exporting->cancel->store(true);
    // The painter is still held here: the cancel flag alone has to end the render. It is released
    // only afterwards.
    ASSERT_TRUE(pump(app, [&] { return !app.exporting; }));
    painter->release();
    ASSERT_TRUE(app.toast);
    EXPECT_EQ(app.toast->text, "Export failed: export cancelled");
    EXPECT_TRUE(app.toast->is_error);
    EXPECT_FALSE(app.toast->reveal);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ExportFixture, EncoderAndWriteErrorsBecomeTheFailureToastAndLeaveNothingBehind) {
    painter->encode_error = "image too large";
    EXPECT_EQ(export_to(dir.path() / "a.png").text, "Export failed: image too large");
    // Cleared so that the next failure comes from writing into the missing folder, not from the
    // encoder again.
    painter->encode_error.reset();
    EXPECT_EQ(export_to(dir.path() / "no such folder" / "a.png").text, "Export failed: No such file or directory");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // tool.sh alone
}

TEST_F(ExportFixture, OpeningAnotherFileLeavesARunningExportAlone) {
    painter->hold();
    const auto path = dir.path() / "kept.png";
    start_export_job(app, gui, path);
    ASSERT_TRUE(painter->wait_started(2));
    const Job exporting = *app.exporting;
    app.open_source(gui, dir.write("other.txt", "another input"));
    // Opening a file cancels the analysis and the paint it replaces, but an export works on for
    // the file it was started from.
    EXPECT_FALSE(exporting.cancel->load());
    painter->release();
    ASSERT_TRUE(pump(app, [&] { return !app.exporting && app.genome; }));
    EXPECT_EQ(app.toast->text, "Saved kept.png");
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace quorbel::main
