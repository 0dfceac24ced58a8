/*
 * Asks for a colour scheme's name in a window-modal sheet and passes the answer back through
 * WinSchemes::tempSchemeName. ask shows the sheet and waits in a local event loop until it is
 * destroyed. Accept stores the typed text and sets m_accepted before closing; onClose clears the
 * name whenever that flag is unset, so each other way of closing counts as cancelling. The caller
 * must set the proposal before the sheet is made, because the constructor copies it into the
 * field.
 */
#include "windows/prefs/scheme_name_window.h"

#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_stacking.h"
#include "state/win_schemes.h"
#include "undo/controls/undoable_text_field.h"
#include "services/desktop/window_keyboard.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
// A QPointer, so current() gives null once the sheet has been destroyed, with no resetting needed.
QPointer<ColorSchemeNameWindow> g_current;
}

ColorSchemeNameWindow::ColorSchemeNameWindow(QWidget* parent)
    : UndoWindow(0, parent)
{
    setObjectName(QStringLiteral("ColorSchemeNameWindow"));
    setWindowTitle(QStringLiteral("Theme Name"));
    setWindowFlags(Qt::Sheet | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(350, 140);
    skipPrompt = true;

    Label1 = new QLabel(
        QStringLiteral("Enter a name for the color scheme and press \"Accept\". Press \"Cancel\" to change your mind."),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 15, 310, 35);
    Label1->setWordWrap(true);
    QFont labelFont = Label1->font();
    labelFont.setPixelSize(12);
    Label1->setFont(labelFont);

    ColorSchemeNameEditField = new UndoableTextField(this);
    ColorSchemeNameEditField->setObjectName(QStringLiteral("ColorSchemeNameEditField"));
    ColorSchemeNameEditField->setGeometry(20, 60, 310, 20);
    ColorSchemeNameEditField->setToolTip(QStringLiteral("Enter a name for this color scheme"));
    ColorSchemeNameEditField->setAccessibleName(QStringLiteral("Color scheme name"));
    ColorSchemeNameEditField->setFont(labelFont);
    Label1->setBuddy(ColorSchemeNameEditField);
    // Filled before Modified is connected, so putting in the proposal cannot become an undo step.
    ColorSchemeNameEditField->setText(WinSchemes::tempSchemeName);
    connect(ColorSchemeNameEditField, &UndoableTextField::Modified, this, [this](const UndoableActionPtr& a) {
        uMgr()->MakeUndo2(a, QStringLiteral("Color Scheme Name"), UndoStack::kSavePrefs);
    });

    QFont buttonFont = font();
    buttonFont.setPixelSize(13);
    AcceptButton = new QPushButton(QStringLiteral("Accept"), this);
    AcceptButton->setObjectName(QStringLiteral("AcceptButton"));
    AcceptButton->setGeometry(250, 100, 80, 20);
    AcceptButton->setToolTip(QStringLiteral("Click to accept the scheme name you've entered."));
    AcceptButton->setDefault(true);
    AcceptButton->setFont(buttonFont);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(160, 100, 80, 20);
    CancelButton->setToolTip(QStringLiteral("Click to cancel this operation"));
    CancelButton->setFont(buttonFont);
    connect(AcceptButton, &QPushButton::clicked, this, &ColorSchemeNameWindow::accept);
    connect(CancelButton, &QPushButton::clicked, this, &ColorSchemeNameWindow::cancel);
    // A sheet for typing a name: it opens with the focus in the name field
    // and takes none of the menu bar's keys.
    WindowKeyboard::setUp(this, { .firstFocus = [this] { return ColorSchemeNameEditField; } });
    g_current = this;
}

ColorSchemeNameWindow::~ColorSchemeNameWindow() = default;

ColorSchemeNameWindow* ColorSchemeNameWindow::current()
{
    return g_current.data();
}

void ColorSchemeNameWindow::ask(QWidget* parent)
{
    auto* window = new ColorSchemeNameWindow(parent);
    // The loop below ends on the destroyed signal, so the sheet must delete itself on closing;
    // without this attribute ask would not return after a close. By then onClose has run and
    // tempSchemeName holds the final answer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QEventLoop loop;
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    window->raise();
    KeyboardRequests::askFor(window);
    loop.exec();
}

void ColorSchemeNameWindow::onOpen()
{
    skipPrompt = true;
    // The whole proposal is selected, so typing replaces it.
    ColorSchemeNameEditField->setSelection(0, int(WinSchemes::tempSchemeName.size()));
    GlobalMethods::SetWindowAlpha(this, 0.9);
}

void ColorSchemeNameWindow::accept()
{
    // Just the empty string is refused: a single space passes and is kept as typed. tempSchemeName
    // stays untouched on refusal, and the sheet stays open for another try.
    if (ColorSchemeNameEditField->text().isEmpty()) {
        QApplication::beep();
        Q_EMIT beeped();
        return;
    }
    WinSchemes::tempSchemeName = ColorSchemeNameEditField->text();
    // Must be set before close(), which leads to onClose; with the flag still false the name just
    // stored would be cleared.
    m_accepted = true;
    close();
}

void ColorSchemeNameWindow::onClose()
{
    // Closed any other way than by Accept: no name.
    if (!m_accepted)
        WinSchemes::tempSchemeName.clear();
}

void ColorSchemeNameWindow::cancel()
{
    // onClose would clear the name as well, since m_accepted is still false on this path.
    WinSchemes::tempSchemeName.clear();
    close();
}

void ColorSchemeNameWindow::keyPressEvent(QKeyEvent* event)
{
    // The keys take the same two routes as the buttons, so an empty name is refused from the
    // keyboard too.
    answerDialogKeys(
        event, [this] { accept(); }, [this] { cancel(); });
}
