/*
 * Manages the synthesizer bank files listed in the preferences window, from picking files to
 * deleting them from the list or through the Edit menu. Names, file paths, usable flags and list
 * rows are matched by row number alone. After files are added or deleted the sound settings
 * therefore reload the banks first, and the listbox is rebuilt from them afterwards. Row 0 stands
 * for the built-in synth and is never deleted. The menu methods act only while the list has the
 * focus.
 */
#include "controls/listbox/listbox_plus.h"
#include "core/glimwaver_core.h"
#include "core/synth_banks.h"
#include "services/error_reporter.h"
#include "services/file_chooser.h"
#include "services/my_msg.h"
#include "undo/controls/undoable_listbox.h"
#include "windows/prefs/prefs_window.h"

#include <QEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QToolTip>

// The bank files of the Synths page: adding, deleting and the rows that
// stand for banks that cannot be used.

namespace {

const QString kUnusableTip = QStringLiteral("This synth can't be used: its file is damaged or is not a bank FluidSynth can load");

} // namespace

QStringList PrefsSynthFiles::choose()
{
    FileRequest request;
    request.kind = FileRequest::Kind::OpenSeveral;
    request.files = FileKind::SynthBanks;
    request.title = QStringLiteral("Add Synth File");
    request.prompt = QStringLiteral("Select the synth file(s) to add");
    request.actionCaption = QStringLiteral("Add");
    request.cancelCaption = QStringLiteral("Cancel");
    // No type filter: every file is offered and its content decides. No
    // window: application-modal, not a sheet.
    return Choose::files(request);
}

// Gives the name as shown in messages. A row outside the list, such as -1, yields "(unknown)"
// instead of failing.
QString PrefsWindow::synthNameOfRow(int row) const
{
    const QStringList names = m_core.soundSettings().synthNames();
    return row >= 0 && row < names.size() ? escapedSynthName(names.at(row)) : QStringLiteral("(unknown)");
}

void PrefsWindow::tellUnusableSynth(int row)
{
    beep();
    myMsg::Sheet(QStringLiteral("Can't load the synth \"") + synthNameOfRow(row) + QStringLiteral("\""),
        kUnusableTip, QStringLiteral("Oops!"), myMsg::kCautionOk, this);
}

bool PrefsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The greyed rows say why they are greyed.
    if (SynthListbox != nullptr && watched == SynthListbox->viewport() && event->type() == QEvent::ToolTip) {
        const auto* tip = static_cast<QHelpEvent*>(event);
        // The event's position is relative to the viewport, while the row lookup is made on the
        // listbox, so it is converted first. Rows without a usable flag, and usable rows, fall
        // through to the base class.
        const QPoint at = SynthListbox->viewport()->mapTo(SynthListbox, tip->pos());
        const int row = SynthListbox->RowFromXY(at.x(), at.y());
        if (row >= 0 && row < m_synthUsable.size() && !m_synthUsable.at(row)) {
            QToolTip::showText(tip->globalPos(), kUnusableTip, SynthListbox);
            return true;
        }
    }
    return UndoWindow::eventFilter(watched, event);
}

// A chooseSynthFiles callback, when set, takes the place of the file dialog.
void PrefsWindow::GetAddSynth()
{
    ErrorReporter::Guarded([this] {
        const QStringList files = chooseSynthFiles ? chooseSynthFiles() : PrefsSynthFiles::choose();
        AddSynth(files);
    });
}

// Handles each file separately: if the second of three is not a bank, one sheet appears and the
// other two are still tried. An empty list, as from a cancelled choice, ends before any reload.
void PrefsWindow::AddSynth(const QStringList& files)
{
    ErrorReporter::Guarded([this, &files] {
        if (files.isEmpty())
            return;
        for (const QString& file : files) {
            const SynthBanks::AddResult added = SynthBanks::add(file);
            const QString name = escapedSynthName(QFileInfo(file).fileName());
            switch (added.outcome) {
            case SynthBanks::Added::Added:
                break;
            case SynthBanks::Added::Missing:
                beep();
                break;
            case SynthBanks::Added::NotABank:
                beep();
                myMsg::Sheet(QStringLiteral("Synthesizer file error"),
                    QStringLiteral("\"") + name
                        + QStringLiteral("\" is not a valid synthesizer file. The file should have a .DLS or "
                                         ".SF2 extension"),
                    QStringLiteral("grumble"), myMsg::kCautionOk, this);
                break;
            case SynthBanks::Added::CopyFailed:
                beep();
                myMsg::Sheet(QStringLiteral("Can't add the synth file \"") + name + QStringLiteral("\""),
                    added.reason, QStringLiteral("Oops!"), myMsg::kCautionOk, this);
                break;
            }
        }
        // Done once after the whole loop, and before the listbox is filled, so that the list shows
        // the new banks.
        m_core.soundSettings().reloadSynthBanks();
        SetupSynthListbox();
        setFocus();
    });
}

// Deletes the banks of the given rows after one confirmation. The rows must be in ascending order,
// since only the first is checked for the built-in synth.
void PrefsWindow::DeleteSynth(const QList<int>& rows)
{
    ErrorReporter::Guarded([this, &rows] {
        if (rows.isEmpty()) {
            beep();
            return;
        }
        // For rows 0 and 2 the first is 0, so the whole request is refused; rows 1 and 2 of three
        // may go on.
        const bool allowed = SynthListbox->RowCount() >= 2 && rows.first() > 0;
        const QString explanation = QStringLiteral("This can NOT be undone!");
        if (!allowed) {
            // Nothing is deleted, not even the other rows' banks.
            myMsg::Sheet(QStringLiteral("You CAN'T DELETE the QuickTime Synth!"), explanation,
                QStringLiteral("Oops!"), myMsg::kCautionOk, this);
            return;
        }
        int answer = 0;
        if (rows.size() == 1)
            answer = myMsg::Sheet(QStringLiteral("Are you SURE you want to DELETE\n\"")
                    + synthNameOfRow(rows.first()) + QStringLiteral("\" ?"),
                explanation, QStringLiteral("Delete"), myMsg::kAskCaution, this);
        else
            answer = myMsg::Sheet(
                QStringLiteral("Are You SURE you want to DELETE the %1 highlighted Synths?").arg(rows.size()),
                explanation, QStringLiteral("Delete"), myMsg::kAskCaution, this);
        if (answer != 1)
            return;
        // Each row's own file, never a file found by the name it carries.
        const QStringList paths = SynthBanks::paths();
        for (const int row : rows) {
            if (row <= 0 || row >= paths.size() || paths.at(row).isEmpty())
                continue;
            // An empty result means the file is gone. A failure is reported and the loop goes on
            // with the next row.
            if (!SynthBanks::remove(paths.at(row)).isEmpty())
                myMsg::Sheet(QStringLiteral("Can't delete file: ") + synthNameOfRow(row),
                    QStringLiteral("(in use?)"), QStringLiteral("Oops"), myMsg::kCautionOk, this);
        }
        m_core.soundSettings().reloadSynthBanks();
        SetupSynthListbox();
        SynthBanks::saveMoods(m_core.libraryEvents());
    });
}

// focusWidget() is the window's own record of its focused child, so this can hold even while
// another window is active.
bool PrefsWindow::synthListFocused() const
{
    return SynthListbox != nullptr && SynthListbox->isVisible() && focusWidget() == SynthListbox;
}

// Returning false leaves the command untaken. EditClear is claimed under the same focus test that
// HasMenuHandler uses.
bool PrefsWindow::MenuAction(const QString& name, int index)
{
    (void)index;
    if (name != QLatin1String("EditClear") || !synthListFocused())
        return false;
    clearSynths();
    return true;
}

// Without focus on the list the item states are left as they came. Otherwise both EditClear
// entries, 0 and 1, follow whether a row is selected.
void PrefsWindow::EnableMenuItems(MenuItemStates& items)
{
    if (!synthListFocused())
        return;
    const bool selected = SynthListbox->ListIndex() >= 0;
    items.setEnabled(QStringLiteral("EditClear"), selected, 0);
    items.setEnabled(QStringLiteral("EditClear"), selected, 1);
}

bool PrefsWindow::HasMenuHandler(const QString& name) const
{
    return name == QLatin1String("EditClear") && synthListFocused();
}

// Walks the list from the top, which gives DeleteSynth the ascending rows it relies on. No
// selected row passes an empty list, answered there with a beep.
void PrefsWindow::clearSynths()
{
    if (!synthListFocused())
        return;
    QList<int> rows;
    for (int row = 0; row < SynthListbox->RowCount(); ++row)
        if (SynthListbox->Selected(row))
            rows.append(row);
    DeleteSynth(rows);
}
