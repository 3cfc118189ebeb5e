/*
 * Asks the file manager over the session bus to show a file, in two asynchronous steps, and opens
 * the parent folder through xdg-open when either step fails. A heap copy of the path travels
 * through the callbacks as their user data, and the callback that ends the chain deletes it. The
 * callbacks run from the GLib main loop, so one must be running.
 */
#include "platform/desktop/reveal.h"

#include <gio/gio.h>

#include <vector>

namespace quorbel::platform {

namespace {

std::filesystem::path absolute_of(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute;
}

void open_parent_folder(const std::filesystem::path& file) {
    std::filesystem::path parent = absolute_of(file).parent_path();
    // Empty only when no absolute path could be made and the name has no folder part, such as
    // a.txt.
    if (parent.empty()) parent = "/";
    const std::string argv[] = {"xdg-open", file_uri(parent)};
    spawn_detached(argv);
}

void on_show_items_done(GObject* source, GAsyncResult* result, gpointer data) {
    auto* file = static_cast<std::filesystem::path*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply) {
        g_variant_unref(reply);
    } else {
        // No file manager answers on the bus: open the folder instead.
        g_error_free(error);
        open_parent_folder(*file);
    }
    delete file;
}

void on_bus_ready(GObject*, GAsyncResult* result, gpointer data) {
    auto* file = static_cast<std::filesystem::path*>(data);
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    if (!bus) {
        g_error_free(error);
        open_parent_folder(*file);
        delete file;
        return;
    }
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", file_uri(*file).c_str());
    // From here the path belongs to on_show_items_done, which runs on a reply, on an error or
    // after 5000 ms without an answer, so it is not deleted here.
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_show_items_done, file);
    g_object_unref(bus);
}

}  // namespace

std::string file_uri(const std::filesystem::path& path) {
    // GLib escapes every byte outside the unreserved set, whatever the
    // encoding of the name.
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(absolute_of(path).c_str(), nullptr, &error);
    if (!uri) {
        g_error_free(error);
        return {};
    }
    std::string text(uri);
    g_free(uri);
    return text;
}

void show_in_file_manager(const std::filesystem::path& file) {
    // Made absolute at once, so a change of the working directory before the callbacks run does
    // not matter.
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus_ready, new std::filesystem::path(absolute_of(file)));
}

bool spawn_detached(std::span<const std::string> argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // GLib finds the end of the arguments by this null; the other pointers borrow from argv.
    args.push_back(nullptr);
    // Without G_SPAWN_DO_NOT_REAP_CHILD the child is started through an
    // intermediate process that GLib waits for at once, so the child itself
    // is adopted and reaped by the system.
    GError* error = nullptr;
    const gboolean started = g_spawn_async(
        nullptr, args.data(), nullptr,
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
        nullptr, nullptr, nullptr, &error);
    if (!started) g_error_free(error);
    return started != FALSE;
}

}  // namespace quorbel::platform
