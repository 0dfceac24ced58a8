#pragma once

#include <QObject>

#include <memory>

class CreateMood;
class GlimWaverCore;
class QWidget;
class VolsWindow;
class miniControlWindow;

// The quick control windows' place in the program: the volumes window
// answers the player's show and close requests and tells it whether it is
// visible; the mini controller registers its window slot, so its menu
// commands reach it; the "Create a Mood" sheet answers the core's request
// for it. Each window is made when first needed. Main thread only.
class QuickWindows : public QObject {
    Q_OBJECT
public:
    explicit QuickWindows(GlimWaverCore& core, QObject* parent = nullptr);
    ~QuickWindows() override;

    // At start-up: the volumes window (minimised when it was) and the mini
    // controller open again when they were open at the last quit.
    void reopen();

    // The windows while they exist.
    VolsWindow* volumesWindow() const { return m_volumes.get(); }
    miniControlWindow* miniController() const { return m_mini.get(); }
    // The open "Create a Mood" sheet, while one is shown.
    CreateMood* createSheet() const { return m_sheet; }

private:
    VolsWindow& volumes();
    miniControlWindow& mini();
    // The sheet, modal within the front window (where the command was chosen).
    void showCreateMood();

    GlimWaverCore& m_core;
    std::unique_ptr<VolsWindow> m_volumes;
    std::unique_ptr<miniControlWindow> m_mini;
    CreateMood* m_sheet = nullptr;
};
