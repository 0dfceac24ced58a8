#pragma once

#include <QDialog>

class LogoCanvas;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

// "Check for Updates": the state and the outcome of an update check, with
// one button that is "Cancel" while the check runs and "OK" for a result.
// Shown without blocking its caller. Main thread only.
class UpdateCheckWindow : public QDialog {
    Q_OBJECT
public:
    explicit UpdateCheckWindow(QWidget* parent = nullptr);

    // Shows the two texts and makes the button fit: done false gives the
    // cancel button "Cancel" (Escape presses it), done true the default
    // button "OK" (Return presses it). Then shows the window and gives the
    // button the focus.
    void ShowMsg(const QString& summary, const QString& details, bool done);
    // Closes (and so ends) the window without pressing its button.
    void closeWindow() { done(0); }

    QLabel* summaryMsg() const { return m_summary; }
    QLabel* detailsMsg() const { return m_details; }
    QPushButton* CloseWindowButton() const { return m_button; }

Q_SIGNALS:
    // The button closed the window; cancelled when it read "Cancel".
    void buttonPressed(bool cancelled);

protected:
    void reject() override;

private:
    void press();

    LogoCanvas* m_logo;
    QLabel* m_summary;
    QLabel* m_details;
    QPushButton* m_button;
    bool m_done = false;
};

// "Nuvolette Update": the prompt for a newer version, with its release
// notes and three answers. Escape does not answer it. Main thread only.
class UpdateWindow : public QDialog {
    Q_OBJECT
public:
    enum class Answer { Download, RemindLater, Skip };
    Q_ENUM(Answer)
    // Whether this copy may download: it may; it is the package manager's;
    // its data folder cannot be written.
    enum class Installability { Allowed, PackageManaged, ReadOnlyFolder };

    explicit UpdateWindow(QWidget* parent = nullptr);
    // Closes (and so ends) the prompt without an answer.
    void closeWindow() { done(0); }

    // Fills the texts. notes empty: "Version notes not currently available...".
    void fill(const QString& newVersion, const QString& compatibility, const QString& notes,
        Installability installability, const QString& folder = QString());

    QLabel* UpdatePrompt() const { return m_prompt; }
    QLabel* MiscNotes() const { return m_miscNotes; }
    QTextEdit* EditNotesViewer() const { return m_notes; }
    QPushButton* DownloadUpdate() const { return m_download; }
    QPushButton* RemindLater() const { return m_remind; }
    QPushButton* SkipVersion() const { return m_skip; }

Q_SIGNALS:
    void answered(UpdateWindow::Answer answer);

protected:
    void reject() override { }

private:
    void answer(Answer a);

    QLabel* m_prompt;
    QLabel* m_miscNotes;
    QTextEdit* m_notes;
    QPushButton* m_download;
    QPushButton* m_remind;
    QPushButton* m_skip;
};

// "Download GlimWaver Update": the progress of a download, then "Ready to
// install!" with "Install and Re-launch". It shows what it is told; the
// update flow drives it. Main thread only.
class DownLoadWindow : public QDialog {
    Q_OBJECT
public:
    explicit DownLoadWindow(QWidget* parent = nullptr);
    // Closes (and so ends) the window; the frame offers no way to close it.
    void closeWindow() { done(0); }

    void showDownloading();
    // "Downloaded <received> kB of <total> kB", whole kilobytes of 1000 bytes.
    void showProgress(qint64 received, qint64 total);
    void showExtracting();
    void showReady();

    static QString ProgressText(qint64 received, qint64 total);

    QLabel* DownloadingLabel() const { return m_downloading; }
    QProgressBar* DownloadProgressBar() const { return m_bar; }
    QLabel* DownloadBytes() const { return m_bytes; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* ReLaunchButton() const { return m_relaunch; }

Q_SIGNALS:
    void cancelPressed();
    void relaunchPressed();

protected:
    void reject() override { }

private:
    QLabel* m_downloading;
    QProgressBar* m_bar;
    QLabel* m_bytes;
    QPushButton* m_cancel;
    QPushButton* m_relaunch;
};
