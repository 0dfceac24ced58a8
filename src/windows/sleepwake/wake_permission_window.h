#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

class QPushButton;

// The window that asks for the computer sleep and wake option's permission.
// It stands where an administrator's name and password would be typed: the
// program asks for no password and stores none. OK has the system asked,
// without a prompt, whether this session may suspend the computer and set
// its wake alarm ("Checking..." meanwhile); a refusal beeps and shows an
// "Oops!" sheet saying what is missing, and the window waits for another
// try; Cancel leaves the option off. The window closes when the option came
// on or on Cancel; it has no close button. Main thread only.
class WakePermissionWindow : public QWidget {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> check; // start the check (ComputerSleepWake::checkPermission)
        std::function<void()> cancel; // give up (ComputerSleepWake::cancelPermissionCheck)
    };

    explicit WakePermissionWindow(Hooks hooks, QWidget* parent = nullptr);

    // Fills and shows the window; returns at once.
    void StartUp();
    // The answer of the check started by OK.
    void checked(bool allowed, const QString& why);

    QPushButton* OKpushbutton() const { return m_ok; }
    QPushButton* CancelPushbutton() const { return m_cancel; }
    QLabel* checkingLabel() const { return m_checking; }
    // The failure sheet while it shows, else nullptr.
    QMessageBox* failureSheet() const { return m_sheet.data(); }

    // The one window, made when none is open.
    static WakePermissionWindow* open(Hooks hooks, QWidget* parent);
    static WakePermissionWindow* existing();

Q_SIGNALS:
    void beeped();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OKpushbutton_Action();
    void CancelPushbutton_Action();

    Hooks m_hooks;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_checking = nullptr;
    QPointer<QMessageBox> m_sheet;
    bool m_checkRunning = false;
};
