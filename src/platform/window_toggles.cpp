/*
 * Starts, places and closes the program's windows through a table of callbacks, one entry for each
 * registered window, so nothing here holds a window pointer between calls. The functions that
 * apply a preference read its flag, then run the entry's start or stop callback; the chimes,
 * colours and recording windows pass the flag on to the tray menu as well. The recording window
 * also writes its flag back from what is on screen. Entries, the tray callback and the editor
 * source have to be installed first, since a request that finds none is skipped or takes a
 * fallback.
 */
#include "platform/window_toggles.h"

#include "engine/sound_switches.h"
#include "services/appearance.h"
#include "services/desktop/ui_services.h"
#include "services/desktop/window_placement.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "state/window_helpers.h"
#include "state/window_settings.h"

#include <QSplitter>
#include <QWidget>

#include <map>
#include <utility>

namespace WindowToggles {
namespace {

// Built at the first call, so a window may register during static initialisation, whatever order
// the source files are initialised in.
std::map<ProgramWindow, WindowSlot>& slots()
{
    static std::map<ProgramWindow, WindowSlot> table;
    return table;
}

// Both stay empty until installed, and calling an empty std::function throws, so each is tested
// before use.
std::function<void(int, bool)> g_dockCheck;
std::function<bool()> g_editorOpen;

// Positions in the tray menu: moving an entry there means changing its number here.
constexpr int kDockChimesItem = 10;
constexpr int kDockColorsItem = 11;
constexpr int kDockRecordItem = 12;

const WindowSlot* slotOf(ProgramWindow which)
{
    // Uses find, not operator[], which would add an empty slot for every window merely asked
    // about.
    const auto it = slots().find(which);
    return it == slots().end() ? nullptr : &it->second;
}

void startUp(ProgramWindow which)
{
    if (const WindowSlot* slot = slotOf(which); slot != nullptr && slot->startUp)
        slot->startUp();
}

void shutDown(ProgramWindow which)
{
    // A slot's own shutDown runs even when its window does not exist; only the fallback needs a
    // widget to close.
    const WindowSlot* slot = slotOf(which);
    if (slot == nullptr)
        return;
    if (slot->shutDown)
        slot->shutDown();
    else if (QWidget* w = programWindow(which))
        w->close();
}

// Places the window at its kept place, made first if need be: a window
// shown before it is placed opens where the window system puts it. The
// kept place is the frame's, as the window records it (framePlace): taken
// for the content's, it moved a framed window up and left by its title bar
// and border at every start (every mood change starts Mood Colors).
void placeAt(ProgramWindow which, int top, int left)
{
    // The window is looked up again after make, which returns nothing. Without a make callback a
    // missing window stays unplaced here.
    if (const WindowSlot* slot = slotOf(which);
        slot != nullptr && slot->make && programWindow(which) == nullptr)
        slot->make();
    // QPoint takes x first, so the order turns round: top 40 and left 200 become QPoint(200, 40).
    if (QWidget* w = programWindow(which))
        GlobalMethods::placeFrameAt(w, QPoint(left, top));
}

void dockCheck(int item, bool checked)
{
    if (g_dockCheck)
        g_dockCheck(item, checked);
}

} // namespace

void setWindowSlot(ProgramWindow which, WindowSlot slot)
{
    slots()[which] = std::move(slot);
}

QWidget* programWindow(ProgramWindow which)
{
    const WindowSlot* slot = slotOf(which);
    return slot != nullptr && slot->window ? slot->window() : nullptr;
}

bool hasWindowSlot(ProgramWindow which)
{
    const WindowSlot* slot = slotOf(which);
    return slot != nullptr && slot->window;
}

void startUpWindow(ProgramWindow which)
{
    startUp(which);
}

void shutDownWindow(ProgramWindow which)
{
    shutDown(which);
}

void setDockMenuCheck(std::function<void(int item, bool checked)> check)
{
    g_dockCheck = std::move(check);
}

void callForHelp(int topic, int position, QWidget* from)
{
    ErrorReporter::Guarded([&] {
        const WindowHelpers::HelpPlace place = WindowHelpers::NoteHelpRequest(topic, position);
        GlobalMethods::helpGotoPage(WindowHelpers::kHelpBook, place.page, place.anchor, from);
    });
}

void ShowHelp(int topic, QWidget* from)
{
    ErrorReporter::Guarded([&] {
        WindowHelpers::HelpTextPos = 0;
        callForHelp(topic, 0, from);
    });
}

void setEditorOpenSource(std::function<bool()> source) { g_editorOpen = std::move(source); }

void EditMoods(bool toFront)
{
    ErrorReporter::Guarded([&] {
        QWidget* editor = programWindow(ProgramWindow::MoodEditor);
        // The null test comes first, so ShouldWeShow is asked only about an existing editor.
        if (editor == nullptr || GlobalMethods::ShouldWeShow(editor, toFront)) {
            if (editor != nullptr && g_editorOpen && g_editorOpen()) {
                // Showing a minimised widget does not restore it, so the collapsed state is
                // cleared first.
                if (GlobalMethods::GetWindowCollapsed(editor))
                    GlobalMethods::SetWindowCollapsed(editor, false);
                editor->show();
            } else
                startUp(ProgramWindow::MoodEditor);
        } else {
            editor->close();
        }
    });
}

void UpdateLiveResize()
{
    // findChildren searches the whole widget tree, so nested splitters are set too. Splitters
    // created later keep their own setting until the next call.
    for (ProgramWindow which :
        { ProgramWindow::Main, ProgramWindow::PictureWindow, ProgramWindow::PictureList }) {
        if (QWidget* w = programWindow(which)) {
            for (QSplitter* splitter : w->findChildren<QSplitter*>())
                splitter->setOpaqueResize(Appearance::DoLiveResize);
        }
    }
}

void UpdateShowChimes()
{
    ErrorReporter::Guarded([] {
        if (NoteWindows::ShowChimes) {
            // Placing precedes starting, so the window first appears at its kept place.
            placeAt(ProgramWindow::Chimes, ChimeWindowSettings::ChimeWindowTop, ChimeWindowSettings::ChimeWindowLeft);
            startUp(ProgramWindow::Chimes);
        } else {
            shutDown(ProgramWindow::Chimes);
        }
        dockCheck(kDockChimesItem, NoteWindows::ShowChimes);
    });
}

void UpdateShowColors()
{
    if (NoteWindows::ShowColors) {
        placeAt(ProgramWindow::Colors, ColorWindowSettings::ColorWindowTop, ColorWindowSettings::ColorWindowLeft);
        startUp(ProgramWindow::Colors);
    } else {
        shutDown(ProgramWindow::Colors);
    }
    dockCheck(kDockColorsItem, NoteWindows::ShowColors);
}

void UpdateRecordWindow()
{
    ErrorReporter::Guarded([] {
        QWidget* window = programWindow(ProgramWindow::RecordWindow);
        if (RecordWindowSettings::ShowRecordWindow)
            startUp(ProgramWindow::RecordWindow);
        else if (window != nullptr && window->isVisible())
            shutDown(ProgramWindow::RecordWindow);
        // Asked again because starting may have created the window and closing may have destroyed
        // it, leaving the earlier pointer stale.
        window = programWindow(ProgramWindow::RecordWindow);
        // With the flag off and a close refused, the window is still visible and the flag returns
        // to true. With the flag on but no slot, nothing starts and it becomes false.
        RecordWindowSettings::ShowRecordWindow = window != nullptr && window->isVisible();
        UpdateRecordWindowCheck();
    });
}

void UpdateRecordWindowCheck()
{
    dockCheck(kDockRecordItem, RecordWindowSettings::ShowRecordWindow);
}

void ShowMiniControlWindow()
{
    ErrorReporter::Guarded([] {
        if (MiniControlSettings::ShowMiniControls)
            startUp(ProgramWindow::MiniController);
        else
            shutDown(ProgramWindow::MiniController);
    });
}

} // namespace WindowToggles
