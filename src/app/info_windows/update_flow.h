#pragma once

#include "app/info_windows/update_windows.h"
#include "app/update/update_check.h"
#include "app/update/update_download.h"
#include "app/update/update_server.h"
#include "app/update/version_info.h"

#include <QObject>
#include <QPointer>

class ProgramOptions;

#include <functional>
#include <optional>

// The update check from the user's side (module Flare): the first-run
// question, the automatic check at start-up and the check from the menu, the
// prompt for a newer version and the download window. The requests run off
// the main thread, so the program goes on while they wait. A copy installed
// by the package manager checks and prompts but never downloads. Main thread
// only.
class UpdateFlow : public QObject {
    Q_OBJECT
public:
    // options: the core's owner of the two stored switches (whether to check
    // at start-up, whether to pass over the skipped version), which the flow
    // reads and changes only through its commands.
    UpdateFlow(const UpdateServer& server, const QString& dataFolder, const QString& executable,
        ProgramOptions& options, QObject* parent = nullptr);
    // The server as configured, read when the first check needs it, not as
    // the flow is made: the program's windows are made before it takes stop
    // requests, and settings that cannot be read are told in a message box.
    UpdateFlow(std::function<UpdateServer()> configured, const QString& dataFolder, const QString& executable,
        ProgramOptions& options, QObject* parent = nullptr);
    ~UpdateFlow() override;

    // On the first run only: asks "Check for a new version of GlimWaver at
    // startup?" (Yes the default) and sets checkForNewVersion from the
    // answer; a box closed unanswered (a stop request) sets nothing.
    void FirstTimeCheck(bool firstTimeRun);
    // One check: manual from the menu (always reports its outcome), or the
    // automatic one at start-up (only while checkForNewVersion is on).
    void DoCheck(bool manual);
    // At start-up: removes what earlier updates left behind.
    void RemoveOldVersion();
    // At quit, after the preferences and the mood file are written: installs
    // a download that is ready to install and starts the new version. True
    // when the new version was started.
    bool InstallAtQuit();

    // How the new version is started; tests record it. Default:
    // QProcess::startDetached without a shell.
    void setLauncher(std::function<bool(const QString& executable)> launcher) { m_launcher = std::move(launcher); }

    UpdateCheckWindow* checkWindow() const { return m_checkWindow; }
    UpdateWindow* prompt() const { return m_prompt; }
    DownLoadWindow* downloadWindow() const { return m_downloadWindow; }

Q_SIGNALS:
    // The automatic check began: the status line shows "Checking for
    // Updates..."; ended: the status line gets its earlier text back.
    void automaticCheckStarted();
    void automaticCheckEnded();
    // A check was judged (the prompt may still be on its way).
    void checkJudged(CheckJudgement::Outcome outcome);
    // "Install and Re-launch": the program should quit; its quit calls
    // InstallAtQuit().
    void quitRequested();

private:
    void judge(const HttpFetch::Result& answer, bool manual);
    void showCheckMessage(const QString& summary, const QString& details, bool done);
    void closeCheckWindow();
    void openPrompt(const QString& notes);
    void answerPrompt(int answer);
    void startDownload();
    void abortDownload(const QString& reason);

    const UpdateServer& server();

    std::function<UpdateServer()> m_configured; // taken once, by server()
    std::optional<UpdateServer> m_server;
    QString m_dataFolder;
    QString m_executable;
    ProgramOptions& m_options;
    UpdateCheck m_check;
    NotesFetch m_notes;
    UpdateDownload m_download;
    std::optional<VersionInfo> m_info;
    QPointer<UpdateCheckWindow> m_checkWindow;
    QPointer<UpdateWindow> m_prompt;
    QPointer<DownLoadWindow> m_downloadWindow;
    bool m_aborting = false;
    bool m_automaticRunning = false; // the status line shows the automatic check
    std::function<bool(const QString&)> m_launcher;
};
