/*
 * Shows the pictures as rows of a list and turns what the user does there into changes of
 * SceneState. Cell edits, drags and sorts go through cellAction, moveRows and sortByColumn to the
 * scenes; SetupScenesListbox then fills the list again wherever the order changed. SceneState's
 * signals bring in changes made elsewhere, and m_ownChange keeps the window from answering its own
 * reordering as if it were foreign. SceneListUndo records edits by picture number, so the history
 * is cleared when numbers change outside it. Rows count from 0, pictures from 1.
 */
#include "windows/pictures/scene_list_window.h"

#include "controls/listbox/listbox_model.h"
#include "controls/listbox/listbox_plus.h"
#include "controls/widgets/add_remove_buttons.h"
#include "pictures/picture_store.h"
#include "pictures/scene_state.h"
#include "platform/background_drag.h"
#include "platform/window_toggles.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_keyboard.h"
#include "services/desktop/window_stacking.h"
#include "services/global_methods.h"
#include "services/my_msg.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/controls/undoable_listbox.h"
#include "windows/pictures/add_pic_window.h"
#include "windows/pictures/scene_commands.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace {

const QSize kListMinimum(280, 155);
// CellDrawnText recognises the current picture's row by comparing with this text, so column 0 has
// to be written from this constant.
const QString kArrowPointer = QStringLiteral(" ") + QChar(0x2794);

// One change of the list the user can take back.
class SceneListAction final : public UndoableAction {
public:
    enum class Kind { Title, Time, Mark, Drag };
    SceneListAction(UndoProvider* sender, Kind actionKind)
        : UndoableAction(sender)
        , kind(actionKind)
    {
    }
    QString ClassName() const override { return QStringLiteral("SceneListAction"); }
    Kind kind;
    // Picture number counted from 1; it stays 0 for a Drag, which uses order instead. The type
    // held by before and after follows the kind: text for Title, a whole number for Time, true or
    // false for Mark.
    int picture = 0;
    QVariant before;
    QVariant after;
    std::vector<int> order; // Drag: the order the drag made
};

} // namespace

// Records the list's changes in the window's history and takes them back.
class SceneListUndo final : public QObject, public UndoProvider {
public:
    explicit SceneListUndo(SceneListWindow& window)
        : QObject(&window)
        , m_window(window)
    {
    }
    void report(SceneListAction::Kind kind, int picture, const QVariant& before, const QVariant& after)
    {
        auto action = std::make_shared<SceneListAction>(this, kind);
        action->picture = picture;
        action->before = before;
        action->after = after;
        FireModifiedEvent(action, kind == SceneListAction::Kind::Mark ? QStringLiteral("Checkbox") : QStringLiteral("Typing"));
    }
    void reportDrag(const std::vector<int>& order)
    {
        auto action = std::make_shared<SceneListAction>(this, SceneListAction::Kind::Drag);
        action->order = order;
        FireModifiedEvent(action, QStringLiteral("Drag"));
    }
    // Puts the old value back and reports the reverse step as a new action with the values
    // swapped, so undoing that one restores the change. If picture 3 went from "A" to "B", this
    // sets "A" and records a step from "B" to "A". Actions of another type are ignored.
    void Undo(const UndoableActionPtr& undone) override
    {
        const auto* a = dynamic_cast<const SceneListAction*>(undone.get());
        if (a == nullptr)
            return;
        SceneState& scenes = m_window.m_scenes;
        const int n = a->picture;
        switch (a->kind) {
        case SceneListAction::Kind::Title:
            scenes.setTitle(n, a->before.toString());
            break;
        case SceneListAction::Kind::Time:
            scenes.setDisplayTime(n, a->before.toInt());
            break;
        case SceneListAction::Kind::Mark:
            scenes.setMarked(n, a->before.toBool());
            break;
        case SceneListAction::Kind::Drag: {
            // An order lists, for each new place, the number the picture had before. After a drag
            // with order 2, 3, 1 the way back is 3, 1, 2. The reverse is recorded only if the
            // pictures really moved.
            const std::vector<int> back = PictureStore::InverseOrder(a->order);
            if (m_window.applyOrder(back, m_window.ScenesListbox->ListIndex(), false))
                reportDrag(back);
            return;
        }
        }
        m_window.SetupScenesListbox(n - 1, true);
        report(a->kind, n, a->after, a->before);
    }
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override
    {
        action->menuText = menuText;
        // Code 2 marks both files for the deferred save, which writes the picture data too.
        m_window.uMgr()->MakeUndo2(action, QStringLiteral("Picture"), UndoStack::kSaveBoth);
    }
    void EndCurrentAction() override { }
    QString ClassName() const override { return QStringLiteral("SceneListUndo"); }

private:
    SceneListWindow& m_window;
};

SceneListWindow::SceneListWindow(SceneState& scenes, AddPicWindow& importer, QWidget* parent)
    : UndoWindow(0, parent)
    , m_scenes(scenes)
    , m_importer(importer)
{
    setObjectName(QStringLiteral("SceneListWindow"));
    setWindowTitle(QStringLiteral("Picture List"));
    setMinimumSize(kListMinimum);
    setMaximumSize(32000, 32000);
    resize(kListMinimum);
    skipPrompt = true;
    BackgroundDrag::install(this);
    m_undo = new SceneListUndo(*this);
    buildControls();
    // It opens with the focus on the list of pictures, where Space pauses;
    // the menu bar's keys act here.
    WindowKeyboard::setUp(this, { .firstFocus = [this] { return ScenesListbox; }, .menuKeys = true });

    // A hidden list can skip this, because StartUp fills it completely when it is opened again.
    connect(&m_scenes, &SceneState::pictureShown, this, [this](int n) {
        if (isVisible())
            UpdateScenesListbox(n);
    });
    // The flag is up while applyOrder runs. Without it a drag would clear the very history it is
    // about to be entered in, and the list would be filled twice.
    connect(&m_scenes, &SceneState::storeChanged, this, [this] {
        if (m_ownChange)
            return;
        // Numbers changed under the history's entries: none may reach another picture.
        uMgr()->ResetUndo();
        if (isVisible())
            SetupScenesListbox(m_scenes.picNum() - 1, false);
    });
    connect(&m_scenes, &SceneState::timerChanged, this, [this] { UndoWindow::EnableMenuItems(); });
}

SceneListWindow::~SceneListWindow() = default;

void SceneListWindow::buildControls()
{
    ScenesListbox = new UndoableListboxPlus(this);
    ScenesListbox->setObjectName(QStringLiteral("ScenesListbox"));
    ScenesListbox->setGeometry(0, 0, 280, 95);
    ScenesListbox->setColumnCount(3);
    ScenesListbox->setHasHeading(true);
    ScenesListbox->setHeading(0, QStringLiteral(" "));
    ScenesListbox->setHeading(1, QStringLiteral("Timer"));
    ScenesListbox->setHeading(2, QStringLiteral("Picture Name"));
    ScenesListbox->setColumnWidths(QStringLiteral("25, 80, *"));
    for (int c = 0; c < 3; ++c)
        ScenesListbox->setColumnAlignment(c, ListboxTypes::AlignCenter);
    ScenesListbox->setColumnType(1, ListboxTypes::TypeCheckbox);
    ScenesListbox->setSelectionType(Listbox::SelectionMultiple);
    ScenesListbox->setEnableDragReorder(true);
    ScenesListbox->setScrollBarVertical(true);
    // These are the formats behind QMimeData's hasUrls and hasImage, the two things
    // SceneCommands::canTake looks for; the two places have to agree.
    ScenesListbox->acceptDropType(QStringLiteral("text/uri-list"));
    ScenesListbox->acceptDropType(QStringLiteral("application/x-qt-image"));
    ScenesListbox->firstEditCol = 1;
    ScenesListbox->lastEditCol = 2;
    ScenesListbox->CellCol = 2;
    ScenesListbox->setSortedColumn(-1);
    ScenesListbox->setToolTip(QStringLiteral(
        "Check a box to add that Picture to the timer list. Double-click a row to select that Picture and "
        "optionally close the window, or press return to select and return again to close"));
    ScenesListbox->setAccessibleName(QStringLiteral("Pictures"));
    ScenesListbox->events.CellDrawnText = [this](int row, int column) {
        return column == 0 && ScenesListbox->Cell(row, 0) == kArrowPointer ? QStringLiteral("Showing")
                                                                           : QString();
    };
    ScenesListbox->UndoChangeEvent = true;
    ScenesListbox->UndoKeys = true;
    connect(ScenesListbox, &UndoableListboxPlus::Modified, this, [this](const UndoableActionPtr& action) {
        // Typing, check boxes and drags are recorded by what they did to the
        // pictures (SceneListUndo), which also survives the list's refills;
        // the list's own record of them would be a second entry.
        if (dynamic_cast<const CellChangeAction*>(action.get()) != nullptr
            || dynamic_cast<const MoveAction*>(action.get()) != nullptr)
            return;
        uMgr()->MakeUndo2(action, QStringLiteral("Picture"), UndoStack::kSaveBoth);
    });

    if (QItemSelectionModel* selection = ScenesListbox->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { reportHighlight(); });

    Listbox::Events& e = ScenesListbox->events;
    e.CellAction = [this](int row, int column) { cellAction(row, column); };
    e.KeyDown = [this](const QString& key) { return keyDown(key); };
    e.DoubleClick = [this] { doubleClick(); };
    // The list hands the place among the rows that stay (it has already
    // taken out the dragged rows above the drop line), as moveRows wants it.
    e.DragReorderRows = [this](int position, int) {
        moveRows(selectedRows(), position);
        return true;
    };
    e.HeaderPressed = [this](int column) {
        sortByColumn(column);
        return true;
    };
    e.ConstructContextualMenu = [this](QMenu& menu, int, int) {
        fillContextMenu(menu);
        return true;
    };
    e.ContextualMenuAction = [this](QAction* chosen) {
        if (chosen != nullptr)
            contextMenuAction(chosen->text());
        return true;
    };
    // False lets the drag in, which is why the test for what the list takes is negated.
    e.DragEnter = [](DragItem& drag, Qt::DropAction) {
        // Rows of the list itself reorder; files and pictures are taken in.
        return !(drag.data() != nullptr
            && (drag.data()->hasFormat(Listbox::kRowsMimeType) || SceneCommands::canTake(drag.data())));
    };
    // The list's own rows are left to DragReorderRows; letting them through here would treat a
    // reordering as pictures coming in.
    e.DropObject = [this](DragItem& drag, Qt::DropAction) {
        if (drag.data() != nullptr && !drag.data()->hasFormat(Listbox::kRowsMimeType))
            SceneCommands::AddDroppedPictures(m_scenes, m_importer, drag.data(), this);
    };

    AddRemoveScenesButton = new AddRemoveButtons(this);
    AddRemoveScenesButton->setObjectName(QStringLiteral("AddRemoveScenesButton"));
    AddRemoveScenesButton->setGeometry(10, 100, 45, 22);
    AddRemoveScenesButton->setToolTip(QStringLiteral("Add or remove Pictures from the list"));
    AddRemoveScenesButton->setHalfNames(
        QStringLiteral("Add Pictures to the list"), QStringLiteral("Remove Pictures from the list"));
    connect(AddRemoveScenesButton, &AddRemoveButtons::Add, this,
        [this] { SceneCommands::AddFilePictures(m_importer, this); });
    connect(AddRemoveScenesButton, &AddRemoveButtons::Remove, this, &SceneListWindow::Clear);

    PictureCount = new QLabel(this);
    PictureCount->setObjectName(QStringLiteral("PictureCount"));
    PictureCount->setGeometry(78, 100, 125, 20);
    PictureCount->setAlignment(Qt::AlignCenter);

    CloseOptionCheckbox = new UndoableCheckBox(QStringLiteral("Close window on double-click"), this);
    CloseOptionCheckbox->setObjectName(QStringLiteral("CloseOptionCheckbox"));
    CloseOptionCheckbox->setGeometry(10, 127, 185, 20);
    QFont small = CloseOptionCheckbox->font();
    small.setPixelSize(10);
    CloseOptionCheckbox->setFont(small);
    connect(CloseOptionCheckbox, &UndoableCheckBox::Action, this,
        [this] { m_scenes.setCloseOption(CloseOptionCheckbox->isChecked()); });
    // The option is a preference, so its undo step asks for kSavePrefs, while picture changes ask
    // for kSaveBoth.
    connect(CloseOptionCheckbox, &UndoableCheckBox::Modified, this,
        [this](const UndoableActionPtr& action) { uMgr()->MakeUndo2(action, QStringLiteral("Close window"), UndoStack::kSavePrefs); });

    CloseSceneListButton = new QPushButton(QStringLiteral("Close"), this);
    CloseSceneListButton->setObjectName(QStringLiteral("CloseSceneListButton"));
    CloseSceneListButton->setGeometry(200, 127, 60, 20);
    CloseSceneListButton->setDefault(true);
    CloseSceneListButton->setToolTip(QStringLiteral("Close the list window"));
    QFont buttonFont = CloseSceneListButton->font();
    buttonFont.setPixelSize(13);
    CloseSceneListButton->setFont(buttonFont);
    connect(CloseSceneListButton, &QPushButton::clicked, this, &QWidget::close);
}

// Works from the difference to the minimum size and repeats the positions given in buildControls,
// so both must be changed together. At 400 by 255 the differences are 120 and 100: the list
// becomes 400 by 195 and the Close button moves to 320, 227.
void SceneListWindow::layoutControls()
{
    const int dw = width() - kListMinimum.width();
    const int dh = height() - kListMinimum.height();
    ScenesListbox->setGeometry(0, 0, 280 + dw, 95 + dh);
    AddRemoveScenesButton->move(10, 100 + dh);
    PictureCount->setGeometry(78, 100 + dh, 125 + dw, 20);
    CloseOptionCheckbox->move(10, 127 + dh);
    CloseSceneListButton->move(200 + dw, 127 + dh);
}

// layoutControls uses the controls without checking them. The constructor resizes before they
// exist, but Qt holds back the resize event of a window not yet shown, so it arrives after
// buildControls.
void SceneListWindow::resizeEvent(QResizeEvent* event)
{
    UndoWindow::resizeEvent(event);
    layoutControls();
}

void SceneListWindow::showEvent(QShowEvent* event)
{
    UndoWindow::showEvent(event);
    reportHighlight();
}

void SceneListWindow::hideEvent(QHideEvent* event)
{
    UndoWindow::hideEvent(event);
    reportHighlight();
}

// Tells the scenes which row is highlighted, or -1 while the window is hidden. Showing, hiding and
// selection changes all lead here; isVisible() already has its new value when a call to show() or
// hide() sends its event.
void SceneListWindow::reportHighlight()
{
    m_scenes.setHighlightedRow(isVisible() ? ScenesListbox->ListIndex() : -1);
}

// Opens the list or brings an open one forward. A stored size below the minimum is raised side by
// side: 200 by 300 becomes 280 by 300. The exchange sets m_opened and returns its old value, so
// firstOpening goes out once per window object. The refill makes up for the pictureShown signals
// ignored while hidden.
void SceneListWindow::StartUp()
{
    resize(m_scenes.listWindowSize().expandedTo(kListMinimum));
    // An open list stays where it is, and a list opened again where it was.
    if (!std::exchange(m_opened, true))
        Q_EMIT firstOpening(this);
    GlobalMethods::SetWindowAlpha(this, m_scenes.windowOpacity());
    CloseOptionCheckbox->setChecked(m_scenes.closeOption());
    if (!m_scenes.showListWindow())
        m_scenes.setShowListWindow(true);
    show();
    raise();
    KeyboardRequests::askFor(this);
    SetupScenesListbox(-1, false);
    ScenesListbox->InitListboxUndo();
}

// Rebuilds the rows from the scenes, which puts picture n in row n - 1. A negative row selects the
// current picture and centres it; any other is limited to the last row, so row 7 with 5 pictures
// selects row 4. An empty store leaves nothing selected. Unless keepSortMark is set, the heading
// loses its sort mark.
void SceneListWindow::SetupScenesListbox(int row, bool keepSortMark)
{
    UndoableListboxPlus& list = *ScenesListbox;
    // A refill is the program's: the rows it selects are not the user's choice.
    list.userChanged = false;
    list.DeleteAllRows();
    const int count = m_scenes.sceneCount();
    const int current = m_scenes.picNum();
    for (int n = 1; n <= count; ++n) {
        const int r = list.AddRow({ n == current ? kArrowPointer : QStringLiteral(" "),
            GlobalMethods::MinSec(m_scenes.displayTime(n)), m_scenes.title(n) });
        list.setCellCheck(r, 1, m_scenes.isMarked(n));
        list.setCellAlignment(r, 2, ListboxTypes::AlignLeft);
        // The tag remembers the row's place before a sort; sortByColumn reads it afterwards to
        // learn where each picture came from.
        list.setCellTag(r, 0, r);
    }
    if (count < 1)
        list.setListIndex(-1);
    else if (row < 0) {
        list.setListIndex(current - 1);
        list.setRowInMiddle(current - 1);
    } else {
        list.setListIndex(std::min(row, count - 1));
    }
    if (!keepSortMark)
        list.setSortedColumn(-1);
    PictureCount->setText(QStringLiteral("%1 pictures").arg(count));
    PictureCount->setAccessibleName(PictureCount->text());
}

// Moves the arrow by rewriting column 0 alone, which spares the list a refill when another picture
// is shown. A number outside the rows is ignored.
void SceneListWindow::UpdateScenesListbox(int n)
{
    ListboxPlus& list = *ScenesListbox;
    if (n < 1 || n > list.RowCount())
        return;
    list.setRowInMiddle();
    for (int r = 0; r < list.RowCount(); ++r)
        list.setCell(r, 0, r == n - 1 ? kArrowPointer : QStringLiteral(" "));
}

// The rows come out in ascending order, counted from 0, as DeleteScene and moveRows receive them.
std::vector<int> SceneListWindow::selectedRows() const
{
    std::vector<int> rows;
    for (int r = 0; r < ScenesListbox->RowCount(); ++r)
        if (ScenesListbox->Selected(r))
            rows.push_back(r);
    return rows;
}

void SceneListWindow::SelectAllScenes()
{
    ListboxPlus& list = *ScenesListbox;
    list.setFocus();
    list.setUpdatesEnabled(false);
    for (int r = 0; r < list.RowCount(); ++r)
        list.setSelected(r, true);
    list.setUpdatesEnabled(true);
    list.setFocus();
}

void SceneListWindow::Clear()
{
    // The row is read before the deletion, because the refill that follows selects another one.
    // Deleting the last of 5 pictures keeps row 4, which is then limited to row 3.
    const int keep = ScenesListbox->ListIndex();
    SceneCommands::DeleteScene(m_scenes, selectedRows(), this);
    // The list was filled again from the store; the same row stays selected.
    if (keep >= 0 && m_scenes.sceneCount() > 0)
        ScenesListbox->setListIndex(std::min(keep, m_scenes.sceneCount() - 1));
}

// Column 1 holds both the check box and the display time: -1 stands for checked, -2 for unchecked,
// and other values are taken as a time. Changes are reported only when the scenes' value differs
// from before, so an edit without effect makes no undo step. The report is also what marks the
// files for saving.
void SceneListWindow::cellAction(int row, int column)
{
    const int n = row + 1;
    if (column == 1) {
        const int v = ScenesListbox->getTimerCellValue(row, 1);
        if (v == -1 || v == -2) {
            const bool marked = v == -1;
            if (marked != m_scenes.isMarked(n)) {
                m_scenes.setMarked(n, marked);
                m_undo->report(SceneListAction::Kind::Mark, n, !marked, marked);
            }
        } else {
            // The result is read back from the scenes rather than taken from the cell, so the
            // history holds the time that was stored.
            const int before = m_scenes.displayTime(n);
            m_scenes.setDisplayTime(n, v);
            if (before != m_scenes.displayTime(n))
                m_undo->report(SceneListAction::Kind::Time, n, before, m_scenes.displayTime(n));
        }
    } else if (column == 2) {
        const QString before = m_scenes.title(n);
        m_scenes.setTitle(n, ScenesListbox->Cell(row, 2));
        if (before != m_scenes.title(n))
            m_undo->report(SceneListAction::Kind::Title, n, before, m_scenes.title(n));
    }
}

// True means the key has been dealt with here, false leaves it to the list. Return works in two
// steps: with picture 2 showing and row 4 highlighted, the first press shows picture 5 and the
// second, now on the current picture, closes the window. With no row highlighted it closes at
// once.
bool SceneListWindow::keyDown(const QString& key)
{
    const int row = ScenesListbox->ListIndex();
    if (key == QLatin1String("\t")) {
        Q_EMIT pictureWindowFocusAsked();
        return true;
    }
    if (key == QLatin1String("\r") || key == QLatin1String("\x03")) {
        if (row >= 0 && row + 1 != m_scenes.picNum()) {
            m_scenes.DisplayPicture(row + 1);
            return true;
        }
        // Return on the current picture is the Close button's.
        close();
        return true;
    }
    if (key == QLatin1String("\x1b")) {
        close();
        return true;
    }
    // Option-Space ticks the timer mark: Alt+Space where the desktop leaves
    // it to the program, Ctrl+Space where it takes Alt+Space for itself (as
    // in the Moods List).
    if ((key == QLatin1String(" ") || key == QString(QChar(160)))
        && (ScenesListbox->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
        if (row < 0)
            return true;
        const int n = row + 1;
        m_scenes.setMarked(n, !m_scenes.isMarked(n));
        ScenesListbox->setCellCheck(row, 1, m_scenes.isMarked(n));
        m_scenes.SavePrefsFile();
        return true;
    }
    return false;
}

void SceneListWindow::doubleClick()
{
    const int row = ScenesListbox->ListIndex();
    if (row >= 0)
        m_scenes.DisplayPicture(row + 1);
    if (m_scenes.closeOption())
        close();
}

// Hands a new order to the scenes and fills the list to match; undo, drags and sorts all come
// through here. Entry i of order is the present number of the picture that goes to place i + 1. On
// failure the refill comes before the message, since a sort has by then already rearranged the
// visible rows.
bool SceneListWindow::applyOrder(const std::vector<int>& order, int selectRow, bool keepSortMark)
{
    QString error;
    m_ownChange = true;
    const bool done = m_scenes.reorder(order, &error);
    m_ownChange = false;
    if (!done) {
        SetupScenesListbox(ScenesListbox->ListIndex(), false);
        myMsg::Sheet(
            QStringLiteral(
                "The pictures could not be put in the new order; every picture is still in its place."),
            error, QStringLiteral("OK"), myMsg::kCautionOk, this);
        return false;
    }
    SetupScenesListbox(selectRow, keepSortMark);
    // The new order is saved at once, so the data file never names the wrong files.
    m_scenes.SavePrefsFile();
    return true;
}

// newPosition counts among the rows that are not moving. With 5 pictures, rows 1 and 2 dropped at
// position 2 leave 1, 4, 5 and give the order 1, 4, 2, 3, 5. Row 2 is then the first moved
// picture, so the same number serves as the row to select.
bool SceneListWindow::moveRows(const std::vector<int>& rows, int newPosition)
{
    const int count = m_scenes.sceneCount();
    std::vector<int> order = PictureStore::BlockMoveOrder(count, rows, newPosition);
    std::vector<int> same(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        same[std::size_t(i)] = i + 1;
    // Rows dropped back where they were end here, with no reordering and no undo entry.
    if (order == same)
        return true;
    if (!applyOrder(order, newPosition, false))
        return false;
    m_undo->reportDrag(order);
    ScenesListbox->setFocus();
    return true;
}

// Sorts the visible rows first and then makes the pictures follow. Pressing the heading of the
// sorted column reverses its direction; another column keeps the direction it had, or starts with
// 1 if it had none. Column 0 and lists of fewer than two rows are left alone.
bool SceneListWindow::sortByColumn(int column)
{
    ListboxPlus& list = *ScenesListbox;
    if (column < 1 || column > 2 || list.RowCount() < 2)
        return true;
    if (list.SortedColumn() == column)
        list.setColumnSortDirection(column, -list.ColumnSortDirection(column));
    else if (list.ColumnSortDirection(column) == 0)
        list.setColumnSortDirection(column, 1);
    const int selected = list.ListIndex();
    list.setSortedColumn(column);
    list.Sort();
    std::vector<int> order;
    int selectRow = list.RowCount();
    for (int r = 0; r < list.RowCount(); ++r) {
        // Tags 2, 0, 1 from top to bottom give the order 3, 1, 2: the old third picture comes
        // first. If row 0 was selected, its tag is found in row 1, which becomes the selection.
        // With nothing selected, selectRow stays at the row count and is later limited to the last
        // row.
        const int tag = list.CellTag(r, 0).toInt();
        order.push_back(tag + 1);
        if (tag == selected && selectRow == list.RowCount())
            selectRow = r;
    }
    // The new numbers are not the history's: it starts again.
    uMgr()->ResetUndo();
    // The history had to be cleared by hand above, because the storeChanged slot does nothing
    // while applyOrder is at work.
    return applyOrder(order, selectRow, true);
}

QMenu* SceneListWindow::makeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    fillContextMenu(*menu);
    return menu;
}

void SceneListWindow::fillContextMenu(QMenu& menu)
{
    menu.addAction(QStringLiteral("Help"));
    menu.addSeparator();
    QAction* timer = menu.addAction(QStringLiteral("Picture Timer On"));
    timer->setCheckable(true);
    timer->setChecked(m_scenes.timerOn());
    menu.addAction(QStringLiteral("Next Timer Picture"));
    menu.addAction(QStringLiteral("Previous Timer Picture"));
    menu.addSeparator();
    if (ScenesListbox->ListIndex() >= 0)
        menu.addAction(QStringLiteral("Delete"));
}

// Items are recognised by their caption in lower case, so a caption changed in fillContextMenu
// must be changed here too. The timer item inverts the scenes' own state and does not read the
// item's check mark.
void SceneListWindow::contextMenuAction(const QString& text)
{
    const QString t = text.toLower();
    if (t == QLatin1String("help")) {
        WindowToggles::callForHelp(8, 1, this);
    } else if (t == QLatin1String("picture timer on")) {
        m_scenes.setTimerOn(!m_scenes.timerOn());
    } else if (t == QLatin1String("next timer picture")) {
        m_scenes.NextPic();
    } else if (t == QLatin1String("previous timer picture")) {
        m_scenes.PreviousPic();
    } else if (t == QLatin1String("delete")) {
        Clear();
    }
}

bool SceneListWindow::MenuAction(const QString& name, int index)
{
    (void)index;
    if (name == QLatin1String("EditClear")) {
        Clear();
        return true;
    }
    if (name == QLatin1String("SceneAddScenes")) {
        SceneCommands::AddFilePictures(m_importer, this);
        return true;
    }
    if (name == QLatin1String("EditCopy"))
        return true;
    if (name == QLatin1String("EditSelectAll")) {
        SelectAllScenes();
        return true;
    }
    if (name == QLatin1String("TimersSceneTimer")) {
        SceneCommands::SetupSceneTimer(m_scenes, this);
        return true;
    }
    return false;
}

// Deleting needs a highlighted row, while selecting all and the timer sheet need at least one
// picture. Adding stays available, since it is how an empty list gets its first picture.
void SceneListWindow::EnableMenuItems(MenuItemStates& items)
{
    const bool clear = !MenuCommands::DisableMenuItems && ScenesListbox->ListIndex() >= 0;
    items.setEnabled(QStringLiteral("EditClear"), clear, 0);
    items.setEnabled(QStringLiteral("EditClear"), clear, 1);
    items.setEnabled(QStringLiteral("EditCopyCustom"), false);
    items.setVisible(QStringLiteral("EditCopyCustom"), false);
    items.setEnabled(QStringLiteral("EditEditMood"), false);
    items.setEnabled(QStringLiteral("EditCopy"), ScenesListbox->editingCell);
    items.setVisible(QStringLiteral("EditCopy"), true);
    items.setEnabled(QStringLiteral("EditSelectAll"), m_scenes.sceneCount() > 0);
    items.setEnabled(QStringLiteral("SceneAddScenes"), true);
    items.setEnabled(QStringLiteral("TimersSceneTimer"), m_scenes.sceneCount() > 0);
}

// Names the same items that MenuAction answers; a command added there has to be added here as
// well.
bool SceneListWindow::HasMenuHandler(const QString& name) const
{
    return name == QLatin1String("EditClear") || name == QLatin1String("SceneAddScenes")
        || name == QLatin1String("EditCopy") || name == QLatin1String("EditSelectAll")
        || name == QLatin1String("TimersSceneTimer");
}

// These two work on the pictures as a whole. Deleting and selecting depend on this list's
// highlighted rows, so they are left out.
bool SceneListWindow::AnswersFromBehind(const QString& name) const
{
    return name == QLatin1String("SceneAddScenes") || name == QLatin1String("TimersSceneTimer");
}

// Returns false so that the close goes ahead. The size is stored while the list still counts as
// shown, and StartUp reads it at the next opening; once the flag is off, a further call changes
// nothing.
bool SceneListWindow::CancelClose(bool appQuitting)
{
    (void)appQuitting;
    if (m_scenes.showListWindow()) {
        m_scenes.storeListWindowSize(size());
        m_scenes.setShowListWindow(false);
    }
    return false;
}
