/*
 * Runs the program's file dialog and hands back paths that have been checked to exist when files
 * are opened. A preset fills the public fields for one kind of file, and Show turns those fields
 * into a Qt dialog, waits for the answer, remembers the folder and resolves each choice through
 * FSRef. The remembered folders and the edit-controls hook are shared by all dialogs and last as
 * long as the program runs.
 */
#include "platform/files/open_dialog_multi.h"

#include "platform/files/fs_ref.h"
#include "platform/files/program_file_dialog.h"
#include "services/asker.h"
#include "services/error_reporter.h"
#include "services/my_msg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>

#include <map>
#include <utility>
#include <vector>

namespace {

// Returned by reference, so that setEditControlsHook can replace the stored function.
std::function<void(bool)>& editControlsHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

// Does nothing while no hook is set; calling an empty std::function would throw.
void editControls(bool editing)
{
    if (editControlsHook())
        editControlsHook()(editing);
}

// Tells the hook the dialog has closed however Show is left.
struct EditControlsScope {
    EditControlsScope() { editControls(true); }
    ~EditControlsScope() { editControls(false); }
    // A copy would call the hook with false a second time.
    EditControlsScope(const EditControlsScope&) = delete;
    EditControlsScope& operator=(const EditControlsScope&) = delete;
};

// Qt's dialog has no message line: the prompt goes in a row of its own above
// everything else, so every row of its grid moves down by one.
void addPrompt(QFileDialog& dialog, const QString& prompt)
{
    // A dialog whose layout is not a grid goes without its prompt.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (grid == nullptr || prompt.isEmpty())
        return;
    struct Placed {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Placed> placed;
    const int columns = grid->columnCount();
    // Taking an item shifts the others down, so index 0 is read until none are left. The position
    // is asked for before takeAt, since the grid forgets it then. The grid is emptied before
    // anything goes back, so no moved item lands on one still waiting.
    while (grid->count() > 0) {
        Placed p {};
        grid->getItemPosition(0, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
        p.item = grid->takeAt(0);
        placed.push_back(p);
    }
    for (const Placed& p : placed)
        grid->addItem(p.item, p.row + 1, p.column, p.rowSpan, p.columnSpan);
    auto* label = new QLabel(prompt, &dialog);
    label->setObjectName(QStringLiteral("promptLabel"));
    // Plain text keeps a prompt containing "<" from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    grid->addWidget(label, 0, 0, 1, qMax(columns, 1));
}

// Per kind of file, the folder its last dialog chose from. Main thread only.
std::map<FileKind, QString>& lastFolders()
{
    static std::map<FileKind, QString> folders;
    return folders;
}

// Leaves mode and startFolder at the class's own defaults; the caller can change any field of the
// returned object before Show.
OpenDialogMulti preset(
    FileKind files, const QString& title, const QString& prompt, const QStringList& filters)
{
    OpenDialogMulti dialog;
    dialog.files = files;
    dialog.Title = title;
    dialog.promptText = prompt;
    dialog.ActionButtonCaption = QStringLiteral("Add");
    dialog.CancelButtonCaption = QStringLiteral("Cancel");
    dialog.fileType = filters;
    return dialog;
}

} // namespace

QString OpenDialogFilters::Filter(const QString& description, const QStringList& extensions)
{
    if (extensions.isEmpty())
        return {};
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension.toLower());
    // Repeats are dropped after lowering the case, so spellings differing only in case count as
    // one.
    patterns.removeDuplicates();
    return description + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

QStringList OpenDialogFilters::MoodFileExtensions()
{
    return { QStringLiteral("glwv") };
}

QStringList OpenDialogFilters::SoundfileExtensions()
{
    return { QStringLiteral("aiff"), QStringLiteral("aif"), QStringLiteral("aifc"), QStringLiteral("wav"),
        QStringLiteral("caf"), QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("oga"),
        QStringLiteral("mp3") };
}

// Offers just the formats that the installed Qt image plugins can read, in the order of the table,
// so the list can differ between machines and may be empty.
QStringList OpenDialogFilters::PictureExtensions()
{
    // Reader format name, then the extensions it stands for.
    static const std::vector<std::pair<const char*, QStringList>> kTaken = {
        { "pict", { QStringLiteral("pict"), QStringLiteral("pct") } },
        { "jpeg", { QStringLiteral("jpg"), QStringLiteral("jpeg") } },
        { "bmp", { QStringLiteral("bmp") } },
        { "gif", { QStringLiteral("gif") } },
        { "tiff", { QStringLiteral("tif"), QStringLiteral("tiff") } },
        { "png", { QStringLiteral("png") } },
        { "jp2", { QStringLiteral("jp2") } },
        { "psd", { QStringLiteral("psd") } },
    };
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList extensions;
    for (const auto& [format, names] : kTaken) {
        if (readable.contains(QByteArray(format)))
            extensions.append(names);
    }
    return extensions;
}

QStringList OpenDialogFilters::SynthBankExtensions()
{
    return { QStringLiteral("sf2"), QStringLiteral("sf3"), QStringLiteral("dls") };
}

OpenDialogMulti OpenDialogMulti::ForMoodFiles()
{
    return preset(FileKind::MoodFiles, QStringLiteral("Add Mood File(s)"), QStringLiteral("Select the file(s) to Add"),
        { OpenDialogFilters::Filter(QStringLiteral("Mood files"), OpenDialogFilters::MoodFileExtensions()) });
}

OpenDialogMulti OpenDialogMulti::ForSoundfiles()
{
    return preset(FileKind::Soundfiles, QStringLiteral("Soundfiles"), QStringLiteral("Select the soundfile(s) to add"),
        { OpenDialogFilters::Filter(
            QStringLiteral("Soundfiles"), OpenDialogFilters::SoundfileExtensions()) });
}

OpenDialogMulti OpenDialogMulti::ForPictures()
{
    return preset(FileKind::Pictures, QStringLiteral("Add Picture File(s)"), QStringLiteral("Select the file(s) to Add"),
        { OpenDialogFilters::Filter(QStringLiteral("Pictures"), OpenDialogFilters::PictureExtensions()) });
}

OpenDialogMulti OpenDialogMulti::ForSynthBanks()
{
    return preset(FileKind::SynthBanks, QStringLiteral("Add Synth File"), QStringLiteral("Select the synth file(s) to add"),
        { OpenDialogFilters::Filter(
            QStringLiteral("Synthesizer banks"), OpenDialogFilters::SynthBankExtensions()) });
}

QString OpenDialogMulti::FolderFor(FileKind files)
{
    const auto found = lastFolders().find(files);
    // A folder gone or renamed since: the dialog would open on nothing.
    if (found != lastFolders().end() && QFileInfo(found->second).isDir())
        return found->second;
    return QDir::homePath();
}

// Remembers a chosen folder itself, or the folder holding a chosen file: /a/b/c.png leaves /a/b.
// The file need not exist, as with a new name to save under.
void OpenDialogMulti::ChoseFrom(FileKind files, const QString& chosen)
{
    if (chosen.isEmpty())
        return;
    const QFileInfo item(chosen);
    lastFolders()[files] = item.isDir() ? item.absoluteFilePath() : item.absolutePath();
}

void OpenDialogMulti::setEditControlsHook(std::function<void(bool)> hook)
{
    // Replaces any earlier hook; an empty function turns the calls off.
    editControlsHook() = std::move(hook);
}

// Splits the choices into files that still exist, returned in the order chosen with links
// resolved, and bare names of those that do not, appended to vanished without clearing it. An item
// counts as gone whether FSRef cannot be made or can no longer tell where it is.
QStringList OpenDialogMulti::ResolveChosenFiles(const QStringList& chosen, QStringList& vanished)
{
    QStringList files;
    for (const QString& path : chosen) {
        QString item;
        try {
            FSRef ref(path);
            item = ref.GetFolderItem();
        } catch (const FSRefException&) {
            item.clear();
        }
        if (item.isEmpty())
            vanished.append(QFileInfo(path).fileName());
        else
            files.append(item);
    }
    return files;
}

QStringList OpenDialogMulti::Show(QWidget* parent, Qt::WindowModality modality)
{
    // The return type is spelled out because the bare "return {}" on cancel gives the compiler
    // nothing to deduce it from.
    return ErrorReporter::Guarded([&]() -> QStringList {
        ProgramFileDialog dialog(parent, Title);
        // Set before addPrompt, which needs Qt's own widget dialog: a native one has no grid to
        // put the prompt in.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        const bool saving = mode == Mode::SaveFile;
        // AnyFile lets the user type a name that does not exist yet, which saving needs.
        dialog.setFileMode(saving ? QFileDialog::AnyFile
                : mode == Mode::OneFile ? QFileDialog::ExistingFile
                                        : QFileDialog::ExistingFiles);
        dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setDefaultSuffix(defaultSuffix);
        if (!ActionButtonCaption.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, ActionButtonCaption);
        if (!CancelButtonCaption.isEmpty())
            dialog.setLabelText(QFileDialog::Reject, CancelButtonCaption);
        QStringList filters = fileType;
        // Filters with no extensions arrive as empty strings. If nothing else is left, no filter
        // is set and the dialog keeps its default of showing all files.
        filters.removeAll(QString());
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        // A folder set by the caller wins over the one remembered for this kind.
        dialog.setDirectory(startFolder.isEmpty() ? FolderFor(files) : startFolder);
        dialog.setWindowModality(modality);
        addPrompt(dialog, promptText);

        QStringList chosen;
        {
            // The block ends the scope before the warning box further down, so the hook hears of
            // the close first; the early return on cancel passes through the destructor too.
            EditControlsScope editing;
            if (dialog.exec() != QDialog::Accepted)
                return {};
            chosen = dialog.selectedFiles();
        }
        // Reached only after acceptance, so a cancelled dialog leaves the remembered folder alone.
        // An empty selection gives an empty string, which ChoseFrom ignores.
        ChoseFrom(files, chosen.value(0));
        // The name to save under is returned unresolved, since FSRef would throw for a file not
        // yet made.
        if (saving)
            return chosen.mid(0, 1);
        QStringList vanished;
        const QStringList found = ResolveChosenFiles(chosen, vanished);
        // Missing files do not cancel the rest: with three chosen and one gone, the box names that
        // one and the other two are returned.
        if (!vanished.isEmpty()) {
            Ask::Box(QStringLiteral("Some chosen files are no longer there."),
                QStringLiteral("They were not added:\n") + vanished.join(u'\n'), {}, Ask::kCautionOk, false,
                parent);
        }
        return found;
    });
}
