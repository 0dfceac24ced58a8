#pragma once

#include "services/file_chooser.h"

#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>

class QWidget;

// The file-type filters the open dialog offers. Extensions come without the
// dot and match in any case; the filter is a convenience for the user, never
// a check: callers still test what they are given.
namespace OpenDialogFilters {

// "description (*.a *.b)"; the empty text for no extensions (every file).
QString Filter(const QString& description, const QStringList& extensions);
// Mood files: glwv.
QStringList MoodFileExtensions();
// What the soundfile decoder opens (libsndfile): AIFF and AIFF-C, WAV, CAF,
// FLAC, Ogg and MP3. MP4, M4A, AAC and QuickTime movies are not offered,
// since they cannot be played.
QStringList SoundfileExtensions();
// The picture types the program takes (PICT, JPEG, BMP, GIF, TIFF, PNG,
// JPEG 2000, Photoshop) that this system's image readers decode.
QStringList PictureExtensions();
// Synthesizer banks: SoundFont 2 and 3, and DLS.
QStringList SynthBankExtensions();

} // namespace OpenDialogFilters

// Lets the user choose several existing files at once and gives their paths
// in the order chosen; an empty list when the user cancels. A chosen file
// that is gone by the time it is taken is left out, and the user is told its
// name. The dialog is Qt's own (never the desktop's native one), so the
// prompt shows and it looks the same everywhere. Main thread only.
class OpenDialogMulti {
public:
    QString promptText;
    QString Title;
    QString ActionButtonCaption;
    QString CancelButtonCaption;
    // Name filters (OpenDialogFilters::Filter), the first chosen at the start; empty
    // for every file.
    QStringList fileType;
    // What it chooses: without a startFolder it opens in the folder the
    // last dialog of the same kind was left in this session (FolderFor).
    FileKind files = FileKind::Other;
    // The folder it opens in, when set.
    QString startFolder;
    // The same dialog choosing one existing file, or a file name to save
    // under (which need not exist; a name without a suffix gets
    // defaultSuffix when set).
    enum class Mode { SeveralFiles, OneFile, SaveFile };
    Mode mode = Mode::SeveralFiles;
    QString defaultSuffix;

    // Runs the dialog over parent (may be null) with the given modality; the
    // program always opens it application-modal. A failure goes to the error
    // handler and gives an empty list.
    QStringList Show(QWidget* parent, Qt::WindowModality modality = Qt::ApplicationModal);

    // The four commands' dialogs: adding mood files, soundfiles, pictures and
    // synthesizer banks.
    static OpenDialogMulti ForMoodFiles();
    static OpenDialogMulti ForSoundfiles();
    static OpenDialogMulti ForPictures();
    static OpenDialogMulti ForSynthBanks();

    // Where a dialog of kind `files` opens: the folder the last one of that
    // kind chose from during this session, while it is there, else the home
    // folder. Kept for the session only, never stored.
    static QString FolderFor(FileKind files);
    // A dialog of kind `files` chose `chosen` (a file, or a folder to take
    // whole): the next one opens where it lies, a chosen folder in itself.
    // A cancelled dialog calls nothing, so it moves nothing.
    static void ChoseFrom(FileKind files, const QString& chosen);

    // Called with true before the dialog opens and with false after it
    // closes, so the menus can follow (the application sets it at start-up).
    static void setEditControlsHook(std::function<void(bool)> hook);

    // chosen as they now are (a file moved since resolves to where it went);
    // the names of files that are gone are appended to vanished.
    static QStringList ResolveChosenFiles(const QStringList& chosen, QStringList& vanished);
};
