/*
 * Runs a small window-modal sheet in which the user picks a theme number and then confirms or
 * cancels. A change in the pop-up writes SelectedTheme; the Copy action checks that number against
 * the count taken at construction and hands it to the callback. The copying itself is left to the
 * callback, whose answer decides only whether a beep is heard. Both actions leave through close().
 */
#include "windows/main/copy_moods_window.h"

#include "services/desktop/window_keyboard.h"
#include "services/desktop/window_stacking.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/undo_stack.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

CopyMoodsWindow::CopyMoodsWindow(const QStringList& userThemes, std::function<bool(int theme)> copy, QWidget* parent)
    : UndoWindow(0, parent)
    , m_copy(std::move(copy))
    , m_themeCount(static_cast<int>(userThemes.size()))
{
    setObjectName(QStringLiteral("CopyMoodsWindow"));
    setWindowTitle(QStringLiteral("Copy Moods to Theme"));
    setWindowFlags(Qt::Sheet | Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::WindowMinMaxButtonsHint);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(340, 100);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    skipPrompt = true;

    CopyMoodsMsg = new QLabel(QStringLiteral("Select Theme to copy highlighted Moods to"), this);
    CopyMoodsMsg->setObjectName(QStringLiteral("CopyMoodsMsg"));
    CopyMoodsMsg->setGeometry(10, 10, 320, 20);
    CopyMoodsMsg->setAlignment(Qt::AlignCenter);
    QFont labelFont = CopyMoodsMsg->font();
    labelFont.setPixelSize(14);
    CopyMoodsMsg->setFont(labelFont);

    QFont controlFont = font();
    controlFont.setPixelSize(13);
    ThemeListMenu = new UndoablePopupMenu(this);
    ThemeListMenu->setObjectName(QStringLiteral("ThemeListMenu"));
    ThemeListMenu->setGeometry(10, 40, 320, 20);
    ThemeListMenu->setFont(controlFont);
    ThemeListMenu->setToolTip(QStringLiteral("Select a Theme"));
    ThemeListMenu->setAccessibleName(QStringLiteral("Theme to copy to"));
    ThemeListMenu->addItems(userThemes);
    // The start choice is made before the handlers below are connected, so it neither runs them
    // nor leaves an undo entry. Theme 1 is index 0, and initUndo is given the index the pop-up
    // really took.
    ThemeListMenu->setCurrentIndex(SelectedTheme - 1);
    ThemeListMenu->initUndo(ThemeListMenu->currentIndex());
    CopyMoodsMsg->setBuddy(ThemeListMenu);
    // The pop-up counts from 0 and themes count from 1: picking the third entry gives index 2 and
    // SelectedTheme 3. A cleared choice, index -1, gives 0, which CopyButton_Action refuses.
    connect(ThemeListMenu, &QComboBox::currentIndexChanged, this, [this](int index) { SelectedTheme = index + 1; });
    connect(ThemeListMenu, &UndoablePopupMenu::Modified, this,
        [this](const UndoableActionPtr& action) { uMgr()->MakeUndo2(action, QStringLiteral("Theme"), UndoStack::kSavePrefs); });

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(180, 70, 70, 20);
    CancelButton->setFont(controlFont);
    CancelButton->setToolTip(QStringLiteral("Click to cancel the copy"));
    CopyButton = new QPushButton(QStringLiteral("Copy"), this);
    CopyButton->setObjectName(QStringLiteral("CopyButton"));
    CopyButton->setGeometry(260, 70, 70, 20);
    CopyButton->setFont(controlFont);
    CopyButton->setDefault(true);
    CopyButton->setToolTip(QStringLiteral("Click to copy previously selected (highlighted) Moods to this Theme"));
    connect(CopyButton, &QPushButton::clicked, this, &CopyMoodsWindow::CopyButton_Action);
    connect(CancelButton, &QPushButton::clicked, this, &CopyMoodsWindow::CancelButton_Action);
    // A sheet: it opens with the focus on the theme to copy to and takes
    // none of the menu bar's keys.
    WindowKeyboard::setUp(this, { .firstFocus = [this] { return ThemeListMenu; } });
}

void CopyMoodsWindow::onOpen()
{
    skipPrompt = true;
    GlobalMethods::SetWindowAlpha(this, 0.9);
}

void CopyMoodsWindow::CopyButton_Action()
{
    // Never a theme the table does not have.
    if (SelectedTheme < 1 || SelectedTheme > m_themeCount) {
        // With three themes, 0 and 4 both end here. The sheet stays open, so the user can pick
        // another theme, and the callback is not run.
        QApplication::beep();
        Q_EMIT beeped();
        return;
    }
    // Calling an empty std::function throws, so it is tested first. A false answer beeps and still
    // goes on to close().
    if (!m_copy || !m_copy(SelectedTheme)) {
        QApplication::beep();
        Q_EMIT beeped();
    }
    close();
}

void CopyMoodsWindow::CancelButton_Action()
{
    close();
}

void CopyMoodsWindow::keyPressEvent(QKeyEvent* event)
{
    // Keys run the same two methods as the buttons, so the range check also covers a copy started
    // from the keyboard.
    answerDialogKeys(
        event, [this] { CopyButton_Action(); }, [this] { CancelButton_Action(); });
}
