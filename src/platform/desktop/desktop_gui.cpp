/*
 * Connects requests for frames, dialogs and the clipboard to GTK. Frame requests become GLib
 * sources that queue a redraw of the area from the main loop; each source holds its own reference
 * to the shared FrameTarget, so one that fires late still finds it. Dropped files wait in
 * pending_drops_ until begin_frame makes them the current frame's, and end_frame clears them.
 */
#include "platform/desktop/desktop_gui.h"

#include "platform/desktop/dialogs.h"
#include "platform/desktop/gl_textures.h"
#include "platform/desktop/reveal.h"

namespace quorbel::platform {

namespace {

using TargetRef = std::shared_ptr<FrameTarget>;

// GLib calls this when the source is removed, which gives up the source's reference to the target.
void free_target_ref(gpointer data) { delete static_cast<TargetRef*>(data); }

gboolean redraw_now(gpointer data) {
    const TargetRef& target = *static_cast<TargetRef*>(data);
    // Cleared before the redraw is queued, so a request arriving from now on adds a new source and
    // is not lost.
    target->idle_pending.store(false);
    if (target->area) gtk_widget_queue_draw(target->area);
    return G_SOURCE_REMOVE;
}

struct TimedRedraw {
    TargetRef target;
    std::chrono::steady_clock::time_point due;
};

void free_timed(gpointer data) { delete static_cast<TimedRedraw*>(data); }

gboolean redraw_when_due(gpointer data) {
    const TimedRedraw& timed = *static_cast<TimedRedraw*>(data);
    {
        std::lock_guard lock(timed.target->timer_mutex);
        // The recorded time may belong to another request and must then be left alone. Say 100 is
        // pending and a request for 40 takes over; once that has fired, one for 140 may be
        // recorded, and the timer for 100 must not clear it.
        if (timed.target->timer_due == timed.due) timed.target->timer_due.reset();
    }
    if (timed.target->area) gtk_widget_queue_draw(timed.target->area);
    return G_SOURCE_REMOVE;
}

// The clipboard keeps its own reference to the image until another owner
// takes the clipboard.
void give_clipboard_image(GtkClipboard*, GtkSelectionData* selection, guint, gpointer pixbuf) {
    gtk_selection_data_set_pixbuf(selection, GDK_PIXBUF(pixbuf));
}

void release_clipboard_image(GtkClipboard*, gpointer pixbuf) { g_object_unref(pixbuf); }

}  // namespace

DesktopGui::DesktopGui(GtkWindow* window, GtkWidget* area, std::shared_ptr<FrameTarget> target)
    : window_(window), target_(std::move(target)), textures_(std::make_shared<GlTextures>()) {
    target_->area = area;
}

void DesktopGui::request_frame() {
    // Many progress reports between two frames make one request.
    if (target_->idle_pending.exchange(true)) return;
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, redraw_now, new TargetRef(target_), free_target_ref);
}

void DesktopGui::request_frame_after(std::chrono::milliseconds delay) {
    const auto due = std::chrono::steady_clock::now() + delay;
    {
        // A pending request due no later serves this one too.
        std::lock_guard lock(target_->timer_mutex);
        if (target_->timer_due && *target_->timer_due <= due) return;
        target_->timer_due = due;
    }
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), redraw_when_due,
                       new TimedRedraw{target_, due}, free_timed);
}

bool DesktopGui::copy_image_to_clipboard(RgbaView image) {
    // Rows are packed without padding, so a 2 x 3 image must have exactly 24 bytes.
    if (image.width == 0 || image.height == 0 || image.pixels.size() != std::size_t{image.width} * image.height * 4)
        return false;
    // g_bytes_new copies the pixels, so the clipboard does not depend on the caller's buffer. The
    // pixbuf keeps its own reference to the copy, which is why bytes can be released below.
    GBytes* bytes = g_bytes_new(image.pixels.data(), image.pixels.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                                  static_cast<int>(image.height), static_cast<int>(image.width * 4));
    g_bytes_unref(bytes);
    if (!pixbuf) return false;
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_image_targets(list, 0, TRUE);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    const gboolean owned = gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count),
                                                       give_clipboard_image, release_clipboard_image, pixbuf);
    gtk_target_table_free(targets, count);
    // On success the pixbuf reference passes to the clipboard and release_clipboard_image drops it
    // later; on failure GTK ignores the callbacks, so it is dropped here.
    if (!owned) {
        g_object_unref(pixbuf);
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> DesktopGui::open_file(const OpenFileDialog& dialog) {
    return run_open_file_dialog(window_, dialog);
}

std::optional<std::filesystem::path> DesktopGui::open_folder(std::string_view title) {
    return run_open_folder_dialog(window_, title);
}

std::optional<std::filesystem::path> DesktopGui::save_file(const SaveFileDialog& dialog) {
    return run_save_file_dialog(window_, dialog);
}

void DesktopGui::show_in_folder(const std::filesystem::path& file) { show_in_file_manager(file); }

void DesktopGui::begin_frame() {
    dropped_this_frame_ = std::move(pending_drops_);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
    pending_drops_.clear();
}

void DesktopGui::end_frame() { dropped_this_frame_.clear(); }

void DesktopGui::add_drops(std::vector<DroppedFile> drops) {
    for (DroppedFile& drop : drops) pending_drops_.push_back(std::move(drop));
    // Without this request the drops could wait until something else caused a frame.
    request_frame();
}

}  // namespace quorbel::platform
