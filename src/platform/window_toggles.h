#pragma once

#include <functional>

class QWidget;

// Opening help pages and the program's optional windows from their
// preference flags (module Globals). Main thread only.
namespace WindowToggles {

// The windows these helpers reach. Each window registers its slot when it
// is built; a window without a slot is left alone.
enum class ProgramWindow {
    Main,
    PictureWindow,
    PictureList,
    Chimes,
    Colors,
    MiniController,
    MoodEditor,
    PianoKeyboard,
    Preferences,
    Schedule,
    RecordWindow
};

struct WindowSlot {
    std::function<QWidget*()> window; // the window while it exists, else nullptr
    std::function<void()> startUp; // sizes, places, shows and starts it
    std::function<void()> shutDown; // stops and closes it; none: the window is closed
    // Makes the window, hidden, when it does not exist yet, so that it can be
    // placed before it first shows; none: only startUp makes it.
    std::function<void()> make = {};
};
void setWindowSlot(ProgramWindow which, WindowSlot slot);
// nullptr when the window has no slot or does not exist.
QWidget* programWindow(ProgramWindow which);
// Whether the window has registered a slot that reaches it: its commands
// can reach it. An empty slot takes the registration back.
bool hasWindowSlot(ProgramWindow which);
// The slot's startUp, or shutDown (none: the window is closed); nothing
// without a slot.
void startUpWindow(ProgramWindow which);
void shutDownWindow(ProgramWindow which);

// The tray menu's check marks (items counted from 1: 10 "Chimes Window",
// 11 "Colors Window"). None installed: nothing.
void setDockMenuCheck(std::function<void(int item, bool checked)> check);

// Opens the help page of topic at the anchor of position (see
// WindowHelpers::HelpPlaceFor) and remembers both; a page no browser opens
// is said over the window `from`, which asked for it. Failures go to the
// error handler.
void callForHelp(int topic, int position, QWidget* from = nullptr);
// The topic from its first anchor: HelpTextPos 0, then callForHelp(topic, 0).
void ShowHelp(int topic, QWidget* from = nullptr);

// Whether the mood editor has been started and not closed since (the core's
// editing state answers it); none installed: never.
void setEditorOpenSource(std::function<bool()> source);

// Opens, raises or closes the mood editor: a hidden or missing editor is
// shown (started unless it is open); a minimised one, or with
// toFront one behind other windows, comes to the front; otherwise it closes.
// Failures go to the error handler.
void EditMoods(bool toFront);

// DoLiveResize for the main, picture and picture list windows: their
// splitters redraw their panes while being dragged. Qt has no other switch.
void UpdateLiveResize();
// ShowChimes: the chimes window placed at ChimeWindowTop/Left and started,
// else shut down; the tray's check mark follows. Failures go to the error handler.
void UpdateShowChimes();
// ShowColors likewise for the mood colours window (ColorWindowTop/Left).
void UpdateShowColors();
// ShowRecordWindow: the recording window started (an open one comes to the
// front), else closed. A close the window refused (a recording it would end)
// leaves the switch on. The tray's check mark follows. Failures go to the
// error handler.
void UpdateRecordWindow();
// The tray's "Audio Record Window" mark from ShowRecordWindow.
void UpdateRecordWindowCheck();
// ShowMiniControls: the mini controller started, else closed. Failures go
// to the error handler.
void ShowMiniControlWindow();

} // namespace WindowToggles
