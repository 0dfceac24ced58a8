#include "undo/widgets/undo_window.h"

#include "moodfile/mood_file.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/pending_saves.h"
#include "services/quitting.h"
#include "state/prefs_file.h"
#include "undo/edit_menu_items.h"
#include "undo/widgets/save_prompt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

QPointer<UndoWindow> g_front;

// A quit under way is called off through the hook, else by clearing the
// program's quit flag (the shell then stops quitting).
void cancelQuit()
{
    if (const auto& cancel = UndoTools::hooks().cancelQuit)
        cancel();
    else
        Quitting::ShutDown = false;
}

std::vector<UndoWindow*> openUndoWindows()
{
    std::vector<UndoWindow*> windows;
    const auto all = QApplication::topLevelWidgets();
    for (QWidget* w : all) {
        if (auto* undoWindow = qobject_cast<UndoWindow*>(w); undoWindow != nullptr && undoWindow->isOpen())
            windows.push_back(undoWindow);
    }
    return windows;
}

} // namespace

UndoWindow::UndoWindow(int limit, QWidget* parent)
    : QWidget(parent, parent != nullptr ? Qt::Window : Qt::WindowFlags())
{
    m_uMgr = new UndoStack(this, limit, this);
    connect(m_uMgr, &UndoStack::changed, this, [this] { EnableMenuItems(); });
}

UndoWindow::~UndoWindow()
{
    // The stack's entries may name controls of this window: empty it while
    // they still exist, and before the QWidget base deletes them.
    m_uMgr->Reset();
}

void UndoWindow::open()
{
    m_open = true;
    m_uMgr->ResetUndo();
    SetUndoLimit();
    g_front = this;
    onOpen();
    EnableMenuItems();
}

void UndoWindow::showEvent(QShowEvent* event)
{
    if (!m_open)
        open();
    QWidget::showEvent(event);
}

void UndoWindow::closeEvent(QCloseEvent* event)
{
    const bool cancelled = ErrorReporter::Guarded([&] {
        // Without a hook of its own the program's quit flag answers, so a
        // window closed by Quit is told so and keeps its reopen-at-start state.
        const auto& quitting = UndoTools::hooks().quitting;
        if (CancelClose(quitting ? quitting() : Quitting::ShutDown))
            return true;
        return PromptToSaveChanges();
    });
    if (cancelled) {
        event->ignore();
        return;
    }
    ErrorReporter::Guarded([&] {
        UndoTools::editItems().setUndo(QStringLiteral("Can't Undo"), false);
        UndoTools::editItems().setRedo(QStringLiteral("Can't Redo"), false);
        m_open = false;
        onClose();
    });
    event->accept();
}

void UndoWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_open) {
        g_front = this;
        EnableMenuItems();
    }
    QWidget::changeEvent(event);
}

bool UndoWindow::EditUndoAction()
{
    ErrorReporter::Guarded([&] { m_uMgr->Undo(); });
    return true;
}

bool UndoWindow::EditRedoAction()
{
    ErrorReporter::Guarded([&] { m_uMgr->Redo(); });
    return true;
}

void UndoWindow::EnableMenuItems()
{
    // A window's own enabling pass runs while it is behind too (the menus
    // ask the windows behind the front one for the items they answer from
    // there): the shared Undo and Redo items are the front window's alone.
    if (g_front != this)
        return;
    ErrorReporter::Guarded([&] {
        const bool canUndo = m_uMgr->HasUndo();
        UndoTools::editItems().setUndo(m_uMgr->undoMenuText(), canUndo);
        const bool canRedo = m_uMgr->HasRedo();
        UndoTools::editItems().setRedo(m_uMgr->redoMenuText(), canRedo);
        onEnableMenuItems();
    });
}

bool UndoWindow::PromptToSaveChanges()
{
    return ErrorReporter::Guarded([&] {
        if (skipPrompt || PendingSaves::AutoSaveFiles)
            return false;
        if (!m_uMgr->HasChanged())
            return false;
        // After a stop request nobody is left to answer, and the end cannot
        // be called off: the changes stay as they are (the quit writes both
        // files) and the window closes. So it goes for a question the stop
        // closed, whichever way it closed.
        if (Quitting::StopRequested)
            return false;
        show();
        raise();
        KeyboardRequests::askFor(this);
        const int answer = askToSave();
        if (Quitting::StopRequested)
            return false;
        if (answer == SavePrompt::kSave) {
            if (SaveChanges())
                return false;
            // Nothing written means nothing may be thrown away: the window
            // stays open and changed, and a quit under way is called off.
            cancelQuit();
            reportSaveFailure();
            return true;
        }
        if (answer == SavePrompt::kDontSave) {
            UnwindChanges();
            return false;
        }
        cancelQuit();
        return true;
    });
}

int UndoWindow::askToSave()
{
    SavePrompt prompt(this);
    return prompt.PromptToSave();
}

void UndoWindow::reportSaveFailure()
{
    QMessageBox::warning(this, QStringLiteral("GlimWaver"),
        QStringLiteral("The changes in this window could not be saved. The window stays open, so that "
                       "nothing is lost."));
}

void UndoWindow::answerDialogKeys(
    QKeyEvent* event, const std::function<void()>& chooseDefault, const std::function<void()>& cancel)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        chooseDefault();
        return;
    case Qt::Key_Escape:
        cancel();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool UndoWindow::SaveChanges()
{
    bool written = true;
    const auto& hooks = UndoTools::hooks();
    // The writers clear their own flag once the file is written, and keep it
    // when it is not, so that a later save tries again.
    if (PendingSaves::SavePrefs)
        written = (hooks.savePrefsFile && hooks.savePrefsFile()) && written;
    if (PendingSaves::SaveMoods)
        written = (hooks.saveMoodsFile && hooks.saveMoodsFile()) && written;
    PendingSaves::SaveDelayCount = 0;
    if (written)
        m_uMgr->ClearChangeFlags();
    else
        m_uMgr->SetAquaChangeFlag();
    return written;
}

void UndoWindow::UnwindChanges()
{
    ErrorReporter::Guarded([&] {
        hide();
        // Back to the save point from either side: a history undone past it
        // is redone forward again. Every replay moves the position by one, so
        // the walk ends; the bound only guards against a sender that
        // rewrites the history while it is replayed.
        int steps = static_cast<int>(m_uMgr->actions().size()) + 1;
        while (m_uMgr->index() > m_uMgr->saveIndex() && m_uMgr->HasUndo() && steps-- > 0)
            m_uMgr->Undo();
        while (m_uMgr->index() < m_uMgr->saveIndex() && m_uMgr->HasRedo() && steps-- > 0)
            m_uMgr->Redo();
        const bool reached = !m_uMgr->HasChanged();
        const auto& hooks = UndoTools::hooks();
        if (hooks.savePrefsFile)
            hooks.savePrefsFile();
        if (hooks.saveMoodsFile)
            hooks.saveMoodsFile();
        m_uMgr->ClearChangeFlags();
        if (!reached)
            reportUnwindIncomplete();
    });
}

void UndoWindow::reportUnwindIncomplete()
{
    QMessageBox::information(this, QStringLiteral("GlimWaver"),
        QStringLiteral("Not every change in this window could be undone. The changes that remain are kept."));
}

void UndoWindow::SetUndoLimit()
{
    m_uMgr->SetUndoLimit(UndoTools::theUndoLimit);
}

void UndoWindow::FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    ErrorReporter::Guarded([&] {
        if (!action)
            return;
        auto report = std::make_shared<ChangeAction>(this, objectVariant(oldButton.data()));
        QObject* button = action->senderObject();
        if (button == oldButton.data())
            return;
        report->menuText = menuText;
        Q_EMIT Modified(report);
        oldButton = button;
    });
}

void UndoWindow::Undo(const UndoableActionPtr& action)
{
    ErrorReporter::Guarded([&] {
        auto* change = dynamic_cast<ChangeAction*>(action.get());
        QObject* previous = change != nullptr ? variantObject(change->oldContents) : nullptr;
        if (auto* button = dynamic_cast<WindowRadioButton*>(previous)) {
            button->setUserChecked(true);
            button->setSelected(true);
            button->setUserChecked(false);
        } else if (auto* current = dynamic_cast<WindowRadioButton*>(oldButton.data())) {
            current->setUserChecked(true);
            current->setSelected(false);
            current->setUserChecked(false);
        }
        FireModifiedEvent(std::make_shared<ChangeAction>(dynamic_cast<UndoProvider*>(previous)), QString());
    });
}

void UndoWindow::setModifiedMark(bool modified)
{
    // The title's mark says that closing the window would ask about unsaved
    // changes; a window that never asks (its settings are the program's,
    // saved with the preferences) has nothing of its own to mark.
    if (isWindow())
        GlobalMethods::SetWindowModified(this, modified && !skipPrompt);
}

void UndoWindow::showPageOf(UndoProvider* sender)
{
    auto* control = dynamic_cast<QWidget*>(sender);
    if (control == nullptr)
        return;
    // Only a control placed directly on a page switches pages; one inside a
    // group box on a page does not.
    QWidget* page = control->parentWidget();
    if (page == nullptr)
        return;
    auto* pages = qobject_cast<QStackedWidget*>(page->parentWidget());
    if (pages == nullptr)
        return;
    if (auto* tabs = qobject_cast<QTabWidget*>(pages->parentWidget());
        tabs != nullptr && tabs->indexOf(page) >= 0)
        tabs->setCurrentWidget(page);
    else
        pages->setCurrentWidget(page);
}

namespace UndoTools {

ProgramHooks& hooks()
{
    static ProgramHooks programHooks {
        [] { return PrefsFile::SavePrefsFile(); },
        [] { return MoodsFile::SaveMoodsFile(); },
        {},
        {},
    };
    return programHooks;
}

EditMenuItems& editItems()
{
    static EditMenuItems items;
    return items;
}

void followEditItems(QAction* undo, QAction* redo)
{
    auto apply = [undo = QPointer<QAction>(undo), redo = QPointer<QAction>(redo)] {
        if (undo) {
            undo->setText(editItems().undoText());
            undo->setEnabled(editItems().undoEnabled());
        }
        if (redo) {
            redo->setText(editItems().redoText());
            redo->setEnabled(editItems().redoEnabled());
        }
    };
    apply();
    QObject::connect(&editItems(), &EditMenuItems::changed, undo, apply);
}

bool EditUndo()
{
    UndoWindow* w = frontWindow();
    return w != nullptr && w->EditUndoAction();
}

bool EditRedo()
{
    UndoWindow* w = frontWindow();
    return w != nullptr && w->EditRedoAction();
}

UndoWindow* frontWindow()
{
    if (g_front != nullptr && g_front->isOpen())
        return g_front.data();
    return nullptr;
}

void ResetUndoWindows()
{
    ErrorReporter::Guarded([] {
        for (UndoWindow* w : openUndoWindows())
            w->uMgr()->ResetUndo();
    });
}

void ResetDirtyWindows()
{
    ErrorReporter::Guarded([] {
        for (UndoWindow* w : openUndoWindows())
            w->uMgr()->ClearChangeFlags();
    });
}

void SetLimit()
{
    ErrorReporter::Guarded([] {
        const auto windows = openUndoWindows();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            (*it)->SetUndoLimit();
    });
}

void PopUndo(QWidget* window)
{
    if (auto* w = qobject_cast<UndoWindow*>(window))
        w->uMgr()->PopUndoStack();
}

} // namespace UndoTools
