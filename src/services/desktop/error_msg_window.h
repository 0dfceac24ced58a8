#pragma once

#include "services/desktop/report_mailer.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// The error report window: the last window the user sees after an unexpected
// failure. The fatal path puts the crash text into ErrorField and shows it
// modally. "Quit" closes it at once; "Send Report && Quit" e-mails the
// comments, the crash text and the program-state report and then closes it,
// after "Done" at once, after a failure once the failure has shown for a
// while. It only ever closes itself; the fatal path then quits the program.
// Without a complete report account (ReportAccount) the window says the
// report cannot be e-mailed and its second button copies the report instead.
// Main thread only.
class errorMsgWindow : public QDialog {
public:
    // How long a send may go without progress, and how long a failure shows
    // before the window closes. Tests shorten them.
    struct Timings {
        int noProgressMs = 10000;
        int failureHoldMs = 2000;
    };

    // The account comes from the report account file.
    explicit errorMsgWindow(QWidget* parent = nullptr);
    errorMsgWindow(const ErrorReporter::ReportAccount& account, Timings timings, QWidget* parent = nullptr);
    ~errorMsgWindow() override;

    // Builds the report e-mail and starts sending it: the action of
    // "Send Report && Quit". A second call while a send is under way starts
    // over with a new message. Failures go to the error handler.
    void SendEmail();
    // False when the report account is missing or incomplete.
    bool canSend() const { return m_canSend; }

    // The controls, in creation order. The content area below the menu bar is
    // 600 × 450 at first and never smaller.
    QLabel* SendStatus = nullptr;
    QGroupBox* StatusGroupBox = nullptr;
    QPlainTextEdit* ErrorField = nullptr;
    QPushButton* QuitOnly = nullptr;
    QPlainTextEdit* CommentsField = nullptr;
    QLabel* ErrorMessageLabel = nullptr;
    QLabel* CommentsLabel = nullptr;
    QProgressBar* SendProgressBar = nullptr;
    QPushButton* SendAndQuit = nullptr;
    QLabel* PleaseSendLabel = nullptr;
    QTimer* TimeOutTimer = nullptr;

    // The window's own menu bar (ErrorMenu): File ▸ Quit closes the window;
    // of the Edit menu only Copy is enabled, and it copies the selection of
    // the text area that has (or last had) the keyboard focus.
    QMenuBar* ErrorMenu = nullptr;
    QAction* FileQuit = nullptr;
    QAction* EditCut = nullptr;
    QAction* EditCopy = nullptr;
    QAction* EditPaste = nullptr;
    QAction* EditClear = nullptr;
    QAction* EditSelectAll = nullptr;

protected:
    // Shows text in the status line and repaints it at once.
    void DisplaySendStatus(const QString& text);
    // Ends a send: stops the time-out, closes the connection, shows a failure
    // for the hold time (the send button disabled meanwhile), closes the window.
    void Done();
    // Arms the time-out: single-shot, seconds from now.
    void StartTimer(double seconds);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Every way of closing (Quit, File ▸ Quit, Escape, the end of a send)
    // ends any send under way at once.
    void done(int result) override;

private:
    // Back to idle: off, 5 seconds.
    void StopTimer();
    void CreateControls();
    void Layout();
    void copyReport();
    void copySelection();
    QString reportBody() const;

    ErrorReporter::ReportAccount m_account;
    Timings m_timings;
    bool m_canSend = false;
    QString sendErrorMsg; // the failure that ended the current send
    bool sendingMail = false; // connected, and the send not ended
    QString sendErrorAddress; // the recipient of a refused message
    bool m_doneUnderWay = false;
    QPlainTextEdit* m_lastTextArea = nullptr;
    QWidget* m_form = nullptr;
    std::unique_ptr<ErrorReporter::ReportMailer> SMTPSocket1;
};

namespace ErrorReporter {

// The fatal path's report window: an errorMsgWindow at the front window's
// place (centred on the main screen when there is none) with the crash text,
// shown modally. Without a QApplication or a display, and after a stop
// request (Quitting::StopRequested), the text goes to standard error.
void ShowErrorReportWindow(const QString& crashText);

// Before a window is closed after a failure; the undo-aware windows install
// one that switches off their save prompt.
using PrepareClose = std::function<void(QWidget* window)>;
void setPrepareClose(PrepareClose prepare);
// Closes every window of the program (hidden ones included), each after
// PrepareClose. A window that refuses (the main window hides instead) stays
// until the program quits.
void CloseAllWindowsAfterFailure();

// Makes the two above the fatal path's report window and window closer.
void installDesktopErrorReporting();

} // namespace ErrorReporter
