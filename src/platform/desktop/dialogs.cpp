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

// The file chooser moves the focus to a widget that is shown only from its
// next frame on (Ctrl+L focuses the location entry before the entry is
// realised), and the toolkit refuses, with a critical warning, a key sent to
// a widget that is not realised yet: the release of those very keys, or the
// first typed characters when they follow quickly. Realising the focus
// widget before the window hands it the key is what its next frame would do
// anyway, and keeps every key.
gboolean realise_focus_before_key(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
    GObject* target = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (target == nullptr || !GTK_IS_WINDOW(target)) return TRUE;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(target));
    if (focus != nullptr && !gtk_widget_get_realized(focus) && gtk_widget_get_realized(GTK_WIDGET(target)))
        gtk_widget_realize(focus);
    return TRUE;
}

// The hooks on the key signals of every widget, for as long as a dialog is
// open.
class FocusRealiser {
public:
    FocusRealiser() : press_(hook("key-press-event")), release_(hook("key-release-event")) {}
    FocusRealiser(const FocusRealiser&) = delete;
    FocusRealiser& operator=(const FocusRealiser&) = delete;
    ~FocusRealiser() {
        g_signal_remove_emission_hook(g_signal_lookup("key-press-event", GTK_TYPE_WIDGET), press_);
        g_signal_remove_emission_hook(g_signal_lookup("key-release-event", GTK_TYPE_WIDGET), release_);
    }

private:
    static gulong hook(const char* signal) {
        return g_signal_add_emission_hook(g_signal_lookup(signal, GTK_TYPE_WIDGET), 0, realise_focus_before_key,
                                          nullptr, nullptr);
    }

    gulong press_;
    gulong release_;
};

// Runs the dialog and takes its picked path; the dialog is released.
std::optional<std::filesystem::path> run(GtkFileChooserNative* native) {
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    const FocusRealiser realiser;
    std::optional<std::filesystem::path> picked;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native))) {
            picked = std::filesystem::path(name);
            g_free(name);
        }
    }
    g_object_unref(native);
    return picked;
}

void set_start_folder(GtkFileChooserNative* native, const std::optional<std::filesystem::path>& folder) {
    if (folder && !folder->empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(native), folder->c_str());
}

}  // namespace

std::optional<std::filesystem::path> run_open_file_dialog(GtkWindow* parent, const OpenFileDialog& dialog) {
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(dialog.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
    for (const FileFilter& filter : dialog.filters)
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(native), make_filter(filter));
    set_start_folder(native, dialog.start_folder);
    return run(native);
}

std::optional<std::filesystem::path> run_open_folder_dialog(GtkWindow* parent, std::string_view title) {
    const std::string text(title);
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(text.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Open", "_Cancel");
    return run(native);
}

std::optional<std::filesystem::path> run_save_file_dialog(GtkWindow* parent, const SaveFileDialog& dialog) {
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(dialog.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(native), make_filter(dialog.filter));
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(native), TRUE);
    set_start_folder(native, dialog.start_folder);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(native), dialog.proposed_name.c_str());
    return run(native);
}

}  // namespace quorbel::platform
