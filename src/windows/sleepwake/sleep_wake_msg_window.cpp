/*
 * Keeps at most one message window on record through a guarded pointer that turns null when the
 * window is deleted. The static show makes a window if there is none and passes the text to
 * display, which shows it and restarts the timer whose timeout closes it. Closing deletes it, so a
 * later message builds a new one.
 */
#include "windows/sleepwake/sleep_wake_msg_window.h"

#include "controls/drawn/logo_canvas.h"
#include "services/desktop/window_keyboard.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

QPointer<SleepWakeMsgWindow>& instance()
{
    static QPointer<SleepWakeMsgWindow> window;
    return window;
}

} // namespace

SleepWakeMsgWindow::SleepWakeMsgWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("sleepWakeMsgWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QString());
    setAccessibleName(QStringLiteral("Sleep and wake message"));
    setFixedSize(300, 98);
    auto* logo = new LogoCanvas(this);
    logo->setObjectName(QStringLiteral("LogoCanvas"));
    logo->setGeometry(20, 14, 64, 64);
    m_msg = new QLabel(QStringLiteral("The message"), this);
    m_msg->setObjectName(QStringLiteral("msgDisplay"));
    m_msg->setGeometry(96, 14, 184, 64);
    m_msg->setWordWrap(true);
    m_msg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_msg->setStyleSheet(QStringLiteral("color: black;"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::close);
    // No controls: the window itself has the focus; the menu bar's keys act
    // here.
    WindowKeyboard::setUp(this, { .menuKeys = true });
    // On a screen with 1920 by 1040 available, the centre (959, 519) less the window's own (149,
    // 48) puts the corner at (810, 471).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void SleepWakeMsgWindow::display(const QString& msg)
{
    m_msg->setText(msg);
    m_msg->setAccessibleName(msg);
    // Qualified because the static show(msg) hides the inherited one.
    QWidget::show();
    raise();
    StartTimer();
}

void SleepWakeMsgWindow::StartTimer()
{
    m_timer.setInterval(2000);
    m_timer.setSingleShot(true);
    // Starting a running timer restarts it: messages at 0 and 1.5 s close the window at 3.5 s.
    m_timer.start();
}

void SleepWakeMsgWindow::show(const QString& msg)
{
    if (!instance())
        instance() = new SleepWakeMsgWindow;
    instance()->display(msg);
}

SleepWakeMsgWindow* SleepWakeMsgWindow::existing()
{
    return instance().data();
}
