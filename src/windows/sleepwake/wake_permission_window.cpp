/*
 * Asks for the permission in one application-modal window and waits for an answer that arrives
 * later. OK sets m_checkRunning and starts the check through a hook; whoever runs the check
 * reports to checked(), which closes the window or shows a failure sheet and allows another try.
 * Cancel calls the other hook and closes.
 */
#include "windows/sleepwake/wake_permission_window.h"

#include "controls/drawn/logo_canvas.h"
#include "controls/widgets/form_label.h"
#include "services/desktop/window_keyboard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

// The window deletes itself on close and the QPointer then clears, so existing() gives nullptr and
// the next open() makes a new window.
QPointer<WakePermissionWindow>& permissionWindow()
{
    static QPointer<WakePermissionWindow> window;
    return window;
}

} // namespace

WakePermissionWindow::WakePermissionWindow(Hooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("WakePermissionWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing this window must not count as closing the program's last one, which could end the
    // application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QString());
    setAccessibleName(QStringLiteral("Computer sleep and wake permission"));
    setFixedSize(445, 220);

    auto* logo = new LogoCanvas(this);
    logo->setObjectName(QStringLiteral("LogoCanvas"));
    logo->setGeometry(20, 14, 64, 64);
    FormKit::label(this, { 105, 14, 330, 20 }, QStringLiteral("Allow computer sleep and wake"),
        { .pixels = 14, .align = Qt::AlignLeft | Qt::AlignTop, .bold = true, .wrap = true }, "AlertText1");
    FormKit::label(this, { 105, 39, 330, 45 },
        QStringLiteral(
            "This is necessary because the \"Wake computer after sleep\" option requires authorization.\n"
            "Click \"Cancel\" to turn it off."),
        { .pixels = 12, .align = Qt::AlignLeft | Qt::AlignTop, .wrap = true }, "AlertText2");
    FormKit::label(this, { 105, 92, 320, 52 },
        QStringLiteral(
            "OK asks the system whether you may put this computer to sleep and set its wake alarm. "
            "No password is asked for or kept."),
        { .pixels = 12, .align = Qt::AlignLeft | Qt::AlignTop, .wrap = true }, "PermissionText");
    m_checking = FormKit::label(this, { 355, 150, 75, 20 }, QStringLiteral("Checking..."),
        { .pixels = 12, .align = Qt::AlignLeft | Qt::AlignTop, .wrap = true }, "checkingLabel");
    m_checking->setAlignment(Qt::AlignCenter);
    m_checking->hide();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelPushbutton"));
    m_cancel->setGeometry(273, 180, 70, 20);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKpushbutton"));
    m_ok->setGeometry(355, 180, 70, 20);
    m_ok->setDefault(true);
    // It opens with the focus on OK and, waiting for its answer over every
    // window, takes none of the menu bar's keys.
    WindowKeyboard::setUp(this, { .firstFocus = [this] { return m_ok; } });
    connect(m_ok, &QPushButton::clicked, this, &WakePermissionWindow::OKpushbutton_Action);
    connect(m_cancel, &QPushButton::clicked, this, &WakePermissionWindow::CancelPushbutton_Action);
    // Centred on the primary screen's free area, not on the parent: for 445 by 220 the centre of
    // rect() is (222, 109), which is taken off the screen's centre.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Runs for a new window and for one already open, where it also ends the waiting state so that OK
// can start a check.
void WakePermissionWindow::StartUp()
{
    m_checking->hide();
    m_checkRunning = false;
    show();
    raise();
}

void WakePermissionWindow::OKpushbutton_Action()
{
    // A second click or Return during a check starts no other one; checked() or StartUp() clears
    // the flag.
    if (m_checkRunning)
        return;
    m_checkRunning = true;
    m_checking->show();
    if (m_hooks.check)
        m_hooks.check();
}

void WakePermissionWindow::CancelPushbutton_Action()
{
    // The hook is called whether or not a check is running.
    if (m_hooks.cancel)
        m_hooks.cancel();
    close();
}

void WakePermissionWindow::checked(bool allowed, const QString& why)
{
    // Cleared before either outcome, so that OK can ask again after a refusal.
    m_checkRunning = false;
    if (allowed) {
        close();
        return;
    }
    QApplication::beep();
    Q_EMIT beeped();
    auto* sheet = new QMessageBox(QMessageBox::Warning, QString(),
        QStringLiteral("Computer sleep and wake is not allowed here!"), QMessageBox::NoButton, this);
    sheet->setObjectName(QStringLiteral("failureSheet"));
    sheet->setInformativeText(why);
    sheet->addButton(QStringLiteral("Oops!"), QMessageBox::AcceptRole);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // "Checking..." stays up behind the failure sheet and goes only when that is dismissed.
    connect(sheet, &QMessageBox::finished, this, [this] { m_checking->hide(); });
    m_sheet = sheet;
    sheet->open();
}

void WakePermissionWindow::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget, unlike QDialog, gives Escape and Return no meaning, so both are tied here
    // to the buttons' actions.
    if (event->key() == Qt::Key_Escape) {
        CancelPushbutton_Action();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OKpushbutton_Action();
        return;
    }
    QWidget::keyPressEvent(event);
}

WakePermissionWindow* WakePermissionWindow::open(Hooks hooks, QWidget* parent)
{
    // The hooks and the parent count only when a window is made; one already open keeps those it
    // has.
    if (!permissionWindow())
        permissionWindow() = new WakePermissionWindow(std::move(hooks), parent);
    permissionWindow()->StartUp();
    return permissionWindow().data();
}

WakePermissionWindow* WakePermissionWindow::existing()
{
    return permissionWindow().data();
}
