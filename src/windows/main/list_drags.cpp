// Dragging on the main window's lists: moods dragged onto a theme are added
// to it (a copy from "All Moods" or with Ctrl or Alt held, else a move out
// of the theme they came from), rows dragged within a list reorder the
// shown theme or the themes, and files dropped on the moods list are
// brought in (with Shift, a dropped mood file becomes the current one).
// Only a drag this window started counts as a mood drag: the data of
// another program's drag is never taken for one.

#include "windows/main/glimwaver_window.h"

#include "core/glimwaver_core.h"
#include "services/error_reporter.h"
#include "services/pending_saves.h"
#include "state/window_settings.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/undo_stack.h"

#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

namespace {

const QString kMoodMimeType = QStringLiteral("application/x-glimwaver-mood");

// The block of moved entries put at position among the entries that stay.
QList<int> blockMoved(const QList<int>& entries, QList<int> moving, int position)
{
    std::sort(moving.begin(), moving.end());
    QList<int> block;
    QList<int> staying;
    for (int k = 0; k < entries.size(); ++k)
        (moving.contains(k) ? block : staying) << entries.at(k);
    position = std::clamp(position, 0, static_cast<int>(staying.size()));
    QList<int> result = staying.mid(0, position);
    result << block << staying.mid(position);
    return result;
}

} // namespace

QList<int> GlimWaver::reorderedRows(const QList<int>& entries, const QList<int>& moving, int position)
{
    return blockMoved(entries, moving, position);
}

bool GlimWaver::isOwnMoodDrag(const DragItem& drag) const
{
    return drag.data() != nullptr && drag.data() == m_moodDragData && drag.data()->hasFormat(kMoodMimeType);
}

bool GlimWaver::MoodsListbox_DragRow(DragItem& drag)
{
    if (drag.drag() == nullptr)
        return false;
    auto* carried = const_cast<QMimeData*>(drag.drag()->mimeData());
    if (carried == nullptr)
        return false;
    carried->setData(kMoodMimeType, QByteArrayLiteral("999"));
    m_moodDragData = carried;
    return true;
}

bool GlimWaver::MoodsListbox_DragReorderRows(int newPosition)
{
    MoodStore& store = m_core.moods();
    const int theme = store.currentTheme();
    const QList<int> order = blockMoved(store.themeMoods(theme), MoodsListbox->MarkRows, newPosition);
    store.setThemeOrder(theme, order, uMgr());
    store.sortTimerList();
    SetupMoodsList(store.currentMood(), newPosition);
    // The list is no longer in its sort order; the column is remembered.
    if (MainWindowSettings::MoodsListSortDirection != 0) {
        MainWindowSettings::MoodsListSortDirection = 0;
        PendingSaves::SavePrefs = true;
    }
    MoodsListbox->setSortedColumn(-1);
    return true;
}

bool GlimWaver::ThemesListbox_DragReorderRows(int newPosition)
{
    const QList<int> moving = ThemesListbox->MarkRows;
    if (newPosition <= 0 || moving.isEmpty() || moving.contains(0)) {
        // "All Moods" stays first.
        beep();
        return true;
    }
    if (newPosition == ThemesListbox->ListIndex() && moving.size() == 1 && moving.first() == newPosition)
        return true;
    QList<int> themes;
    for (int t = 0; t < m_core.moods().themeCount(); ++t)
        themes << t;
    if (!m_core.moods().reorderThemes(blockMoved(themes, moving, newPosition), uMgr()))
        return true;
    // The first theme dragged becomes the current one.
    SetupThemesList(newPosition);
    ThemesListbox->setSortedColumn(-1);
    ThemesListbox->setFocus();
    return true;
}

void GlimWaver::ThemesListbox_DropObject(DragItem& drag, Qt::DropAction action)
{
    if (!isOwnMoodDrag(drag))
        return;
    m_moodDragData = nullptr;
    MoodStore& store = m_core.moods();
    const int source = store.currentTheme();
    const int target = ThemesListbox->DropRow;
    Mood2ThemeDragAbort = false;
    AddMoodsToTheme(target);
    // Ctrl is the desktop's copy at a drop; Alt stands for the Option key.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    const bool copy = source == 0 || action == Qt::CopyAction || (held & (Qt::ControlModifier | Qt::AltModifier));
    if (copy) {
        hiliteSelectedMoodThemes();
        SetupThemesList(source);
        return;
    }
    // A move: the moods now in the target leave the source theme.
    QList<int> moved;
    for (int row : MoodsListbox->MarkRows)
        if (const int mood = moodOfRow(row); mood >= 0)
            moved << mood;
    if (moved.isEmpty()) {
        SetupThemesList(source);
        return;
    }
    RemoveMoods(moved, MoodsListbox->MarkRows.first(), source, target);
}

void GlimWaver::MoodsListbox_DropObject(DragItem& drag)
{
    Mood2ThemeDragAbort = false;
    if (isOwnMoodDrag(drag))
        m_moodDragData = nullptr;
    if (!drag.hasFiles())
        return;
    const QList<QUrl> files = drag.files();
    // Shift stands for the Command key: a dropped mood file becomes current.
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    const QString first = files.isEmpty() ? QString() : files.first().toLocalFile();
    if (shift && QFileInfo(first).suffix().compare(QLatin1String("glwv"), Qt::CaseInsensitive) == 0)
        m_core.moods().switchMoodFile(first);
    else
        m_core.moods().importDroppedFiles(files);
}

void GlimWaver::installListDrags()
{
    UndoableListboxPlus& m = *MoodsListbox;
    m.setEnableDrag(true);
    m.setEnableDragReorder(true);
    m.acceptDropType(QStringLiteral("text/uri-list"));
    m.events.DragRow = [this](DragItem& drag, int) {
        return ErrorReporter::Guarded([&] { return MoodsListbox_DragRow(drag); });
    };
    m.events.DragReorderRows = [this](int position, int) {
        return ErrorReporter::Guarded([&] { return MoodsListbox_DragReorderRows(position); });
    };
    m.events.DragOver = [this](int, int, DragItem&, Qt::DropAction) {
        // Back from the themes list: the current theme's row is highlighted again.
        if (Mood2ThemeDragAbort) {
            Mood2ThemeDragAbort = false;
            ThemesListbox->HiliteRow(m_core.moods().currentTheme());
        }
        return false;
    };
    m.events.DropObject = [this](DragItem& drag, Qt::DropAction) {
        ErrorReporter::Guarded([&] { MoodsListbox_DropObject(drag); });
    };

    UndoableListboxPlus& t = *ThemesListbox;
    t.setEnableDrag(true);
    t.setEnableDragReorder(true);
    t.acceptDropType(kMoodMimeType);
    t.events.DragRow = [](DragItem&, int) { return true; };
    t.events.DragEnter = [this](DragItem& drag, Qt::DropAction) {
        // Its own rows, or moods dragged from this window; nothing else.
        const bool ownRows = drag.data() != nullptr && drag.data()->hasFormat(Listbox::kRowsMimeType)
            && !drag.data()->hasFormat(kMoodMimeType);
        return !(ownRows || isOwnMoodDrag(drag));
    };
    t.events.DragOver = [this](int, int, DragItem& drag, Qt::DropAction) {
        if (!isOwnMoodDrag(drag))
            return false;
        Mood2ThemeDragAbort = true;
        ThemesListbox->HiliteRow(ThemesListbox->DropRow);
        return false;
    };
    t.events.DropObject = [this](DragItem& drag, Qt::DropAction action) {
        ErrorReporter::Guarded([&] { ThemesListbox_DropObject(drag, action); });
    };
    t.events.DragReorderRows = [this](int position, int) {
        return ErrorReporter::Guarded([&] { return ThemesListbox_DragReorderRows(position); });
    };
}
