#pragma once

#include <QObject>

// The program's own switches that the preferences window and the update
// check set and no subsystem of the core owns: the update check at start-up
// and whether it passes over the version it last offered, what the main
// window's zoom box does, and whether the lists take their dimmed colours
// while another program is in front. Each setter keeps the value (where the
// preferences file keeps it) and announces only a real change, so every
// window showing it follows. Main thread only.
class ProgramOptions : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool checkForNewVersion() const;
    void setCheckForNewVersion(bool on);
    // On: the automatic check does not offer the version the user chose to
    // skip (a manual check, or one that finds nothing newer, switches it off).
    bool skipVersionCheck() const;
    void setSkipVersionCheck(bool on);

    // On: the zoom box zooms the main window to the full screen (with the
    // option key, small); off the other way round.
    bool zoomToFullScreen() const;
    void setZoomToFullScreen(bool on);

    bool dimListsBehind() const;
    void setDimListsBehind(bool on);

Q_SIGNALS:
    void checkForNewVersionChanged(bool on);
    void skipVersionCheckChanged(bool on);
    void zoomToFullScreenChanged(bool on);
    void dimListsBehindChanged(bool on);
};
