#pragma once

// Walking a window as a screen reader does: its accessibility tree as text,
// the elements that can be acted on, and each act done twice, as the mouse
// does it and as the accessibility layer does it.

#include <QAccessible>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QWidget;

namespace AccessibilityWalk {

// The widget's place below top: object names (or class and count among
// its like siblings) from top down, so a second build of the same window
// finds the same widget.
QString pathOf(const QWidget* widget, const QWidget* top);
QWidget* find(QWidget* top, const QString& path);

// One line per element below the interface, indented by depth: role, name,
// value, description and the states a user hears (focus left out: the mouse
// gives it where the accessibility layer does not).
QString tree(QAccessibleInterface* iface);
// Every shown window: title, modified mark and the tree.
QString shownWindows();

// The widgets below top, visible and enabled, whose interface offers an
// action a user takes (press, toggle, increase, decrease, show menu), in
// the tree's order, with that default action.
struct Actionable {
    QWidget* widget = nullptr;
    QString action;
};
std::vector<Actionable> actionable(QWidget* top);

// The same act by the mouse (a click where the action's part is drawn, or a
// wheel notch for increase and decrease) and by the accessibility layer.
void byMouse(const Actionable& element);
void byAccessibility(const Actionable& element);

// Handles what is pending: posted events and zero-time timers, several
// rounds so that work queued by work is done too.
void settle();

// The role's name as Qt spells it ("CheckBox").
QString roleName(QAccessibleInterface* iface);

// Whether maybe is an element above of (the same object).
bool isAncestor(QAccessibleInterface* maybe, QAccessibleInterface* of);

// The labels an element is told labelled by, less those that hold it (a
// reader passes over a group the element lies in).
QList<QAccessibleInterface*> labelsOf(QAccessibleInterface* iface);

// A control said by its labels, else by its name.
QString labelOrName(QAccessibleInterface* iface);

// The column of a list's table whose heading holds the words ("Soundfiles"
// in "21 Soundfiles (3 Selected)"), -1 for none.
int columnHeaded(QAccessibleTableInterface* table, const char* heading);

// Clicks the shown button that stands for item on a toolbar (not the bar
// itself) and settles; false when no shown button shows it.
bool clickToolbarButtonOf(QAction* item);

// While alive, every window that opens modally (a dialog, a menu, a pop-up
// list) is noted in the log and closed at once, so that an act that opens
// one comes back; windows in `keep` stay.
class ModalCloser {
public:
    ModalCloser(QStringList& log, std::vector<QWidget*> keep);
    ~ModalCloser();
    ModalCloser(const ModalCloser&) = delete;
    ModalCloser& operator=(const ModalCloser&) = delete;

private:
    class Filter;
    Filter* m_filter;
};

// While alive, accessibility is on as under a screen reader (Qt sends its
// accessibility events): every event the program sends is read as AT-SPI
// reads it (the element it names and a changed state as it is sent, its
// name, value and state once the program is back in its event loop), and
// every message Qt's accessibility prints is kept.
class ScreenReader {
public:
    ScreenReader();
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // The warnings printed so far that name Qt's accessibility classes.
    QStringList warnings() const;
    // The name changes announced so far for an element with this name.
    int nameChangesTo(const QString& name) const;
    // The checked states told so far for the widget's element, each as
    // AT-SPI tells it: the state the element reads as the change is told.
    std::vector<bool> checksToldFor(const QWidget* widget) const;
    // The checked states told so far for the cells of the list's element
    // (its children), each as the cell reads as the change is told.
    std::vector<bool> cellChecksToldFor(const QWidget* list) const;
    // What a screen reader said so far of each notification told shown, as
    // Orca says it: its name, after its role unless it lies in a status bar.
    QStringList notificationsSaid() const;
    // The activations told so far of the window's element, each as AT-SPI
    // tells it: of a frame alone, as activated when its element reads
    // active as the change is told, else as deactivated; and as the window
    // system hands the window its activation or takes it (Qt's own
    // spontaneous events, not those the program sends).
    std::vector<bool> activationsToldOf(const QWidget* window) const;
    // The events told so far for the widget's element, in order.
    std::vector<QAccessible::Event> toldOf(const QWidget* widget) const;
    // What a screen reader said of each value change told so far for the
    // widget's element: the element's text (a spin box's, which it says),
    // else its number, read once the program is back in its event loop.
    QStringList valuesToldFor(const QWidget* widget) const;
    // Each focus told so far, as the screen reader finds the element then:
    // "role: name" ("Button: Add synths").
    QStringList focusTold() const;
    // The windows a screen reader said so far on the way to each focus told
    // after the first, by name: those above the new focus that do not hold
    // the focus told before it (Orca: "Mini Control Window. Mood: ... push
    // button." as the keys come back from a menu that lies in no window).
    QStringList windowsSaidWithFocus() const;
    // The descriptions a screen reader says of the widget's element so far:
    // the one it reads as the focus is told to come there, and each new one
    // told while it is the element the focus was last told at (a reader
    // says a changed description of that element alone, and none that is
    // empty), in order.
    QStringList descriptionsSaidOf(const QWidget* widget) const;
    // Forgets what was told so far.
    void forget();
    // Its watch of the windows' activation put ahead of every other event
    // filter on the application, as Qt's bridge puts its own again whenever
    // another screen reader's client starts or stops listening.
    void putFirst();
};

// The lines where two texts differ, for a failure message.
QString difference(const QString& expected, const QString& actual);

} // namespace AccessibilityWalk
