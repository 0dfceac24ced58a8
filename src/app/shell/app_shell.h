#pragma once

#include "app/shell/menu_bars.h"
#include "engine/timing/carbon_timer.h"
#include "platform/menus/menu_commands.h"
#include "services/quitting.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class GlimWaverProgram;

namespace App {
// A blank and a heavy wide-headed arrow: marks the current row in the first
// column of the picture list, the scales list and the synthesizer list.
inline const QString ArrowPointer = QStringLiteral(" \u2794");
} // namespace App
#include <QWidget>

// The application object: the two-stage start, the reopen request, the quit
// and the once-a-day synthesizer restart, around the program below it, and
// the shared menu actions of every document window.
//
// Stage 1 (EventOpen) notes whether the reset key is held, turns on the
// system's look for toolbars (GlobalMethods::IsOSok: page toolbars then show
// the shown page's item checked rather than in capitals) before any window
// exists, and gives the window places their first-run values for the main
// screen. Stage 2
// (StartUp) runs once, from the first OpenDoc or from NewDoc: the reset
// question, the loading sequence and the sound engine, the start of play,
// and the main window. Later OpenDoc calls only switch the mood file.
// Main thread only.
class AppShell : public QObject {
    Q_OBJECT
public:
    explicit AppShell(GlimWaverProgram& program, QObject* parent = nullptr);
    ~AppShell() override;

    // Whether Ctrl, which stands for the Mac's Command key here, is held down
    // at this moment. False where the window system cannot tell.
    static bool ResetKeyHeld();
    void EventOpen(bool resetKeyDown, QSize mainScreen);

    // A mood file opened with the program or handed over later. At launch it
    // becomes the mood file start-up loads, ahead of the preferences' one; a
    // path that is not a mood file beeps and leaves the default file. Gives 0
    // or the status to quit with.
    int OpenDoc(const QString& path);
    // A launch without files.
    int NewDoc();
    // Stage 2; 0 or the status to quit with. A stop request that left one of
    // its questions unanswered ends it before play: 0 with Playing() false.
    int StartUp();
    bool DidStartup() const { return m_didStartup; }

    // Files handed over while stage 2 still runs wait until play has started.
    bool Playing() const { return m_playing; }

    // The program's text fields call this with true when they take the
    // keyboard focus and with false when they lose it (the file dialogs around
    // their display): MenuCommands::DisableMenuItems follows and the menus are refreshed.
    void EditControls(bool editing);
    // The menu enabling: AutoEnable first, then MenusRefreshed for the
    // enabling passes of the windows.
    void RefreshMenus();

    // The reopen request (a launch without files while this one runs):
    // shows the main window unless the preference says not to.
    void Reopen();
    // The main window's own set-up, and showing it: emits MainWindowWanted,
    // then shows the window set here if it is still hidden.
    void ShowMainWindow();
    // The window Reopen, "GlimWaver" in the Window menu and the start of play
    // show. Its close box hides it while the program is not quitting.
    void setMainWindow(QWidget* window);
    QWidget* mainWindow() const { return m_mainWindow; }
    // Whether a tray icon offers a way back to a hidden main window. Without
    // one the start of play shows the main window even when it was hidden.
    void setTrayPresent(bool present) { m_trayPresent = present; }

    // The quit request: every window is asked to close knowing that the
    // program quits; a window that refuses and clears Quitting::ShutDown stops the
    // quit (false). Otherwise the event loop is asked to end (true). After a
    // stop request no window stops it.
    bool RequestQuit();
    // A stop request (a termination request or Ctrl+C), after which nobody
    // is left to answer: sets Quitting::StopRequested, so the questions up
    // close unanswered and no new one is shown. Once play has started it
    // quits as RequestQuit does. Before that, start-up goes on to its end,
    // where main() ends the program, unless a start-up question was left
    // unanswered or the mood file was being read (its reading is given up
    // at once): start-up then ends there, before play, and nothing is
    // written. Later calls do nothing.
    void RequestStop();
    // After the event loop: both files written (unless a fatal failure ran),
    // every timer and the sound stopped. 0, or the program's failed-save status.
    int EventClose();

    // The synthesizer restart, on Clock::now(): SetupRestart puts the next one
    // 24 hours ahead (once the engine has started, and at each restart);
    // DoRestartCheck (every 60 s, registered on the timer registry's restart
    // tick) restarts once that moment has passed while the preference is on.
    void SetupRestart();
    void DoRestartCheck();
    void RestartMoodSound();
    QDateTime NextRestartDate() const { return m_nextRestart; }
    // What a restart reloads; the chosen synthesizer unless a test sets it.
    void setSynthReloader(std::function<void()> reload) { m_reloadSynth = std::move(reload); }

    MenuBars::SharedActions& actions() { return m_actions; }

    // The reset question's texts.
    static const QString kResetQuestion;
    static const QString kResetExplanation;

Q_SIGNALS:
    // Stage 2 begins loading: the start-up message window shows.
    void StartUpWindowWanted();
    // The sound engine exists: the start-up message window closes.
    void StartUpWindowDone();
    // Just before play starts: first-run questions (the update check's).
    void FirstRunQuestions();
    // Play has just started, before any window shows: the sound output
    // takes the engine, so the mood's first frames are heard at once.
    void SoundStarting();
    // Play has started: the automatic update check.
    void PlayStarted();
    // The main window is to be shown with all its settings applied.
    void MainWindowWanted();
    // After the AutoEnable pass of RefreshMenus.
    void MenusRefreshed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void offerReset();

    GlimWaverProgram& m_program;
    MenuBars::SharedActions m_actions;
    QPointer<QWidget> m_mainWindow;
    bool m_resetKeyDown = false;
    bool m_didStartup = false;
    bool m_playing = false;
    bool m_trayPresent = false;
    QStringList m_pendingFiles;
    QDateTime m_nextRestart;
    std::function<void()> m_reloadSynth;
    CarbonTimer::TickRegistration m_restartTick;
};
