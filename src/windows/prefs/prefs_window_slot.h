#pragma once

#include <QObject>
#include <QPointer>

class GlimWaverCore;
class PrefsWindow;

// The preferences window's place in the program: registers its window slot,
// so File > Preferences and the toolbar's Prefs item reach it. The window is
// made when first wanted (hidden, until Startup shows it) and destroyed when
// it closes; the next use makes a new one. Main thread only.
class PrefsWindowSlot : public QObject {
    Q_OBJECT
public:
    explicit PrefsWindowSlot(GlimWaverCore& core, QObject* parent = nullptr);
    ~PrefsWindowSlot() override;

    // The window, made hidden when none exists.
    PrefsWindow* window();
    // The window while it exists, else nullptr.
    PrefsWindow* existing() const;
    // Makes the window when needed and shows it (Startup).
    void startUp();

Q_SIGNALS:
    // Any of its windows' wakeCheckAsked (see PrefsWindow).
    void wakeCheckAsked(bool on);

private:
    GlimWaverCore& m_core;
    QPointer<PrefsWindow> m_window;
};
