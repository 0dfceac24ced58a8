#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

// The small window of computer sleep and wake messages (sleepWakeMsgWindow):
// the logo beside one message, no buttons; it closes itself 2 s after the
// last message it was given, and each new message replaces the text and
// starts the 2 s again. It never waits for the user. Main thread only.
class SleepWakeMsgWindow : public QWidget {
    Q_OBJECT

public:
    explicit SleepWakeMsgWindow(QWidget* parent = nullptr);

    // Shows msg, brings the window to the front and (re)starts the close timer.
    void display(const QString& msg);

    QLabel* msgDisplay() const { return m_msg; }
    const QTimer& displayMsgTimer() const { return m_timer; }

    // The one window, made (and shown) by display when none is open.
    static void show(const QString& msg);
    static SleepWakeMsgWindow* existing();

private:
    void StartTimer();

    QLabel* m_msg = nullptr;
    QTimer m_timer;
};
