// The mood editor's shared page, editing: scale names and notes, adding and
// deleting scales and note patterns, and giving a pattern to an instrument
// through the pattern list's check boxes and the buttons under it.
#include "windows/editor/shared_page.h"

#include "controls/drawn/button_canvas.h"
#include "controls/listbox/drag_image.h"
#include "controls/widgets/list_button.h"
#include "controls/widgets/told_changes.h"
#include "core/glimwaver_core.h"
#include "core/mood_editing.h"
#include "model/mood_column.h"
#include "services/asker.h"
#include "services/error_reporter.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/undo_stack.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "windows/editor/edit_moods_window.h"
#include "windows/editor/instrument_page.h"
#include "windows/editor/mood_cell_undo.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QStackedWidget>

#include <algorithm>
#include <functional>

namespace {

// Gives the highlighted rows in ascending order, so rows.front() is the topmost one, whose name
// deleteQuestion puts in its text. With nothing highlighted the result is empty, which DeleteScale
// and DeleteNotePattern answer with a beep.
std::vector<int> selectedRows(const ListboxPlus* list)
{
    std::vector<int> rows;
    for (int r = 0; r < list->RowCount(); ++r)
        if (list->Selected(r))
            rows.push_back(r);
    return rows;
}

// The question of a delete: the one name on a line of its own, or the count.
QString deleteQuestion(const std::vector<int>& rows, const QString& name, const QString& kind)
{
    // The name is joined with + and never passed through arg(), so a percent sign typed in a name
    // stays as it is. The name is used for a single row alone; for more, the count and the kind
    // fill the two places.
    return rows.size() == 1 ? QStringLiteral("Are you SURE you want to DELETE\n\"") + name + QStringLiteral("\" ?")
                            : QStringLiteral("Are You SURE you want to DELETE the %1 highlighted %2?")
                                  .arg(rows.size())
                                  .arg(kind);
}

// A note name of a typed scale that names no note: the beep, then the sheet
// on window, one for each.
void reportInvalidNote(const QString& entry, const void* window)
{
    QApplication::beep();
    Ask::Sheet(QStringLiteral("Invalid entry"),
        QLatin1Char('"') + entry + QLatin1Char('"')
            + QStringLiteral(" is not a valid note. It will not be included in this Scale.\nValid notes are: ")
            + MoodEditing::validNotesText(),
        QStringLiteral("Oops!"), Ask::kCautionOk, window);
}

// Runs refresh before a watched control is drawn, shows its tip or changes
// its enabled state, so its help always names what it shows then.
class HelpRefresher final : public QObject {
public:
    // The parent owns the filter. The refresh function is kept as long as the filter lives, so
    // whatever it captures must live that long too.
    HelpRefresher(QObject* parent, std::function<void(QObject*)> refresh)
        : QObject(parent)
        , m_refresh(std::move(refresh))
    {
    }

protected:
    // Setting a tool tip from refresh sends a ToolTipChange event, which is not one of the three
    // types tested here, so refreshing does not set itself off again.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        if (t == QEvent::Paint || t == QEvent::ToolTip || t == QEvent::EnabledChange)
            m_refresh(watched);
        // False lets the event go on to the control; true would swallow its painting and its tip.
        return false;
    }

private:
    std::function<void(QObject*)> m_refresh;
};

} // namespace

QString SharedPage::notePatternHelp(int i) const
{
    const UndoableListButton* b = m_window.instrumentPage->notePatternSelectButton[size_t(i)];
    // The enabled state stands for the note method: showNoteChoice enables the menu only while the
    // instrument's method is the pattern based one.
    if (!b->isEnabled())
        return QStringLiteral("Use Note Selection: 'Pattern' to enable");
    return QStringLiteral("Notes are selected from the current scale in this order: ")
        + MoodEditing::notePatterns().value(b->MenuValue());
}

void SharedPage::wireEditing()
{
    // These casts are not checked at run time. Both lists must already be built, and built as
    // UndoableListboxPlus, before this method runs.
    auto* scales = static_cast<UndoableListboxPlus*>(ScalesListbox);
    auto* patterns = static_cast<UndoableListboxPlus*>(NotePatternListbox);
    // The text columns differ between the lists: a scale has its name in 1 and its notes in 2; a
    // pattern has its name in 3 and its notes in 4, because columns 0 to 2 hold the ticks of the
    // three instruments. The handlers below rely on these numbers.
    scales->firstEditCol = 1;
    scales->lastEditCol = 2;
    scales->CellCol = 1;
    scales->UndoChangeEvent = true;
    scales->UndoKeys = true;
    patterns->firstEditCol = 3;
    patterns->lastEditCol = 4;
    patterns->CellCol = 3;
    // A column belongs to one instrument, and an instrument has a single pattern number, so two
    // ticks in one column would have no meaning in the mood.
    patterns->OneCheckboxPerColumn = true;

    for (ButtonCanvas* b :
        { AddScaleButtonCanvas, RemoveScaleButtonCanvas, AddPatternButtonCanvas, RemovePatternButtonCanvas }) {
        b->setIsEnabled(true);
        // The tool tips must be set before this point, since the name read out is copied from them
        // once.
        b->setAccessibleName(b->toolTip());
    }

    // A finished cell edit (or its undo) stores the row's name and notes.
    scales->events.CellAction = [this](int row, int column) {
        ErrorReporter::Guarded([&] {
            // Both cells go to the model whichever of them was edited. What comes back are the
            // entries that name no note, and each gets its own sheet.
            const QStringList invalid
                = m_edit.setScaleText(row, ScalesListbox->Cell(row, 1), ScalesListbox->Cell(row, 2));
            for (const QString& entry : invalid)
                reportInvalidNote(entry, &m_window);
            // The notes cell is written again from the model, so that it shows the notes as stored
            // and not as typed, for instance without the entries just reported.
            if (column == 2)
                ScalesListbox->setCell(row, 2, m_edit.scaleNotesText(row));
        });
    };
    // Dragging and sorting move the scales themselves, and every mood with its scale.
    for (UndoableListboxPlus* list : { scales, patterns }) {
        list->setEnableDrag(true);
        list->setEnableDragReorder(true);
        list->events.DragRow = [](DragItem&, int) { return true; };
    }
    // list's rows reordered: count() rows, reorder(order, recordedBy) moves
    // the model, show(row) refills the list with row highlighted (-1: the
    // usual one). A drag is an undo entry of its own, holding the order it
    // applied; a sort is none, so it renumbers under this window's history
    // as under every other.
    using Reorder = std::function<void(const std::vector<int>&, const QObject*)>;
    // Sets the drag and the header handler of one list. The handlers outlive this call, so they
    // copy the list, the table and the functions instead of referring to them.
    auto ordering = [this](UndoableListboxPlus* list, SharedTableChange::Table table, int firstSortColumn,
                        std::function<int()> count, Reorder reorder, std::function<void(int)> show) {
        list->events.DragReorderRows = [=, this](int position, int) {
            ErrorReporter::Guarded([&] {
                const std::vector<int> rows(list->MarkRows.begin(), list->MarkRows.end());
                const int n = count();
                // position may lie too near the end for the whole block. With 10 rows and 3
                // dragged, the block can start at 7 at the latest, so position 9 becomes 7 and the
                // block fills rows 7 to 9. The max keeps the upper bound from going below 0, since
                // std::clamp needs its bounds in order.
                const int at = std::clamp(position, 0, std::max(0, n - int(rows.size())));
                const std::vector<int> order = MoodEditing::movedOrder(n, rows, at);
                reorder(order, m_window.uMgr());
                // Row -1 with empty texts and a filled order describes a change of order.
                // recordListChange does the reverse for typing: a row and its texts, with the
                // order left empty.
                m_window.cellUndo()->reportTable(
                    { table, -1, {}, {}, order }, tableEntryName(table), QStringLiteral("Drag"));
                show(at);
            });
            return true;
        };
        list->events.HeaderPressed = [=](int column) {
            ErrorReporter::Guarded([&] {
                // Only the name column and the one after it sort: 1 and 2 for scales, 3 and 4 for
                // patterns. A press on another header changes nothing.
                if (column != firstSortColumn && column != firstSortColumn + 1)
                    return;
                QStringList texts;
                for (int r = 0; r < list->RowCount(); ++r)
                    texts << list->Cell(r, column);
                const std::vector<int> order = MoodEditing::sortedOrder(texts);
                // Read before the rows move, because it is a row number of the old order.
                const int h = list->ListIndex();
                reorder(order, nullptr);
                // order holds the old row number at each new position, so the place where h is
                // found is the highlighted row's new number. With h = 2 and order {2, 0, 1} it is
                // found at 0, and row 0 is highlighted. Without a highlight, show gets -1.
                const auto at = std::find(order.begin(), order.end(), h);
                show(h >= 0 && at != order.end() ? int(at - order.begin()) : -1);
            });
            return true;
        };
    };
    ordering(
        scales, SharedTableChange::Table::Scales, 1, [this] { return m_edit.scaleCount(); },
        [this](const std::vector<int>& order, const QObject* recordedBy) {
            m_edit.reorderScales(order, recordedBy);
        },
        [this](int row) { SetupScalesListbox(row); });
    // Patterns are shown again through refreshPatterns, not just by refilling the list, because
    // the instruments' pattern menus list the same names in the same order and must follow.
    ordering(
        patterns, SharedTableChange::Table::Patterns, 3, [this] { return m_edit.patternCount(); },
        [this](const std::vector<int>& order, const QObject* recordedBy) {
            m_edit.reorderPatterns(order, recordedBy);
        },
        [this](int row) { refreshPatterns(row); });

    // The context menus: help, add, delete, and the moods that use the
    // highlighted scale or pattern (choosing one edits it; the mood is
    // known by its number, so a mood named like a command still loads).
    auto menu = [this](UndoableListboxPlus* list, bool scaleList) {
        // The kind of data on an entry tells ContextualMenuAction what was chosen: a string is a
        // command, an int is a mood's number, and an entry without data is only text.
        list->events.ConstructContextualMenu = [this, list, scaleList](QMenu& m, int, int) {
            m.addAction(QStringLiteral("Help"))->setData(QStringLiteral("help"));
            m.addSeparator();
            const int h = list->ListIndex();
            const QString kind = scaleList ? QStringLiteral("Scale") : QStringLiteral("Note Pattern");
            // Add, delete and the list of moods all refer to the highlighted row, so without one
            // the menu ends after the help and a line saying so.
            if (h < 0) {
                m.addAction(QStringLiteral("No %1 Selected").arg(kind));
                return true;
            }
            m.addAction(QStringLiteral("Add Row"))->setData(QStringLiteral("add"));
            m.addAction(QStringLiteral("Delete Row"))->setData(QStringLiteral("delete"));
            m.addSeparator();
            const QString name = scaleList ? m_edit.scaleName(h) : MoodEditing::notePatternNames().value(h);
            m.addAction(QStringLiteral("-- Moods which use ") + name + QStringLiteral(" ") + kind
                + QStringLiteral(" --"));
            bool any = false;
            for (int mood = 0; mood < m_core.moods().count(); ++mood) {
                // The pattern search stops at the first instrument that matches, so a mood whose
                // instruments share the pattern is still listed once.
                bool uses = false;
                if (scaleList)
                    uses = m_edit.scale(mood) == h;
                else
                    for (int i = 0; i < 3 && !uses; ++i)
                        uses = m_edit.usesPatternThisPattern(mood, i, h);
                if (!uses)
                    continue;
                m.addAction(m_core.moods().name(mood))->setData(mood);
                any = true;
            }
            if (!any)
                m.addAction(QStringLiteral("No Moods use the %1 '").arg(kind) + name + QStringLiteral("'"));
            return true;
        };
        list->events.ContextualMenuAction = [this, list, scaleList](QAction* chosen) {
            ErrorReporter::Guarded([&] {
                if (chosen == nullptr)
                    return;
                // The heading and the "No Moods use" line carry no data. Their invalid QVariant
                // equals none of the commands and is no int, so choosing them does nothing.
                const QVariant item = chosen->data();
                if (item == QVariant(QStringLiteral("help"))) {
                    showHelp(scaleList ? 3 : 2);
                } else if (item == QVariant(QStringLiteral("add"))) {
                    scaleList ? AddScale() : AddNotePattern();
                } else if (item == QVariant(QStringLiteral("delete"))) {
                    // Delete takes all highlighted rows, while add and the list of moods go by the
                    // one row ListIndex names.
                    list->setFocus(Qt::OtherFocusReason);
                    // The mood's number was stored when the menu was built, so it is checked again
                    // before it is used.
                    scaleList ? DeleteScale(selectedRows(list)) : DeleteNotePattern(selectedRows(list));
                } else if (item.typeId() == QMetaType::Int && m_edit.hasMood(item.toInt())) {
                    m_window.InitMoodControls(item.toInt());
                    // The main window's list shows which mood is now edited.
                    m_core.moods().highlightMood(item.toInt());
                }
            });
            return true;
        };
    };
    menu(scales, true);
    menu(patterns, false);
    // Removing needs a highlighted scale. The add button stays enabled without one, since AddScale
    // then falls back on the edited mood's scale.
    scales->events.Change = [this] { RemoveScaleButtonCanvas->setIsEnabled(ScalesListbox->ListIndex() >= 0); };
    reloadOnUndo({ MoodColumn::Scale });
    // A double-click, Return or Enter writes the edited mood's scale.
    connect(scales, &UndoableListboxPlus::Modified, this, [this, scales](const UndoableActionPtr& a) {
        // Entries with these two texts stand for a change of the mood's Scale cell and are
        // recorded as such. Everything else the list reports, such as typing, a drag or a mere
        // highlight, is sorted out by recordListChange.
        if (a->menuText == QLatin1String("Selection") || a->menuText == QLatin1String("KeyPress"))
            recordCells(
                a, scales, -1, { MoodColumn::Scale }, tableEntryName(SharedTableChange::Table::Scales));
        else
            recordListChange(SharedTableChange::Table::Scales, a);
    });
    connect(AddScaleButtonCanvas, &ButtonCanvas::Action, this, [this] {
        // The list gets the focus before the question is asked. Afterwards the Delete command also
        // finds its way here, because clear() goes by which list has the focus.
        ScalesListbox->setFocus(Qt::OtherFocusReason);
        AddScale();
    });
    connect(RemoveScaleButtonCanvas, &ButtonCanvas::Action, this, [this] {
        ScalesListbox->setFocus(Qt::OtherFocusReason);
        DeleteScale(selectedRows(ScalesListbox));
    });

    patterns->events.CellAction = [this](int row, int column) {
        ErrorReporter::Guarded([&] {
            // Columns 0 to 2 are the tick boxes, and the column number is the instrument's number.
            // A tick changes the mood, not the pattern table, so it must not reach setPatternText.
            if (column >= 0 && column < 3) {
                SetNotePatternCheckbox(column, row, NotePatternListbox->CellCheck(row, column));
                return;
            }
            m_edit.setPatternText(row, NotePatternListbox->Cell(row, 3), NotePatternListbox->Cell(row, 4));
            // A new name must also appear in the three instruments' pattern menus. They are set up
            // again with the names and with the pattern each instrument has, held between 0 and
            // the last pattern. Changed notes in column 4 leave the menus as they are.
            if (column == 3)
                for (int i = 0; i < 3; ++i)
                    m_window.instrumentPage->notePatternSelectButton[size_t(i)]->SetUp(
                        MoodEditing::notePatternNames(),
                        m_edit.wholeLimited(
                            mood(), MoodColumn::NotePattern + i, 0, m_edit.patternCount() - 1));
        });
    };
    patterns->events.Change = [this] { updatePatternButtons(); };
    for (int i = 0; i < 3; ++i)
        reloadOnUndo({ MoodColumn::NoteMethod + i, MoodColumn::NotePattern + i });
    // A tick in column i writes instrument i's note method and pattern.
    connect(patterns, &UndoableListboxPlus::Modified, this, [this, patterns](const UndoableActionPtr& a) {
        const auto* cell = dynamic_cast<const ChangeAction*>(a.get());
        const QString what = tableEntryName(SharedTableChange::Table::Patterns);
        // pos2 is the column and so the instrument: a tick in column 1 is recorded for NoteMethod
        // + 1 and NotePattern + 1. An action that is no ChangeAction gives a null cell and is
        // handled as a change of the list.
        if (a->menuText == QLatin1String("Checkbox") && cell != nullptr && cell->pos2 >= 0 && cell->pos2 < 3)
            recordCells(a, patterns, -1,
                { MoodColumn::NoteMethod + cell->pos2, MoodColumn::NotePattern + cell->pos2 }, what);
        else
            recordListChange(SharedTableChange::Table::Patterns, a);
    });
    connect(AddPatternButtonCanvas, &ButtonCanvas::Action, this, [this] {
        NotePatternListbox->setFocus(Qt::OtherFocusReason);
        AddNotePattern();
    });
    connect(RemovePatternButtonCanvas, &ButtonCanvas::Action, this, [this] {
        NotePatternListbox->setFocus(Qt::OtherFocusReason);
        DeleteNotePattern(selectedRows(NotePatternListbox));
    });
    for (int i = 0; i < 3; ++i) {
        UndoableButtonCanvas* b = SelectInstPatternButton[size_t(i)];
        b->ButtonType = 1;
        b->setAccessibleName(QStringLiteral("Instrument %1 uses the highlighted pattern").arg(i + 1));
        connect(b, &ButtonCanvas::Action, this, [this, i, b] {
            // Only a click may write to the mood. updatePatternButtons clears this flag each time
            // it sets the boxes from the model, so an Action that follows without a click ends
            // here.
            if (!b->userClicked)
                return;
            // With no pattern highlighted ListIndex is negative, and SetNotePatternButton returns
            // without a change.
            ErrorReporter::Guarded([&] { SetNotePatternButton(i, NotePatternListbox->ListIndex()); });
            // The keys go on to the patterns: the box's new state is said
            // with them, where the reader says the list alone.
            ControlAccessibility::tellChangeAsFocusMovesTo(b, NotePatternListbox);
            NotePatternListbox->setFocus(Qt::OtherFocusReason);
        });
        // One click can write both the method and the pattern number, so both cells belong to the
        // button's undo entry.
        bindCells(b, -1, { MoodColumn::NoteMethod + i, MoodColumn::NotePattern + i },
            QStringLiteral("Select Inst Pattern"));
    }

    // The pattern menus' help names the pattern shown, or how to enable them.
    auto* help = new HelpRefresher(this, [this](QObject* watched) {
        // The watched object is matched by its address to find the instrument whose help is to be
        // written.
        for (int i = 0; i < 3; ++i)
            if (watched == m_window.instrumentPage->notePatternSelectButton[size_t(i)])
                m_window.instrumentPage->notePatternSelectButton[size_t(i)]->setToolTip(notePatternHelp(i));
    });
    // The instrument page's buttons must exist by now, so that page has to be built before this
    // one is wired.
    for (UndoableListButton* b : m_window.instrumentPage->notePatternSelectButton)
        b->installEventFilter(help);
}

bool SharedPage::clear()
{
    // This page is at index 1. On another page the command is left to the caller.
    if (m_window.PagePanel1->currentIndex() != 1)
        return false;
    if (ScalesListbox->hasFocus()) {
        DeleteScale(selectedRows(ScalesListbox));
        // True means that the command was meant for this list, even if the user then answers no or
        // nothing was highlighted.
        return true;
    }
    if (NotePatternListbox->hasFocus()) {
        DeleteNotePattern(selectedRows(NotePatternListbox));
        return true;
    }
    return false;
}

void SharedPage::AddScale()
{
    ErrorReporter::Guarded([&] {
        // The row is settled before the question, so that the scale named there is the one
        // insertScale gets.
        int r = ScalesListbox->ListIndex();
        if (r < 0)
            r = m_edit.scale(mood());
        const QString question = QStringLiteral("Do You Want to ADD a Scale before the highlighted Scale \"")
            + m_edit.scaleName(r) + QStringLiteral("\" ?");
        // Only the answer 1 goes on; any other leaves the scales untouched.
        if (Ask::Sheet(question, QStringLiteral(" "), QStringLiteral("Add"), Ask::kAskNote, &m_window) != 1)
            return;
        // insertScale answers the row to highlight, and the list is refilled from the model, not
        // patched.
        SetupScalesListbox(m_edit.insertScale(r));
    });
}

void SharedPage::DeleteScale(const std::vector<int>& rows)
{
    ErrorReporter::Guarded([&] {
        // This test must come first: rows.front() below needs at least one row.
        if (rows.empty()) {
            QApplication::beep();
            return;
        }
        // At least one scale has to remain, because every mood refers to one by number. Of 5
        // scales, 4 can go at once; a selection of all 5 is refused as a whole and nothing is
        // deleted.
        if (int(rows.size()) >= m_edit.scaleCount()) {
            Ask::Sheet(QStringLiteral("You CAN'T DELETE the last Scale!"),
                QStringLiteral("This can NOT be undone!"), QStringLiteral("Oops!"), Ask::kCautionOk, &m_window, true);
            return;
        }
        const QString question = deleteQuestion(rows, m_edit.scaleName(rows.front()), QStringLiteral("Scales"));
        if (Ask::Sheet(
                question, QStringLiteral("This can NOT be undone!"), QStringLiteral("Delete"), Ask::kAskCaution, &m_window)
            != 1)
            return;
        // A negative answer gives no row to show, and the list is then not refilled.
        const int row = m_edit.deleteScales(rows);
        if (row >= 0)
            SetupScalesListbox(row);
    });
}

void SharedPage::AddNotePattern()
{
    ErrorReporter::Guarded([&] {
        const int h = NotePatternListbox->ListIndex();
        // Unlike AddScale there is no row to fall back on: a mood has one scale, but its three
        // instruments may each have another pattern.
        if (h < 0) {
            QApplication::beep();
            return;
        }
        const QString question = QStringLiteral("Do You Want to ADD a note pattern before the highlighted pattern \"")
            + MoodEditing::notePatternNames().value(h) + QStringLiteral("\" ?");
        if (Ask::Sheet(question, QStringLiteral(" "), QStringLiteral("Add"), Ask::kAskNote, &m_window) != 1)
            return;
        const int row = m_edit.insertPattern(h);
        // The insertion shifts the numbers of later patterns, so the menus and the buttons are
        // refreshed along with the list.
        refreshPatterns(row);
    });
}

void SharedPage::DeleteNotePattern(const std::vector<int>& rows)
{
    ErrorReporter::Guarded([&] {
        if (rows.empty()) {
            QApplication::beep();
            return;
        }
        // The same rule as for scales: one pattern must remain. It also keeps patternCount() - 1,
        // the upper limit used throughout this page, from falling below 0 through a delete.
        if (int(rows.size()) >= m_edit.patternCount()) {
            Ask::Sheet(QStringLiteral("You CAN'T DELETE the last Note Pattern!"),
                QStringLiteral("This can NOT be undone!"), QStringLiteral("Oops!"), Ask::kCautionOk, &m_window, true);
            return;
        }
        const QString question
            = deleteQuestion(rows, MoodEditing::notePatternNames().value(rows.front()), QStringLiteral("Note Patterns"));
        if (Ask::Sheet(
                question, QStringLiteral("This can NOT be undone!"), QStringLiteral("Delete"), Ask::kAskCaution, &m_window)
            != 1)
            return;
        // As with scales, a negative row means there is nothing to show again.
        const int row = m_edit.deletePatterns(rows);
        if (row >= 0)
            refreshPatterns(row);
    });
}

void SharedPage::refreshPatterns(int row)
{
    // Brings everything that shows patterns in line with the model. The list comes first, since
    // the row to highlight must exist in its new content, and the buttons come last, since they
    // read the highlight.
    SetupNotePatternListbox();
    // A row outside the list, such as the -1 a sort passes when nothing was highlighted, leaves
    // the highlight that SetupNotePatternListbox made.
    if (row >= 0 && row < NotePatternListbox->RowCount())
        NotePatternListbox->setRowInMiddle(row);
    const int last = m_edit.patternCount() - 1;
    for (int i = 0; i < 3; ++i)
        m_window.instrumentPage->notePatternSelectButton[size_t(i)]->SetUp(MoodEditing::notePatternNames(),
            m_edit.wholeLimited(mood(), MoodColumn::NotePattern + i, 0, last));
    updatePatternButtons();
}

void SharedPage::updatePatternButtons()
{
    // A button is on when its instrument in the edited mood uses the highlighted pattern. Without
    // a highlight all three are off, and the model is not asked about row -1.
    const int h = NotePatternListbox->ListIndex();
    for (int i = 0; i < 3; ++i) {
        ButtonCanvas* b = SelectInstPatternButton[size_t(i)];
        b->setValue(h >= 0 && m_edit.usesPatternThisPattern(mood(), i, h));
        b->userClicked = false;
    }
}

// The instrument's method and pattern controls show what the mood now holds.
void SharedPage::showNoteChoice(int i)
{
    const size_t k = size_t(i);
    const int method = m_edit.noteMethodPosition(mood(), i);
    m_window.instrumentPage->NoteSelectMethodButton[k]->SetValue(method);
    const int last = m_edit.patternCount() - 1;
    m_window.instrumentPage->notePatternSelectButton[k]->SetValue(
        m_edit.wholeLimited(mood(), MoodColumn::NotePattern + i, 0, last));
    // Also decides which help the menu gives, since notePatternHelp goes by the enabled state.
    m_window.instrumentPage->notePatternSelectButton[k]->setEnabled(
        method == MoodEditing::patternBasedPosition());
}

void SharedPage::SetNotePatternCheckbox(int i, int row, bool checked)
{
    // The row and the instrument index the model and the button arrays below, so anything out of
    // range is dropped before the first write.
    if (row < 0 || row >= m_edit.patternCount() || i < 0 || i > 2)
        return;
    const int patternBased = MoodEditing::patternBasedPosition();
    if (checked) {
        // The state of all three instruments is remembered before the writes below, and each tick
        // overwrites it. Say an instrument has another method, at position m, and pattern 5:
        // ticking row 8 keeps m and 5, and unticking gives both back. If row 9 is ticked in
        // between, the pattern based method and pattern 8 are kept instead, and unticking then
        // gives method 0 and pattern 8.
        for (int k = 0; k < 3; ++k) {
            m_checkMethod[{ mood(), k }] = m_edit.noteMethodPosition(mood(), k);
            m_checkPattern[{ mood(), k }]
                = m_edit.wholeLimited(mood(), MoodColumn::NotePattern + k, 0, m_edit.patternCount() - 1);
        }
        m_edit.setNoteMethodPosition(mood(), i, patternBased);
        m_edit.setNotePattern(mood(), i, row);
    } else {
        // Without an earlier tick for this mood and instrument the method becomes 0.
        const auto it = m_checkMethod.find({ mood(), i });
        int method = it == m_checkMethod.end() ? 0 : it->second;
        // Unticking never leaves the instrument on patterns without a tick.
        if (method == patternBased)
            method = 0;
        m_edit.setNoteMethodPosition(mood(), i, method);
        // The pattern it had comes back too; patterns added or deleted since
        // may have made the remembered number too large.
        if (const auto p = m_checkPattern.find({ mood(), i }); p != m_checkPattern.end())
            m_edit.setNotePattern(mood(), i, std::clamp(p->second, 0, m_edit.patternCount() - 1));
    }
    // The model is final by now; both calls read it back, so they must follow the writes.
    showNoteChoice(i);
    updatePatternButtons();
}

void SharedPage::SetNotePatternButton(int i, int p)
{
    if (p < 0 || p >= m_edit.patternCount() || i < 0 || i > 2)
        return;
    const int patternBased = MoodEditing::patternBasedPosition();
    const int d = m_edit.noteMethodPosition(mood(), i);
    // The instrument already uses this pattern, so the click takes it off. Only the method goes
    // back; the pattern number stays in the mood, whereas unticking a box in the list restores
    // that too.
    if (m_edit.usesPatternThisPattern(mood(), i, p)) {
        const auto it = m_buttonMethod.find({ mood(), i });
        int method = it == m_buttonMethod.end() ? 0 : it->second;
        if (method == patternBased)
            method = 0;
        m_edit.setNoteMethodPosition(mood(), i, method);
    } else {
        // Only a method other than the pattern based one is remembered, so going from pattern to
        // pattern keeps the method from before the first. An instrument at method m takes pattern
        // 3 and m is stored; it takes pattern 6 and m stays; clicking again on 6 gives m back.
        if (d != patternBased)
            m_buttonMethod[{ mood(), i }] = d;
        m_edit.setNoteMethodPosition(mood(), i, patternBased);
        m_edit.setNotePattern(mood(), i, p);
    }
    // The button bypassed the list, so the ticks in the instrument's column are redone from the
    // model: all are cleared, then the one in use is set, if the instrument is still on patterns.
    const bool uses = m_edit.usesPattern(mood(), i);
    const int last = m_edit.patternCount() - 1;
    for (int r = 0; r <= last; ++r)
        if (NotePatternListbox->CellCheck(r, i))
            NotePatternListbox->setCellCheck(r, i, false);
    if (uses)
        NotePatternListbox->setCellCheck(
            m_edit.wholeLimited(mood(), MoodColumn::NotePattern + i, 0, last), i, true);
    showNoteChoice(i);
    updatePatternButtons();
}

QString SharedPage::tableEntryName(SharedTableChange::Table table)
{
    return table == SharedTableChange::Table::Scales ? QStringLiteral("Scales")
                                                     : QStringLiteral("Note Pattern");
}

void SharedPage::recordListChange(SharedTableChange::Table table, const UndoableActionPtr& action)
{
    const QString what = tableEntryName(table);
    // A drag is recorded with the order it applies (see wireEditing).
    if (action->menuText == QLatin1String("Drag"))
        return;
    // Null when the action is of another type, so that only a real cell edit is read as typing
    // below.
    const auto* typed = dynamic_cast<const CellChangeAction*>(action.get());
    if (action->menuText != QLatin1String("Typing") || typed == nullptr) {
        // The highlight: it changes no mood, and the list puts it back.
        recordUndo(-1, action, what);
        return;
    }
    // A row's name and text as they were: the row text before the typing.
    const QStringList fields = typed->oldContents.toString().split(QLatin1Char('\t'));
    // The row's text has its columns parted by tabs, so a field's index is its column number. A
    // scale row of an empty column 0, "Major" and "C D E" splits into three fields, and fields 1
    // and 2 are its name and notes. value() gives an empty string where the text has fewer fields.
    const int first = table == SharedTableChange::Table::Scales ? 1 : 3;
    // Carries the texts from before the edit and an empty order, which sets it apart from the
    // entry a drag makes.
    m_window.cellUndo()->reportTable(
        { table, typed->pos, fields.value(first), fields.value(first + 1), {} }, what, action->menuText);
}
