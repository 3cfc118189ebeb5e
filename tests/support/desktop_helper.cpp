// A small desktop program for the window tests, acting as the other
// application a user would use:
//   desktop_helper drag-source PATH   a window at the screen's right whose
//                                     button drags PATH as a file
//   desktop_helper clipboard-image    prints "WIDTH HEIGHT" of the image on
//                                     the clipboard, or "none"
#include <gtk/gtk.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string uri;

void give_uri(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
    gchar* uris[] = {uri.data(), nullptr};
    gtk_selection_data_set_uris(data, uris);
}

int drag_source(const char* path) {
    GError* error = nullptr;
    gchar* text = g_filename_to_uri(path, nullptr, &error);
    if (text == nullptr) return 2;
    uri = text;
    g_free(text);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 120);
    gtk_window_move(GTK_WINDOW(window), 1390, 20);
    GtkWidget* button = gtk_button_new_with_label("drag me");
    gtk_drag_source_set(button, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_source_add_uri_targets(button);
    g_signal_connect(button, "drag-data-get", G_CALLBACK(give_uri), nullptr);
    gtk_container_add(GTK_CONTAINER(window), button);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

int clipboard_image() {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    GdkPixbuf* image = gtk_clipboard_wait_for_image(clipboard);
    if (image == nullptr) {
        std::puts("none");
        std::fflush(stdout);
        _exit(0);
    }
    std::printf("%d %d\n", gdk_pixbuf_get_width(image), gdk_pixbuf_get_height(image));
    g_object_unref(image);
    // Out at once: the toolkit's own allocations are not for a leak checker
    // of the sanitizer build to report as a failure.
    std::fflush(stdout);
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc == 3 && std::strcmp(argv[1], "drag-source") == 0) return drag_source(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "clipboard-image") == 0) return clipboard_image();
    std::fputs("usage: desktop_helper drag-source PATH | clipboard-image\n", stderr);
    return 2;
}
