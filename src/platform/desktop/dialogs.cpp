/*
 * Builds GTK's native file choosers and returns the picked path, or nothing when the user
 * dismisses them. The three public functions differ in chooser action, filters and proposed name;
 * all end in run, which blocks in a nested main loop and then drops the chooser. Other UI handlers
 * can therefore run while a dialog is open.
 */
#include "platform/desktop/dialogs.h"

#include <cctype>
#include <string>

namespace quorbel::platform {

namespace {

// A pattern of either case: the desktop's patterns match case-sensitively,
// while "APP.EXE" is as much an application as "app.exe".
std::string either_case_pattern(const std::string& extension) {
    // Letters become two-character classes and the rest is copied: "7z" gives "*.7[zZ]".
    std::string pattern = "*.";
    for (const char c : extension) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(u));
            pattern += static_cast<char>(std::toupper(u));
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

// The filter comes back with a floating reference, which the chooser takes over when it is added,
// so callers do not unref it.
GtkFileFilter* make_filter(const FileFilter& filter) {
    GtkFileFilter* made = gtk_file_filter_new();
    gtk_file_filter_set_name(made, filter.name.c_str());
    for (const std::string& extension : filter.extensions) {
        // A lone "*" bypasses the pattern builder, which would yield "*.*" and hide names without
        // a dot.
        gtk_file_filter_add_pattern(made, extension == "*" ? "*" : either_case_pattern(extension).c_str());
    }
    return made;
}

// Runs the dialog and takes its picked path; the dialog is released.
std::optional<std::filesystem::path> run(GtkFileChooserNative* native) {
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    std::optional<std::filesystem::path> picked;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
        // Null when the choice has no local path; the result then stays empty although the user
        // accepted.
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native))) {
            picked = std::filesystem::path(name);
            g_free(name);
        }
    }
    // Drops the reference from gtk_file_chooser_native_new, so native must not be used after run.
    g_object_unref(native);
    return picked;
}

void set_start_folder(GtkFileChooserNative* native, const std::optional<std::filesystem::path>& folder) {
    if (folder && !folder->empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(native), folder->c_str());
}

}  // namespace

std::optional<std::filesystem::path> run_open_file_dialog(GtkWindow* parent, const OpenFileDialog& dialog) {
    GtkFileChooserNative* native = gtk_file_chooser_native_new(dialog.title.c_str(), parent,
                                                               GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
    for (const FileFilter& filter : dialog.filters) gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(native), make_filter(filter));
    set_start_folder(native, dialog.start_folder);
    return run(native);
}

std::optional<std::filesystem::path> run_open_folder_dialog(GtkWindow* parent, std::string_view title) {
    // A string_view need not end in a null byte, which GTK's title argument requires.
    const std::string text(title);
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        text.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Open", "_Cancel");
    return run(native);
}

std::optional<std::filesystem::path> run_save_file_dialog(GtkWindow* parent, const SaveFileDialog& dialog) {
    GtkFileChooserNative* native = gtk_file_chooser_native_new(dialog.title.c_str(), parent,
                                                               GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(native), make_filter(dialog.filter));
    // GTK 3 leaves this confirmation off by default.
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(native), TRUE);
    set_start_folder(native, dialog.start_folder);
    // Sets the text of the name field, so the file need not exist yet.
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(native), dialog.proposed_name.c_str());
    return run(native);
}

}  // namespace quorbel::platform
