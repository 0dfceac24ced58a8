#pragma once

#include "services/notice.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QImage;
class Random;

// The pictures as windows see them: the current picture, its title and
// display time, the picture timer and the display switches. Windows read it,
// change it only through its commands and redraw on its signals; the picture
// model itself lives in Globals. Main thread only.
class SceneState : public QObject {
    Q_OBJECT
public:
    // random: the shared generator for the shuffled order (Random::shared()).
    explicit SceneState(Random& random, QObject* parent = nullptr);

    // --- Reading -----------------------------------------------------------
    int picNum() const;
    int sceneCount() const;
    // The title and display time of picture n; empty and 0 outside 1..count.
    QString title(int n) const;
    int displayTime(int n) const;
    // The picture file of picture n: "Scene" + n in the picture folder.
    QString picturePath(int n) const;
    bool timerOn() const;
    int timeCount() const;
    int changeMode() const;
    int markedCount() const;
    bool preserveAspectRatio() const;
    bool autoSizeWindow() const;
    bool showListWindow() const;
    // The picture the display names: the current one brought into 1..count;
    // 0 with no pictures.
    int shownPicture() const;
    // The picture window: whether it is to be shown, and its stored place.
    bool showWindow() const;
    QRect windowPlace() const;

    // --- Commands ----------------------------------------------------------
    // Shows picture n with its full display time: the count restarts, and n
    // becomes current when it names a picture.
    void DisplayPicture(int n);
    // Shows picture n without restarting the count (the window opening).
    void DisplayPict(int n);
    // Next and previous by the change mode: 0 random, 1 in order, 2 along the
    // marked pictures; any other mode does nothing.
    void NextPic();
    void PreviousPic();
    // In picture order with wrap-around (+1 or -1).
    void SelectSequentialScene(int step);
    void SelectRandomScene();
    void SelectListScene(int step);
    // The mouse wheel: step is the sign of the delta; wraps at both ends,
    // even with no pictures (1 forward, 0 back), and shows the result.
    void WheelStep(int step);
    void setTimerOn(bool on);
    void setPreserveAspectRatio(bool on);
    void setAutoSizeWindow(bool on);
    // A second of the picture timer: while it is on, counts and shows the
    // next picture once the count passes the picture's display time, then
    // announces the count (timerCounted). Nothing while it is off.
    void countSecond();
    // The timer goes off without pictures; tells the controls either way.
    void UpdateSceneTimer();

    // The window is shown (true) or closed by the user (false); a close
    // while the program quits keeps it for the next start.
    void setShowWindow(bool show);
    // The window's place and size as the user left them.
    void storeWindowPosition(QPoint topLeft);
    void storeWindowSize(QSize size);

    // --- The store ---------------------------------------------------------
    // Whether picture n is on the picture timer's play list.
    bool isMarked(int n) const;
    // Marks or unmarks picture n for the picture timer (the play list stays
    // ascending, without repeats).
    void setMarked(int n, bool marked);
    // The title of picture n as typed (control characters blanked).
    void setTitle(int n, const QString& title);
    // The display time of picture n, limited to 0..7200 seconds.
    void setDisplayTime(int n, int seconds);
    // Deletes the pictures at the 0-based positions and closes the gaps;
    // reorders them (see PictureStore). False with error filled when a file
    // could not be moved; nothing changes then.
    bool deleteScenes(const std::vector<int>& positions, QString* error);
    bool reorder(const std::vector<int>& order, QString* error);
    // Stores picture data as the next picture and makes it current. False
    // when the disk is low (lowDisk filled with what to tell the user) or it
    // cannot be written (error filled).
    bool addPicture(const QImage& picture, const QString& title, QString* error,
        std::optional<Notice>* lowDisk = nullptr);
    // Pictures were added, deleted or put in another order: the windows
    // show the current picture and fill their lists again.
    void RefreshDisplay();
    // Writes the preferences file, and with it the picture data file, now.
    void SavePrefsFile();
    // The list window is to be shown, or not.
    void setShowListWindow(bool show);
    // The list window's stored size; the list closes after a double-click.
    QSize listWindowSize() const;
    void storeListWindowSize(QSize size);
    bool closeOption() const;
    void setCloseOption(bool on);
    // The windows' opacity preference (0.1..1; shown limited to 0.5..1).
    double windowOpacity() const;
    // Whether the picture window was minimised (kept for the next start); a
    // restore while the program quits keeps the flag.
    bool windowMinimized() const;
    void setWindowMinimized(bool minimized);
    // Whether the picture window is on screen now (the one-second tick
    // counts the picture timer only then); the window reports each show and
    // hide. Not announced: only the tick reads it.
    bool windowVisible() const { return m_windowVisible; }
    void setWindowVisible(bool visible) { m_windowVisible = visible; }
    // The picture list's highlighted row while the list is on screen, else
    // -1 (the picture timer's sheet starts from it); the list reports each
    // change of its selection and each show and hide. Not announced.
    int highlightedRow() const { return m_highlightedRow; }
    void setHighlightedRow(int row) { m_highlightedRow = row; }

    // The play-list index of the nearest marked picture from start in the
    // step's direction (start itself last), or -1.
    static int UpdateUserSceneIndex(int start, int step);

Q_SIGNALS:
    // A picture was shown (n as asked, which may name no picture).
    void pictureShown(int n);
    void timerChanged(bool on);
    // The timer counted a second (the one-second tick counts, while the
    // picture window shows; it calls NextPic past the display time).
    void timerCounted();
    // Preserve aspect ratio or auto size changed.
    void fittingChanged();
    void showWindowChanged(bool show);
    void showListWindowChanged(bool show);
    // Pictures were added, deleted or reordered (RefreshDisplay).
    void storeChanged();
    // The title, time or mark of picture n changed.
    void pictureEdited(int n);

private:
    Random& m_random;
    bool m_windowVisible = false;
    int m_highlightedRow = -1;
};
