#pragma once

#include "services/system_info.h"
#include "services/window_list.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

// Window attribute and stacking helpers (module GlobalMethods). Qt keeps no
// front-to-back list of windows and knows no frame kinds, so one registry
// keeps both for the whole program. Main thread only.
namespace GlobalMethods {

// The frame kind of a window. Front and rear window searches see only
// document windows and sheets; floating windows and modal dialogs never count.
enum WindowFrame { DocumentFrame = 0, MovableModalFrame = 1, FloatingFrame = 7, SheetFrame = 8 };

// The program's windows, front to back. A window comes to the front when it
// is activated or shown; hiding leaves its place. Top-level widgets that were
// never shown sit behind all others. Popups and tooltips are not windows.
//
// Two rules hold for every window the program shows, under a window manager
// and without one, from the application's events alone:
// - A dialog (isDialog) is never under the program's floating windows,
//   which stay on top of every program's windows, and otherwise stacks as
//   any program's dialog does: over the window it belongs to, not over other
//   programs. While a floating window is shown (not minimised), every shown
//   dialog is in the same layer as they are (a window manager's layer of
//   windows kept above), and opening after them it opens above them; while
//   none is, no dialog is in that layer. A floating window shown, hidden,
//   minimised or restored while a dialog is open moves the dialog into the
//   layer or out of it. A floating window found above a shown dialog on the
//   screen (shown or activated after it, clicked, or placed over it by the
//   window manager) is put back under it (see screen_stacking.h).
// - When the window that has the keyboard closes or hides, the keyboard goes
//   back to the program's window beneath it: the front of the order, a
//   document window, sheet or dialog before a floating window. Without a
//   window manager nothing else gives it back.
class WindowRegistry : public QObject {
public:
    // Created on first use, owned by the application object.
    static WindowRegistry& instance();

    // Fixes a window's kind. Without it the kind follows the widget: a tool
    // or splash window is floating (7), a window-modal dialog with a parent a
    // sheet (8), an application-modal one a modal dialog (1), anything else
    // a document window (0).
    static void setFrame(QWidget* window, int frame);
    static int frame(const QWidget* window);
    // Whether the widget is a window the registry keeps: a top-level widget
    // other than a pop-up (a menu, a pop-up list), a tool tip or the desktop.
    static bool isWindow(const QWidget* widget);
    // Whether the window is a dialog: one that answers for another window or
    // waits for an answer (a question or message, a sheet, a file dialog,
    // the colour panel, a dialog box), never a floating window.
    static bool isDialog(const QWidget* window);

    // Every window, hidden ones included, front (index 0) to back.
    QList<QWidget*> windows();
    void moveToFront(QWidget* window);
    // Places window directly behind `behind` in the order.
    void moveBehind(QWidget* window, QWidget* behind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowRegistry(QObject* parent);
    void purge();
    // Once the window system has been asked to show what is showing now.
    void keepDialogsOnTopLater();
    void keepDialogsOnTop();
    // Whether one of the program's floating windows is shown.
    bool floatingShown();
    // The shown window a window showing now belongs to, as the window
    // manager is told (screen_stacking.h): a dialog's own window while that
    // is shown, else (but for a sheet) the program's front window; none for
    // a floating window, which belongs to no window, or when none is shown.
    QWidget* ownerOf(QWidget* window);
    // Gives the keyboard to the front window of the order, as the window
    // that had it hides.
    void keyboardBack();
    // Once the events of the moment are handled, as a window loses the
    // keyboard: where Qt then counts none of the program's windows active
    // while the X server has the keyboard in one of its shown windows, that
    // window is given the keyboard again, so that Qt counts it active (and
    // its shortcuts answer) as the server has it.
    void keyboardInStepLater();
    void keyboardInStep();

    QList<QPointer<QWidget>> m_order;
    // The window that has the keyboard.
    QPointer<QWidget> m_keyboard;
    bool m_keepPending = false;
    bool m_inStepPending = false;
    // The screen's order when floating windows were last asked to go under
    // a dialog, until the order is next looked at.
    std::vector<int> m_askedAt;
};

// ---- Thin wrappers. Each raises NilObjectException for no window.

// Minimises or restores the window.
void SetWindowCollapsed(QWidget* window, bool collapse);
bool GetWindowCollapsed(QWidget* window);
// Raises and activates the window, and makes it the front of the order.
void MoveWindowToFront(QWidget* window);
// Places window directly behind `behind`, in the order and on screen as far
// as the window system allows (Wayland ignores stacking requests).
void MoveWindowBackwards(QWidget* window, QWidget* behind);
// The unsaved-changes mark: an asterisk after the title. A title without the
// "[*]" placeholder gets one at its end.
void SetWindowModified(QWidget* window, bool modified);
// The opacity limited to 0.5..1 (0.3 gives 0.5, 1.7 gives 1), shown while a
// compositing manager runs; without one the window is shown opaque (see
// ApplyWindowOpacity in services/desktop/compositing.h).
void SetWindowAlpha(QWidget* window, double alpha);
// The old attribute bits with their Linux meaning: 16 resizable (off fixes
// the current size, on gives back the earlier limits), 0x200000 no shadow
// (Qt::NoDropShadowWindowHint); 128, the unified title-and-toolbar look, has
// no effect on Linux. With on the bits are set, otherwise cleared.
void SetWindowAttributes(QWidget* window, int attributes, bool on);
void SetWindowGrowTab(QWidget* window, bool resizable);
void SetWindowShadow(QWidget* window, bool shadow);
// Only while IsOSok: the unified look (no effect on Linux), then a forced
// redraw.
void SetToolbarAppearance(QWidget* window);
// No effect on Linux: Qt draws through QPainter on the widget being painted,
// and there is no grow-box view. GetContentViewRef is always 0.
void SetWindowPort(QWidget* window);
int GetContentViewRef(QWidget* window);
void SetHIGrowBoxViewTransparent(QWidget* window, bool transparent);

// ---- Front and rear, cycling, toggles. Failures go to the error handler
// and give the neutral result.

// The first visible document window or sheet, front to back; nullptr when none.
QWidget* FrontWindow();
// The last visible document window (never a sheet); nullptr when none.
QWidget* BackWindow();
bool IsFrontmost(QWidget* window);
// Sends the front window behind the rear one (also when they are the same).
void CycleWindowsBack();
// Brings the rear window to the front.
void CycleWindowsForward();
// The show/close decision of a toggle command: true means show the window.
// Hidden: true, untouched. Minimised: brought to the front, true. Frontmost:
// false. Behind others: brought to the front and true when frontRequired,
// else false.
bool ShouldWeShow(QWidget* window, bool frontRequired);

// Hides every visible window of the kind, rear first, and remembers them
// (forgetting any earlier list); ShowAllHiddenWindows shows exactly those
// again, rear first, and forgets them.
void HideWindowsOfType(int frame);
void ShowAllHiddenWindows();
bool anyWindowsSaved();

// Makes a control or window redraw: one pixel wider, a Wait of ms, one pixel
// narrower (a window is then repainted at once). Other objects are left
// alone; raises NilObjectException for none.
void forceUpdate(QObject* object, int ms);

// Brings the program's windows in front of other programs', keeping their
// order. Another process cannot be brought forward on Linux: no effect.
void SetAppToFrontmost();
void SetAppToFrontmost(const ProcessSerialNumber* psn);

// The visible windows front to back with their titles, for the error report.
std::vector<WindowListEntry> VisibleWindowList();

} // namespace GlobalMethods
