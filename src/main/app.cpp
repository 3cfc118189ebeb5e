/*
 * Starts the background jobs and brings their results back into the App. Each start function makes
 * a Job, gives the thread copies of what it needs and puts the Job in its slot; the worker's
 * message then comes back through the channel to drain_messages and apply_message. An analysis
 * that succeeds starts a paint by itself. Cancelling only asks a thread to stop, so what keeps an
 * old result out is the comparison of its id with the slot.
 */
#include "main/app.h"

#include <utility>

#include "logo/logo.h"
#include "main/workers.h"

namespace quorbel::main {

namespace {

// The logo texture's size in pixels.
constexpr std::uint32_t LOGO_TEXTURE_SIZE = 192;

platform::Texture upload_logo(const platform::GuiHandle& gui) {
    const std::vector<std::uint8_t> rgba = logo::render_logo(LOGO_TEXTURE_SIZE);
    return platform::Texture(gui->textures(), "logo", {LOGO_TEXTURE_SIZE, LOGO_TEXTURE_SIZE, rgba});
}

// Leaves the slot filled; emptying or replacing it is up to the caller. Relaxed order is enough
// because the flag publishes no other data.
void set_cancel(const std::optional<Job>& job) {
    if (job) job->cancel->store(true, std::memory_order_relaxed);
}

// What a job's thread does in place of its message when its worker faults:
// the slot of that job is freed at the next frame.
std::function<void()> fault_report(const Sender<WorkerMsg>& sender, const platform::GuiHandle& gui, std::uint64_t id) {
    return [sender, frames = FramesRef(gui), id] {
        // Sent before the frame is requested, so that the frame finds the message waiting.
        sender.send(Faulted{id});
        frames->request_frame();
    };
}

}  // namespace

App::App(std::pair<Sender<WorkerMsg>, Receiver<WorkerMsg>> channel, platform::Texture logo, ArtworkEngine art)
    : sender(std::move(channel.first)),
      receiver(std::move(channel.second)),
      logo_texture(std::move(logo)),
      settings_changed_at(Clock::now()),
      engine(std::move(art)) {}

App App::create(const platform::GuiHandle& gui, std::optional<std::filesystem::path> start_path, ArtworkEngine engine) {
    App app(make_channel<WorkerMsg>(), upload_logo(gui), std::move(engine));
    // The job threads capture copies and never the App itself, so the App may still be moved when
    // it is returned.
    if (start_path) app.open_source(gui, std::move(*start_path));
    return app;
}

Job App::new_job() {
    // Every job gets a fresh flag, so cancelling an old job cannot stop its successor.
    return Job{std::make_shared<std::atomic<bool>>(false), std::make_shared<Progress>(), next_job_id++};
}

void App::open_source(const platform::GuiHandle& gui, std::filesystem::path path) {
    // Error and preview are cleared along with the genome, so the central view falls through to
    // its busy state. An export already running is left alone and keeps its own reference to the
    // genome.
    set_cancel(painting);
    painting.reset();
    genome.reset();
    preview_texture.reset();
    preview_image.reset();
    error.reset();
    // Copied here because the thread's capture below moves path away.
    source = path;
    Job job = new_job();
    start_job_thread(
        "analysis",
        [sender = sender, path = std::move(path), progress = job.progress, frames = FramesRef(gui), cancel = job.cancel,
         id = job.id] { analysis_worker(sender, path, *progress, *frames, *cancel, id); },
        fault_report(sender, gui, job.id));
    // A superseded analysis stops at its next test and frees its bytes; its
    // result would be dropped as stale anyway.
    set_cancel(analysing);
    // Replacing the slot is what makes the older analysis stale: if job 1 is still running when
    // job 2 is stored, the message with id 1 no longer matches. The old flag has to be set before
    // this, while the slot still refers to it.
    analysing = std::move(job);
}

void App::start_paint(const platform::GuiHandle& gui) {
    // Without a genome nothing changes, and a dirty mark stays set.
    if (!genome) return;
    GenomeRef shared = genome;
    set_cancel(painting);
    Job job = new_job();
    start_job_thread(
        "paint",
        [sender = sender, settings = settings, progress = job.progress, frames = FramesRef(gui),
         genome = std::move(shared), cancel = job.cancel, id = job.id,
         engine = engine] { paint_worker(sender, settings, *progress, *frames, *genome, *cancel, id, engine); },
        fault_report(sender, gui, job.id));
    painting = std::move(job);
    // The thread has taken its copy of the settings, so changes up to now are covered. The old
    // preview stays up until the new one arrives.
    dirty = false;
}

void start_export_job(App& app, const platform::GuiHandle& gui, std::filesystem::path path) {
    if (!app.genome) return;
    Job job = app.new_job();
    // Settings, size and engine are copied now, so changing them later does not affect a running
    // export.
    start_job_thread(
        "export",
        [sender = app.sender, path = std::move(path), settings = app.settings, progress = job.progress,
         frames = FramesRef(gui), genome = app.genome, cancel = job.cancel, size = app.export_size, id = job.id,
         engine = app.engine] {
            export_worker(sender, path, settings, *progress, *frames, *genome, *cancel, size, id, engine);
        },
        fault_report(app.sender, gui, job.id));
    app.exporting = std::move(job);
}

namespace {

bool holds(const std::optional<Job>& slot, std::uint64_t id) { return slot && slot->id == id; }

}  // namespace

void App::apply_message(const platform::GuiHandle& gui, WorkerMsg message) {
    if (Analysed* analysed = std::get_if<Analysed>(&message)) {
        if (!holds(analysing, analysed->id)) return;
        analysing.reset();
        if (analysed->result) {
            // start_paint returns at once without a genome, so this assignment has to come first.
            genome = std::move(*analysed->result);
            start_paint(gui);
        } else {
            error = std::move(analysed->result.error());
        }
    } else if (Preview* preview = std::get_if<Preview>(&message)) {
        if (!holds(painting, preview->id)) return;
        painting.reset();
        if (preview_texture) {
            preview_texture->update(preview->image.view());
        } else {
            preview_texture.emplace(gui->textures(), "preview", preview->image.view());
        }
        // Moved only after the texture has read the pixels through view().
        preview_image = std::move(preview->image);
    } else if (Exported* exported = std::get_if<Exported>(&message)) {
        if (!holds(exporting, exported->id)) return;
        exporting.reset();
        if (exported->result) {
            // The members are initialised from left to right, so the name is read before the path
            // is moved out.
            toast = Toast{"Saved " + analysis::path_name_text(*exported->result), std::move(*exported->result),
                          Clock::now(), false};
        } else {
            toast = Toast{"Export failed: " + exported->result.error(), std::nullopt, Clock::now(), true};
        }
    } else if (const Faulted* faulted = std::get_if<Faulted>(&message)) {
        // Faulted does not say which kind of job failed. Ids are unique across the kinds, so at
        // most one slot matches, and for a superseded job none does.
        for (std::optional<Job>* slot : {&analysing, &painting, &exporting}) {
            if (holds(*slot, faulted->id)) slot->reset();
        }
    }
}

}  // namespace quorbel::main

namespace quorbel::main {

// Messages that arrive during the loop are applied too; it ends when the channel has nothing
// waiting.
void App::drain_messages(const platform::GuiHandle& gui) {
    while (std::optional<WorkerMsg> message = receiver.try_receive()) apply_message(gui, std::move(*message));
}

}  // namespace quorbel::main
