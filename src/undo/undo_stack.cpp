#include "undo/undo_stack.h"

#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/pending_saves.h"

#include <QDebug>

#include <algorithm>

namespace {
UndoHost* g_mainHost = nullptr;
// Every stack alive, for ResetAllUndo (main thread only).
std::vector<UndoStack*> g_stacks;

const QString kCantUndo = QStringLiteral("Can't Undo");
const QString kCantRedo = QStringLiteral("Can't Redo");

bool isInside(const QObject* object, const QObject* container)
{
    for (const QObject* p = object->parent(); p != nullptr; p = p->parent()) {
        if (p == container)
            return true;
    }
    return false;
}
} // namespace

UndoStack::UndoStack(UndoHost* window, int limit, QObject* parent)
    : QObject(parent)
    , m_undoLimit(limit)
    , m_window(window != nullptr ? window : g_mainHost)
    , m_undoText(kCantUndo)
    , m_redoText(kCantRedo)
{
    g_stacks.push_back(this);
}

UndoStack::~UndoStack()
{
    g_stacks.erase(std::remove(g_stacks.begin(), g_stacks.end(), this), g_stacks.end());
}

void UndoStack::ResetAllUndo()
{
    // By index over the live list: a listener of a stack's change that
    // closes a window (and so ends its stack) leaves no stale pointer here.
    for (size_t i = 0; i < g_stacks.size(); ++i)
        g_stacks[i]->ResetUndo();
}

void UndoStack::setMainHost(UndoHost* host)
{
    g_mainHost = host;
}

bool UndoStack::Record(const UndoableActionPtr& action, const QString& text)
{
    if (!action || action->sender() == nullptr) {
        // A programming error in the caller; the history is left as it was
        // rather than holding an entry that nothing could replay.
        qWarning("UndoStack::Record: refused an action without a live sender");
        return false;
    }
    if (!text.isEmpty())
        action->menuText = text;

    const bool replaying = m_undoing || m_redoing;
    if (m_index >= 0) {
        UndoProvider* current = m_actions[static_cast<size_t>(m_index)]->sender();
        if (current != nullptr && current != action->sender())
            current->EndCurrentAction();
    }

    if (replaying) {
        if (m_index >= 0) {
            action->menuText = m_actions[static_cast<size_t>(m_index)]->menuText;
            m_actions[static_cast<size_t>(m_index)] = action;
        }
    } else {
        // Recording while the save point lies in the redo part drops the saved
        // state for good: it stays "changed" until the next save point, even
        // when index later comes back to the old number.
        if (m_index < m_saveIndex)
            m_dirty = true;
        m_actions.resize(static_cast<size_t>(m_index + 1));
        m_actions.push_back(action);
        ++m_index;

        if (m_undoLimit >= 1) {
            while (m_index >= m_undoLimit) {
                m_actions.erase(m_actions.begin());
                --m_index;
                // The save point moves with its entry; when the saved state
                // itself was the one before the dropped entry it is gone.
                if (m_saveIndex >= 0)
                    --m_saveIndex;
                else
                    m_dirty = true;
            }
        }
    }

    SetAquaChangeFlag();
    updateMenus();
    return true;
}

void UndoStack::Undo()
{
    replay(false);
}

void UndoStack::Redo()
{
    replay(true);
}

void UndoStack::replay(bool redo)
{
    // A sender that asks for another replay from inside its own Undo would
    // step the position twice for one entry; such a nested call is ignored.
    if (m_undoing || m_redoing)
        return;
    const bool can = redo ? HasRedo() : HasUndo();
    if (can) {
        if (redo)
            ++m_index;
        const UndoableActionPtr entry = m_actions[static_cast<size_t>(m_index)];
        UndoProvider* sender = entry->sender();
        if (sender != nullptr) {
            (redo ? m_redoing : m_undoing) = true;
            try {
                if (m_window != nullptr)
                    m_window->showPageOf(sender);
                sender->Undo(entry);
            } catch (const std::exception& e) {
                m_undoing = m_redoing = false;
                ErrorReporter::HandleError(e);
            } catch (...) {
                m_undoing = m_redoing = false;
                ErrorReporter::HandleUnknownError();
            }
            m_undoing = m_redoing = false;
        }
        if (!redo)
            --m_index;
        // A sender that emptied or trimmed the history from inside its Undo
        // must not leave the position outside it.
        const int last = static_cast<int>(m_actions.size()) - 1;
        m_index = std::clamp(m_index, -1, last);
        updateMenus();
    }
    SetAquaChangeFlag();
}

bool UndoStack::HasUndo()
{
    if (m_index < 0) {
        m_undoText = kCantUndo;
        return false;
    }
    m_undoText = QStringLiteral("Undo ") + m_actions[static_cast<size_t>(m_index)]->menuText;
    return true;
}

bool UndoStack::HasRedo()
{
    const int next = m_index + 1;
    if (next >= static_cast<int>(m_actions.size())) {
        m_redoText = kCantRedo;
        return false;
    }
    m_redoText = QStringLiteral("Redo ") + m_actions[static_cast<size_t>(next)]->menuText;
    return true;
}

void UndoStack::Reset()
{
    m_actions.clear();
    m_index = -1;
    m_saveIndex = -1;
    m_undoing = false;
    m_redoing = false;
    m_undoText = kCantUndo;
    m_redoText = kCantRedo;
    Q_EMIT changed();
}

void UndoStack::SetUndoLimit(int limit)
{
    m_undoLimit = limit;
}

void UndoStack::SavedChanges()
{
    m_saveIndex = m_index;
    m_dirty = false;
}

void UndoStack::PopUndoStack()
{
    if (m_index < 0 || m_index != static_cast<int>(m_actions.size()) - 1)
        return;
    m_actions.pop_back();
    --m_index;
    if (m_index < 0)
        ClearChangeFlags();
    else
        SetAquaChangeFlag();
    updateMenus();
}

void UndoStack::ClearChangeFlags()
{
    SavedChanges();
    SetAquaChangeFlag();
}

void UndoStack::SetAquaChangeFlag()
{
    setMark(HasChanged());
}

void UndoStack::SetSaveMoodsFile()
{
    if (PendingSaves::AutoSaveFiles)
        PendingSaves::SaveMoods = true;
    SetAquaChangeFlag();
}

void UndoStack::SetSavePrefsFile()
{
    if (PendingSaves::AutoSaveFiles)
        PendingSaves::SavePrefs = true;
    SetAquaChangeFlag();
}

void UndoStack::ResetUndo()
{
    Reset();
    ClearChangeFlags();
}

void UndoStack::DropHistory()
{
    if (m_actions.empty())
        return;
    const bool changed = HasChanged();
    Reset();
    m_dirty = changed;
    SetAquaChangeFlag();
}

void UndoStack::MakeUndo(int instrument, const UndoableActionPtr& action, const QString& what)
{
    const std::uint8_t code = m_what2Save;
    m_what2Save = kSaveMoods;
    if (!action) {
        qWarning("UndoStack::MakeUndo: no action");
        return;
    }
    QString prefix;
    if (instrument >= 0)
        prefix = QStringLiteral("Instrument #%1 : ").arg(instrument + 1);
    if (!Record(action, prefix + what + QLatin1Char(' ') + action->menuText))
        return;
    switch (code) {
    case kSaveMoods:
        SetSaveMoodsFile();
        break;
    case kSavePrefs:
        SetSavePrefsFile();
        break;
    case kSaveBoth:
        SetSaveMoodsFile();
        SetSavePrefsFile();
        break;
    default:
        break;
    }
}

void UndoStack::MakeUndo2(const UndoableActionPtr& action, const QString& what, std::uint8_t what2Save)
{
    m_what2Save = what2Save;
    MakeUndo(-1, action, what);
}

void UndoStack::removeMyUndos(QObject* window)
{
    if (window == nullptr)
        return;
    for (int i = static_cast<int>(m_actions.size()) - 1; i >= 0; --i) {
        QObject* sender = m_actions[static_cast<size_t>(i)]->senderObject();
        if (sender == nullptr || sender == window || dynamic_cast<UndoHost*>(sender) != nullptr)
            continue;
        if (!isInside(sender, window))
            continue;
        m_actions.erase(m_actions.begin() + i);
        if (m_index >= i)
            --m_index;
        if (m_saveIndex >= i)
            --m_saveIndex;
    }
    SetAquaChangeFlag();
    updateMenus();
}

void UndoStack::updateMenus()
{
    HasUndo();
    HasRedo();
    Q_EMIT changed();
}

void UndoStack::setMark(bool modified)
{
    if (m_window != nullptr)
        m_window->setModifiedMark(modified);
}
