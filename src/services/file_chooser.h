#pragma once

#include <QString>
#include <QStringList>

// Choosing files from the layers below the windows (the mood-file commands):
// they describe the dialog here; the window layer installs the chooser that
// shows it. Without one (no display) every dialog counts as cancelled.
// Main thread only.

// What a dialog chooses. During a session each kind's dialog opens in the
// folder the last one of that kind was left in (not stored: a new start
// opens them in the home folder again).
enum class FileKind { Other, MoodFiles, Soundfiles, Pictures, SynthBanks, ColorSchemes };

struct FileRequest {
    enum class Kind {
        Save, // one file, which need not exist yet
        Open, // one existing file
        OpenSeveral, // one or more existing files
    };
    Kind kind = Kind::Open;
    FileKind files = FileKind::Other;
    QString title;
    QString prompt;
    QString actionCaption; // empty: the dialog's own
    QString cancelCaption; // empty: the dialog's own
    // Name filters as Qt writes them, "Mood Files (*.glwv)"; empty: every file.
    QStringList nameFilters;
    // The suffix a saved name without one is given, "glwv"; empty: none.
    QString defaultSuffix;
    // The window the dialog belongs to, as an opaque handle the window layer
    // gave out; null: an application-modal dialog of its own.
    const void* window = nullptr;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen files' absolute paths; empty when the dialog was cancelled.
    virtual QStringList choose(const FileRequest& request) = 0;
};

namespace Choose {

// nullptr puts back the default, which cancels every dialog.
void setChooser(FileChooser* chooser);
QStringList files(const FileRequest& request);

} // namespace Choose
