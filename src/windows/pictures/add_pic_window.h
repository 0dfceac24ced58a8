#pragma once

#include <QStringList>

#include <functional>
#include <QWidget>

class GlimWaverCore;
class PictureImport;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class SceneState;

// The progress window of a picture import ("Add Picture Window"): how many
// pictures were added of how many, a bar, and the files that could not be
// added. Around the run it holds the picture timer, pauses the sound while
// more than 10 pictures come in (giving the play state back at the end), and
// at the end shows the new pictures and writes the preferences and the
// picture data. It closes by itself after a run without problems; otherwise
// it stays open with "Close", which then has the focus and is the default
// button, and Escape closes it too. It takes the keyboard as it opens, with
// the focus on no control during the run (a stray Space pauses the sound
// through the menu bar's keys rather than stopping the import). The run
// itself (PictureImport) works off the main thread. Main thread only.
class AddPicWindow : public QWidget {
    Q_OBJECT
public:
    AddPicWindow(SceneState& scenes, GlimWaverCore& core, QWidget* parent = nullptr);
    ~AddPicWindow() override;

    // Starts a run over the files and folders, placed over the window that
    // asked (centred, at its top). A beep and false while a run is under way
    // or the window still shows the last run's list.
    bool AddPictures(const QStringList& items, QWidget* over);
    bool running() const;
    // Ends the run after the file in hand (the picture window closes).
    void stopRun();

    PictureImport& run() { return *m_run; }

    // How the window reads and sets the play state: the core's player by
    // default; tests put their own in.
    std::function<bool()> isPlaying;
    std::function<void(bool play)> setPlaying;

    QLabel* Headline = nullptr;
    QProgressBar* AddPicProgressbar = nullptr;
    QLabel* InvalidFileLabel = nullptr;
    QPlainTextEdit* InvalidFileList = nullptr;
    QLineEdit* NumPicsAdded = nullptr;
    QLabel* Total2Add = nullptr;
    QPushButton* StopPushButton = nullptr;

Q_SIGNALS:
    // The run is over and the window has done its end work.
    void runFinished(bool anyAdded);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setTotalPics(int total);
    void PicsUpdate();
    void listFile(const QString& line);
    void runEnded(bool anyAdded);

    SceneState& m_scenes;
    GlimWaverCore& m_core;
    PictureImport* m_run = nullptr;
    int m_totalPics = 1;
    int m_picsAdded = 0;
    int m_badPicsCount = 0;
    bool m_muted = false;
    bool m_playWas = false;
    bool m_timerWas = false;
};
