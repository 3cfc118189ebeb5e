/*
 * Opens one GTK window holding a GL area and runs the main loop until the window is destroyed.
 * Input signals become events in a queue; on_render feeds a share of them to ImGui, runs the frame
 * hook between NewFrame and Render, and draws the result. The handlers share one Window, passed to
 * them as user data. Realizing the area sets up the ImGui context, its GL backend and then the
 * hook; unrealizing it drops them in reverse order, and frames are drawn only in between.
 */
#include "platform/desktop/window.h"

#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "platform/desktop/desktop_gui.h"
#include "platform/desktop/input_queue.h"
#include "platform/desktop/key_map.h"

namespace quorbel::platform {

namespace {

// Frames drawn after an input event, so that what the event changed (a
// hover, a pressed button's release) is drawn without waiting for more input.
constexpr int FRAMES_AFTER_INPUT = 2;

// The state behind the signal handlers. It lives on the stack of run_window and the handlers hold
// a plain pointer to it, so it must outlive the widgets. gui_ready says that the ImGui context and
// its GL backend exist; error carries a failure out of on_realize, which has no return value.
struct Window {
    const WindowCreator* creator = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    GtkIMContext* im = nullptr;
    std::shared_ptr<FrameTarget> target = std::make_shared<FrameTarget>();
    std::shared_ptr<DesktopGui> gui;
    FrameHook hook;
    InputQueue input;
    std::optional<std::string> error;
    bool gui_ready = false;
    bool in_frame = false;
    int frames_after_input = 0;
    gint64 last_frame_us = 0;
};

// Each event restarts the countdown, so a single one leads to three frames: on_render finds 2,
// then 1, asking for another frame each time, then 0 and stops asking.
void push_input(Window& w, InputEvent event) {
    w.input.push(event);
    w.frames_after_input = FRAMES_AFTER_INPUT;
    w.gui->request_frame();
}

void push_modifiers(Window& w, guint state) {
    push_input(w, ModifiersChanged{(state & GDK_CONTROL_MASK) != 0, (state & GDK_SHIFT_MASK) != 0,
                                   (state & GDK_MOD1_MASK) != 0, (state & GDK_SUPER_MASK) != 0});
}

// Runs while run_window shows the window, once GTK has tried to create the GL context. A failure
// is only recorded; run_window finds it after showing the window and takes the window down.
void on_realize(GtkGLArea* area, gpointer data) {
    Window& w = *static_cast<Window*>(data);
    gtk_gl_area_make_current(area);
    if (GError* error = gtk_gl_area_get_error(area)) {
        w.error = error->message;
        return;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Nothing is stored between runs.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    install_key_map(io);
    if (!ImGui_ImplOpenGL3_Init("#version 150")) {
        w.error = "the graphics device does not support OpenGL 3.2";
        // Dropped here because on_unrealize does nothing while gui_ready is false.
        ImGui::DestroyContext();
        return;
    }
    w.gui_ready = true;
    // The fonts are rasterised for the display's scale before the first frame.
    w.gui->set_pixels_per_point(static_cast<float>(gtk_widget_get_scale_factor(GTK_WIDGET(area))));
    // Last, so that the creator can already use the ImGui context and make textures in the current
    // GL context.
    w.hook = (*w.creator)(w.gui);
}

void on_unrealize(GtkGLArea* area, gpointer data) {
    Window& w = *static_cast<Window*>(data);
    if (!w.gui_ready) return;
    // GL deletes objects in whichever context is current, so this comes before the hook and the
    // backend go.
    gtk_gl_area_make_current(area);
    // The hook owns what the GUI drew with (its textures): drop it while
    // the GPU device still exists.
    w.hook = nullptr;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    w.gui_ready = false;
}

gboolean on_render(GtkGLArea* area, GdkGLContext*, gpointer data) {
    Window& w = *static_cast<Window*>(data);
    // A modal dialog opened inside a frame runs the main loop, which may ask
    // to draw again; the frame under way finishes first.
    if (!w.gui_ready || w.in_frame) return TRUE;
    GtkWidget* widget = GTK_WIDGET(area);
    const int scale = gtk_widget_get_scale_factor(widget);
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);

    ImGuiIO& io = ImGui::GetIO();
    // ImGui works in logical points, the unit of the pointer events, while GL needs pixels: an 800
    // by 600 area at scale 2 gets a viewport of 1600 by 1200 below.
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(static_cast<float>(scale), static_cast<float>(scale));
    const gint64 now = g_get_monotonic_time();
    // The first frame has no predecessor and counts as 1/60 s; later a gap of 16000 microseconds
    // gives 0.016. The lower bound keeps the step above zero, which ImGui requires even when two
    // frames fall on the same clock reading.
    io.DeltaTime =
        w.last_frame_us == 0 ? 1.0f / 60.0f : std::max(1e-4f, static_cast<float>(now - w.last_frame_us) / 1e6f);
    w.last_frame_us = now;
    const bool more_input = w.input.feed(io);

    w.gui->set_pixels_per_point(static_cast<float>(scale));
    w.gui->begin_frame();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    // A nested on_render returns early while this is set; without it, it would call NewFrame
    // inside a frame that has not ended.
    w.in_frame = true;
    w.hook();
    w.in_frame = false;
    ImGui::Render();
    w.gui->end_frame();

    // The area draws into its own framebuffer, bound before this call.
    glViewport(0, 0, width * scale, height * scale);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    // Events that feed held back need another frame even when the countdown has already run out.
    if (more_input || w.frames_after_input > 0) {
        if (w.frames_after_input > 0) --w.frames_after_input;
        w.gui->request_frame();
    }
    return TRUE;
}

gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    Window& w = *static_cast<Window*>(data);
    push_input(w, PointerMoved{static_cast<float>(event->x), static_cast<float>(event->y)});
    return TRUE;
}

gboolean on_button(GtkWidget* widget, GdkEventButton* event, gpointer data) {
    Window& w = *static_cast<Window*>(data);
    // Double and triple clicks arrive as extra events beside the plain ones.
    if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS) return TRUE;
    int button = -1;
    // GDK numbers the right button 3 and the middle one 2, while the GUI has them as 1 and 2.
    // Other buttons are left to GTK by returning FALSE.
    if (event->button == 1) button = 0;
    if (event->button == 3) button = 1;
    if (event->button == 2) button = 2;
    if (button < 0) return FALSE;
    if (event->type == GDK_BUTTON_PRESS) gtk_widget_grab_focus(widget);
    // The click's own position goes first, so the button changes at the right place even if no
    // motion event preceded it.
    push_input(w, PointerMoved{static_cast<float>(event->x), static_cast<float>(event->y)});
    push_input(w, ButtonChanged{button, event->type == GDK_BUTTON_PRESS});
    return TRUE;
}

gboolean on_scroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    Window& w = *static_cast<Window*>(data);
    switch (event->direction) {
        case GDK_SCROLL_UP: push_input(w, Scrolled{0, 1}); break;
        case GDK_SCROLL_DOWN: push_input(w, Scrolled{0, -1}); break;
        case GDK_SCROLL_LEFT: push_input(w, Scrolled{1, 0}); break;
        case GDK_SCROLL_RIGHT: push_input(w, Scrolled{-1, 0}); break;
        case GDK_SCROLL_SMOOTH:
            // GDK's deltas grow downwards and the wheel value upwards, hence the sign: a delta_y
            // of 0.5 becomes a dy of -0.5.
            push_input(w, Scrolled{static_cast<float>(-event->delta_x), static_cast<float>(-event->delta_y)});
            break;
    }
    return TRUE;
}

gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
    Window& w = *static_cast<Window*>(data);
    // The input method sees each key first. One that it consumes goes no further here, and the
    // text it makes of it arrives through on_commit.
    if (gtk_im_context_filter_keypress(w.im, event)) return TRUE;
    // Queued ahead of the key because feed holds back a modifier change that follows a key: C
    // pressed with Ctrl held gives ctrl first, then C down.
    push_modifiers(w, event->state);
    if (const std::optional<int> key = key_index(event->keyval)) {
        push_input(w, KeyChanged{*key, event->type == GDK_KEY_PRESS});
    }
    return TRUE;
}

void on_commit(GtkIMContext*, const gchar* text, gpointer data) {
    Window& w = *static_cast<Window*>(data);
    // The text is UTF-8 and may hold several characters; stepping by character makes one event of
    // a two-byte letter such as é.
    for (const gchar* p = text; *p != '\0'; p = g_utf8_next_char(p)) {
        push_input(w, CharacterTyped{g_utf8_get_char(p)});
    }
}

gboolean on_crossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    Window& w = *static_cast<Window*>(data);
    if (event->type == GDK_LEAVE_NOTIFY) {
        push_input(w, PointerLeft{});
    } else {
        push_input(w, PointerMoved{static_cast<float>(event->x), static_cast<float>(event->y)});
    }
    return FALSE;
}

gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer data) {
    Window& w = *static_cast<Window*>(data);
    if (event->in) {
        gtk_im_context_focus_in(w.im);
    } else {
        gtk_im_context_focus_out(w.im);
    }
    push_input(w, FocusChanged{event->in != 0});
    return FALSE;
}

gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer data) {
    Window& w = *static_cast<Window*>(data);
    // This signal repeats as the pointer moves, so only the first one asks for a frame.
    if (!w.gui->files_hovering()) {
        w.gui->set_hovering(true);
        w.gui->request_frame();
    }
    return TRUE;
}

void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
    Window& w = *static_cast<Window*>(data);
    w.gui->set_hovering(false);
    w.gui->request_frame();
}

void on_drag_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* selection, guint, guint, gpointer data) {
    Window& w = *static_cast<Window*>(data);
    std::vector<DroppedFile> drops;
    if (gchar** uris = gtk_selection_data_get_uris(selection)) {
        for (gchar** uri = uris; *uri != nullptr; ++uri) {
            DroppedFile drop{*uri, std::nullopt};
            // The path's bytes as the system holds them, whatever their encoding.
            if (gchar* name = g_filename_from_uri(*uri, nullptr, nullptr)) {
                drop.path = std::filesystem::path(name);
                g_free(name);
            }
            drops.push_back(std::move(drop));
        }
        g_strfreev(uris);
    }
    // The drop site's default handling finishes the drag.
    w.gui->set_hovering(false);
    w.gui->add_drops(std::move(drops));
}

void on_destroy(GtkWidget*, gpointer data) {
    Window& w = *static_cast<Window*>(data);
    // Others may still share the target and the gui after the window is gone, so both lose their
    // pointers to the widgets before the main loop ends.
    w.target->area = nullptr;
    w.gui->forget_window();
    gtk_main_quit();
}

void set_icon(GtkWindow* window, const WindowOptions& options) {
    // An icon of size 64 must bring 16384 bytes; anything else leaves the window without one, as
    // the pixbuf would read past the data.
    if (options.icon_size == 0 || options.icon_rgba.size() != std::size_t{options.icon_size} * options.icon_size * 4)
        return;
    // g_bytes_new copies the pixels, so the icon does not depend on the options staying alive.
    GBytes* bytes = g_bytes_new(options.icon_rgba.data(), options.icon_rgba.size());
    const int size = static_cast<int>(options.icon_size);
    GdkPixbuf* icon = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4);
    g_bytes_unref(bytes);
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
}

std::string no_display_text() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') display = std::getenv("WAYLAND_DISPLAY");
    if (display == nullptr || *display == '\0') return "cannot open display: no display is set";
    return std::string("cannot open display: ") + display;
}

}  // namespace

std::expected<void, std::string> run_window(const WindowOptions& options, const WindowCreator& creator) {
    g_set_prgname(options.application_name.c_str());
    g_set_application_name(options.application_name.c_str());
    // Unlike gtk_init, this returns on failure instead of ending the process, so the caller gets
    // the reason as text.
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(no_display_text());

    Window w;
    w.creator = &creator;
    w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(w.window);
    gtk_window_set_title(window, options.title.c_str());
    gtk_window_set_default_size(window, options.width, options.height);
    set_icon(window, options);

    w.area = gtk_gl_area_new();
    GtkGLArea* area = GTK_GL_AREA(w.area);
    gtk_gl_area_set_required_version(area, 3, 2);
    gtk_gl_area_set_has_depth_buffer(area, FALSE);
    gtk_gl_area_set_auto_render(area, TRUE);
    gtk_widget_set_size_request(w.area, options.min_width, options.min_height);
    gtk_widget_set_can_focus(w.area, TRUE);
    gtk_widget_add_events(w.area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                      GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                      GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                      GDK_FOCUS_CHANGE_MASK);
    gtk_container_add(GTK_CONTAINER(w.window), w.area);
    // Needed before the window is shown: on_realize already uses the gui, and so does push_input
    // for every event.
    w.gui = std::make_shared<DesktopGui>(window, w.area, w.target);

    w.im = gtk_im_context_simple_new();
    g_signal_connect(w.im, "commit", G_CALLBACK(on_commit), &w);
    g_signal_connect(w.area, "realize", G_CALLBACK(on_realize), &w);
    g_signal_connect(w.area, "unrealize", G_CALLBACK(on_unrealize), &w);
    g_signal_connect(w.area, "render", G_CALLBACK(on_render), &w);
    g_signal_connect(w.area, "motion-notify-event", G_CALLBACK(on_motion), &w);
    g_signal_connect(w.area, "button-press-event", G_CALLBACK(on_button), &w);
    g_signal_connect(w.area, "button-release-event", G_CALLBACK(on_button), &w);
    g_signal_connect(w.area, "scroll-event", G_CALLBACK(on_scroll), &w);
    g_signal_connect(w.area, "key-press-event", G_CALLBACK(on_key), &w);
    g_signal_connect(w.area, "key-release-event", G_CALLBACK(on_key), &w);
    g_signal_connect(w.area, "enter-notify-event", G_CALLBACK(on_crossing), &w);
    g_signal_connect(w.area, "leave-notify-event", G_CALLBACK(on_crossing), &w);
    g_signal_connect(w.area, "focus-in-event", G_CALLBACK(on_focus), &w);
    g_signal_connect(w.area, "focus-out-event", G_CALLBACK(on_focus), &w);

    gtk_drag_dest_set(w.area, static_cast<GtkDestDefaults>(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_DROP), nullptr, 0,
                      GDK_ACTION_COPY);
    gtk_drag_dest_add_uri_targets(w.area);
    g_signal_connect(w.area, "drag-motion", G_CALLBACK(on_drag_motion), &w);
    g_signal_connect(w.area, "drag-leave", G_CALLBACK(on_drag_leave), &w);
    g_signal_connect(w.area, "drag-data-received", G_CALLBACK(on_drag_data), &w);
    const gulong destroy_handler = g_signal_connect(w.window, "destroy", G_CALLBACK(on_destroy), &w);

    gtk_widget_show_all(w.window);
    if (w.error || !w.gui_ready) {
        // No main loop runs yet, so on_destroy must not call gtk_main_quit. The unrealize handler
        // stays connected and cleans up whatever was set up.
        g_signal_handler_disconnect(w.window, destroy_handler);
        gtk_widget_destroy(w.window);
        g_object_unref(w.im);
        return std::unexpected(w.error.value_or("the window's graphics device could not be created"));
    }
    // The area has a GDK window only once it is realized, so this cannot move above
    // gtk_widget_show_all.
    gtk_im_context_set_client_window(w.im, gtk_widget_get_window(w.area));
    gtk_widget_grab_focus(w.area);
    gtk_main();
    g_object_unref(w.im);
    return {};
}

}  // namespace quorbel::platform
