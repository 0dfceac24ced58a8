/*
 * Runs an update from check to installation as a chain of signals. DoCheck starts the request,
 * judge reads its answer, and a newer version is kept in m_info while its notes are fetched.
 * openPrompt then shows the prompt, and a Download answer leads to startDownload. The finished
 * download waits until the program quits, when InstallAtQuit puts it in place and starts it. The
 * windows delete themselves on closing, so they are held in QPointers, which then turn null.
 */
#include "app/info_windows/update_flow.h"

#include "app/info_windows/update_windows.h"
#include "app/update/update_install.h"
#include "core/program_options.h"
#include "services/asker.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <utility>

namespace {

constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

// The nearest existing folder of path, or path itself.
QString existingFolder(QString path)
{
    // With /data/a/b where only /data exists, the loop tries /data/a, then stops at /data. A path
    // that is its own parent also ends the loop, which would otherwise never finish.
    while (!path.isEmpty() && !QFileInfo(path).exists()) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    return path;
}

} // namespace

// The lambda holds its own copy of server, so the caller's object need not outlive the flow.
UpdateFlow::UpdateFlow(const UpdateServer& server, const QString& dataFolder, const QString& executable,
    ProgramOptions& options, QObject* parent)
    : UpdateFlow([server] { return server; }, dataFolder, executable, options, parent)
{
}

UpdateFlow::UpdateFlow(std::function<UpdateServer()> configured, const QString& dataFolder,
    const QString& executable, ProgramOptions& options, QObject* parent)
    : QObject(parent)
    , m_configured(std::move(configured))
    , m_dataFolder(dataFolder)
    , m_executable(executable)
    , m_options(options)
    , m_launcher([](const QString& program) { return QProcess::startDetached(program, {}); })
{
    connect(&m_check, &UpdateCheck::finished, this, &UpdateFlow::judge);
    connect(&m_notes, &NotesFetch::finished, this, &UpdateFlow::openPrompt);
    connect(&m_download, &UpdateDownload::progress, this, [this](qint64 received, qint64 total) {
        if (m_downloadWindow)
            m_downloadWindow->showProgress(received, total);
    });
    connect(&m_download, &UpdateDownload::extracting, this, [this] {
        if (m_downloadWindow)
            m_downloadWindow->showExtracting();
    });
    connect(&m_download, &UpdateDownload::ready, this, [this] {
        if (m_downloadWindow)
            m_downloadWindow->showReady();
    });
    // Only tells the error code; closing the window is left to abortDownload, reached through the
    // failed signal.
    connect(&m_download, &UpdateDownload::socketError, this, [](int code) {
        Ask::Box(QStringLiteral(
                     "An error has occurred while downloading (error code: %1). Please contact Quenwood.")
                     .arg(code),
            QString(), QString(), Ask::kOk, true);
    });
    connect(&m_download, &UpdateDownload::failed, this, &UpdateFlow::abortDownload);
}

UpdateFlow::~UpdateFlow()
{
    // The windows' parent is whatever window was active, not the flow, so they would not go with
    // it by themselves. Pointers to windows already gone are null, and deleting null does nothing.
    for (QWidget* window : { static_cast<QWidget*>(m_checkWindow.data()), static_cast<QWidget*>(m_prompt.data()),
             static_cast<QWidget*>(m_downloadWindow.data()) })
        delete window;
}

void UpdateFlow::FirstTimeCheck(bool firstTimeRun)
{
    if (!firstTimeRun)
        return;
    QApplication::beep();
    const int answer = Ask::Box(QStringLiteral("Check for a new version of GlimWaver at startup?\n"
                                               "(change selection in Preferences, General Page)"),
        QString(), QString(), Ask::kYesNoQuestion, true);
    // Neither Yes nor No: a stop request closed the box unanswered. Nothing
    // is stored, and the next start, a first run again, asks again.
    if (answer != kAnswerYes && answer != kAnswerNo)
        return;
    m_options.setCheckForNewVersion(answer == kAnswerYes);
}

void UpdateFlow::DoCheck(bool manual)
{
    if (manual && m_automaticRunning) {
        // The new check replaces the automatic one: its status line goes.
        m_automaticRunning = false;
        Q_EMIT automaticCheckEnded();
    }
    if (manual) {
        showCheckMessage(QStringLiteral("Checking for updates!"), QStringLiteral("Please wait..."), false);
    } else {
        // The stored switch governs only the automatic check; a manual one runs regardless.
        if (!m_options.checkForNewVersion())
            return;
        // Told only on the change from idle to running, so a second automatic check during the
        // first is not announced twice.
        if (!m_automaticRunning)
            Q_EMIT automaticCheckStarted();
        m_automaticRunning = true;
    }
    m_check.start(server(), manual);
}

const UpdateServer& UpdateFlow::server()
{
    // If m_configured throws, m_server stays empty and the next call asks again. Once read, the
    // same server serves the check, the notes and the download.
    if (!m_server)
        m_server = m_configured();
    return *m_server;
}

void UpdateFlow::judge(const HttpFetch::Result& answer, bool manual)
{
    if (!manual && m_automaticRunning) {
        m_automaticRunning = false;
        Q_EMIT automaticCheckEnded();
    }
    const CheckJudgement judgement = JudgeCheck(answer, manual, m_options.skipVersionCheck());
    if (judgement.clearSkip)
        m_options.setSkipVersionCheck(false);
    using Outcome = CheckJudgement::Outcome;
    // Failed shows its message whatever manual says; Unavailable and UpToDate speak up only for a
    // manual check.
    switch (judgement.outcome) {
    case Outcome::Failed:
        showCheckMessage(QStringLiteral("Update check error!"),
            QStringLiteral("GlimWaver experienced an error trying to check for updates. "
                           "Please check your network settings and try again."),
            true);
        break;
    case Outcome::Unavailable:
        if (manual)
            showCheckMessage(QStringLiteral("Version info unavailable!"), QStringLiteral("Please try again later..."), true);
        break;
    case Outcome::UpToDate:
        if (manual)
            showCheckMessage(QStringLiteral("You're up to date!"),
                QStringLiteral("GlimWaver v4.9.9.6 is currently the newest version available."), true);
        else
            closeCheckWindow();
        break;
    case Outcome::Skipped:
        closeCheckWindow();
        break;
    case Outcome::Prompt:
        // Stored before the notes are asked for, because openPrompt and startDownload do nothing
        // without it.
        m_info = judgement.info;
        closeCheckWindow();
        m_notes.start(server(), m_info->versionNotesFile);
        break;
    }
    Q_EMIT checkJudged(judgement.outcome);
}

void UpdateFlow::showCheckMessage(const QString& summary, const QString& details, bool done)
{
    // A window still up is reused, so the waiting text turns into the outcome in place and
    // buttonPressed is not connected twice.
    if (!m_checkWindow) {
        m_checkWindow = new UpdateCheckWindow(QApplication::activeWindow());
        connect(m_checkWindow, &UpdateCheckWindow::buttonPressed, this, [this](bool cancelled) {
            // Cancel ends the request: nothing is shown for it afterwards.
            if (cancelled)
                m_check.cancel();
        });
    }
    m_checkWindow->ShowMsg(summary, details, done);
}

void UpdateFlow::closeCheckWindow()
{
    if (m_checkWindow)
        m_checkWindow->closeWindow();
}

void UpdateFlow::openPrompt(const QString& notes)
{
    if (!m_info)
        return;
    delete m_prompt;
    QWidget* front = QApplication::activeWindow();
    m_prompt = new UpdateWindow(front);
    UpdateWindow::Installability installability = UpdateWindow::Installability::Allowed;
    // Tested first, so a packaged copy in a folder it cannot write gets the package manager's
    // message, not advice to change permissions. The data folder may not exist yet, so the nearest
    // existing folder above it is tested instead.
    if (UpdateInstall::IsPackageManaged(m_executable))
        installability = UpdateWindow::Installability::PackageManaged;
    else if (!QFileInfo(existingFolder(m_dataFolder)).isWritable())
        installability = UpdateWindow::Installability::ReadOnlyFolder;
    m_prompt->fill(m_info->newVersion, m_info->OSXcompatibility, notes, installability,
        QDir::toNativeSeparators(m_dataFolder));
    if (front != nullptr)
        m_prompt->move(front->frameGeometry().topLeft());
    connect(m_prompt, &UpdateWindow::answered, this, [this](UpdateWindow::Answer a) { answerPrompt(static_cast<int>(a)); });
    m_prompt->open();
}

void UpdateFlow::answerPrompt(int answer)
{
    const auto a = static_cast<UpdateWindow::Answer>(answer);
    // Stored for every answer, so Download or Remind Me Later also clears an earlier skip.
    m_options.setSkipVersionCheck(a == UpdateWindow::Answer::Skip);
    if (a == UpdateWindow::Answer::Download)
        startDownload();
}

void UpdateFlow::startDownload()
{
    if (!m_info)
        return;
    delete m_downloadWindow;
    m_downloadWindow = new DownLoadWindow(QApplication::activeWindow());
    connect(m_downloadWindow, &DownLoadWindow::cancelPressed, this, [this] {
        m_download.cancel();
        abortDownload(QStringLiteral("Download cancelled"));
    });
    connect(m_downloadWindow, &DownLoadWindow::relaunchPressed, this, &UpdateFlow::quitRequested);
    m_downloadWindow->showDownloading();
    m_downloadWindow->show();
    // Started last, so the first progress signal finds the window connected and up.
    m_download.start(server(), *m_info, m_dataFolder);
}

void UpdateFlow::abortDownload(const QString& reason)
{
    // Another failure may be signalled while this one is cancelling or waiting in its message box;
    // the flag drops it, so one abort shows one message.
    if (m_aborting)
        return;
    m_aborting = true;
    m_download.cancel();
    QApplication::beep();
    Ask::Box(reason + QStringLiteral("... You can try again later."), QString(), QString(), Ask::kOk, true);
    if (m_downloadWindow)
        m_downloadWindow->closeWindow();
    m_aborting = false;
}

void UpdateFlow::RemoveOldVersion()
{
    UpdateInstall::RemoveOldVersions(m_dataFolder, m_executable);
}

bool UpdateFlow::InstallAtQuit()
{
    if (!m_download.isReady())
        return false;
    // An empty path means the installation failed; otherwise it names the program to start.
    const QString executable = m_download.install();
    if (m_downloadWindow)
        m_downloadWindow->closeWindow();
    if (executable.isEmpty()) {
        QApplication::beep();
        Ask::Box(QStringLiteral("Can't install the new version... You can try again later."), QString(),
            QString(), Ask::kOk, true);
        return false;
    }
    // False here means the new version is installed but was not started, as when no launcher is
    // set.
    return m_launcher && m_launcher(executable);
}
