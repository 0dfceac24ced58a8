#pragma once

#include <QAccessible>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QWidget;

// The program's accessibility layer: what screen readers (AT-SPI, Orca) and
// UI tests read of the controls and what they can do with them. Two rules
// hold for every control it covers:
// - What a control draws is what is heard: its drawn caption is in its name
//   (see heardName), its drawn value in its value, its help text in its
//   description, and each follows the control as it changes (a screen
//   reader is told of a changed name, value or state).
// - An action does what a click (or, for a value, a wheel notch) does, by
//   the same code: the command, its undo entry and the model's change. It is
//   done once the accessibility call has returned, as a click comes from the
//   event loop, so an action that opens a modal window does not hold the
//   screen reader's call until that window closes.
// Main thread only.

// What a custom-painted control tells the accessibility layer. A drawn
// widget inherits this beside QWidget; the layer builds the interface for
// any widget that does.
//
// A value is read as it is drawn: the number a screen reader reads is the
// number the control draws, in the units it draws it in (its range and step
// in those units too), and a number set through the layer is that drawn
// number. A value is never outside its own range. A control whose value the
// user sets (a slider, a knob: role Slider or Dial) is heard as a spin box
// whose text is its value in the words it is drawn in ("100 left", "3 sec",
// "D", "01:00 (mm:ss)"): screen readers say a spin box's text, where they
// say a slider's bare number ("-100", "1.2") both when the focus comes to it
// and at each change (Orca reads a value's words only from an object
// attribute, which Qt 6.4's AT-SPI bridge does not send). That text is the
// value's, so the name holds the caption without it ("Musical Key").
class AccessibleWidgetInfo {
public:
    virtual ~AccessibleWidgetInfo() = default;

    // A control heard as text (StaticText: an LED clock, a text box) also
    // offers its text as a label's is read: its value, or its caption when
    // it has no value. Slider and Dial are heard as a spin box (see above).
    virtual QAccessible::Role accessibleRole() const = 0;
    // The name for a control that neither draws a caption nor was named by
    // its window (a textless control still needs one).
    virtual QString accessibleText() const = 0;
    // The words the control draws as its caption (a slider's label, a pop-up
    // button's chosen entry); none: it draws none.
    virtual QString accessibleCaption() const { return {}; }
    // True when the caption is the entry chosen from a list (a pop-up
    // button): it is then always heard after the caption drawn beside the
    // control, the label whose buddy it is ("Add: Celestial Harmony"), or
    // where there is none or the window's name says its words already,
    // after that name ("AM or PM: PM"), as Qt's pop-up lists are heard.
    virtual bool accessibleCaptionIsChoice() const { return false; }
    // A value control whose scale's ends are drawn as words: those words,
    // low end first ("Tranquil to Lively"), heard after its name ("Speed,
    // Tranquil to Lively"); none: its ends are numbers or not drawn.
    virtual QString accessibleEnds() const { return {}; }
    // The value in the words it is drawn in, unit or side with it ("3 sec",
    // "50 left", "D").
    virtual QString accessibleValue() const { return {}; }
    // For a control heard as text, a value drawn as other than a plain
    // number (a time of day): heard after the name too, as "Now: 8:00:00
    // PM"; none: the name alone.
    virtual QString accessibleShownValue() const { return {}; }
    // A control with a numeric value gives it here, as drawn (see above),
    // and answers true; screen readers then read it as a value with its
    // range (widened to hold the value).
    virtual bool accessibleRange(double& /*value*/, double& /*minimum*/, double& /*maximum*/) const
    {
        return false;
    }
    virtual double accessibleStep() const { return 1; }
    // A drawn number set by a screen reader, as the user's own change (the
    // same gesture the mouse makes); false for a value that only follows
    // the program.
    virtual bool setAccessibleNumber(double /*value*/) { return false; }
    // True for a control read whole: its child widgets (a clock's digits)
    // are parts of its value, not elements of their own.
    virtual bool accessibleReadWhole() const { return false; }
    // Added to the widget's own state (focus, disabled, invisible).
    virtual void addAccessibleState(QAccessible::State& /*state*/) const { }
    // Action names (QAccessibleActionInterface's standard names or our own)
    // and how each is done; an unknown name does nothing. The layer calls
    // doAccessibleAction after the accessibility call has returned, and only
    // while the widget is enabled.
    virtual QStringList accessibleActions() const { return {}; }
    virtual void doAccessibleAction(const QString& /*name*/) { }

    // A control drawn as parts that the keys go to one at a time (the two
    // halves of a "+"/"-" pair) is heard as those parts: each a button of
    // its own inside it, with its name and place (the control's
    // coordinates), unavailable while it is off; the part the keys are on
    // is the control's focus child while the control has the focus. No
    // parts: the control is heard whole, or by its child widgets.
    struct AccessiblePart {
        QString name;
        QRect place;
        bool on = false;
    };
    virtual int accessiblePartCount() const { return 0; }
    virtual AccessiblePart accessiblePart(int /*index*/) const { return {}; }
    // The part the keys are on; -1 for none.
    virtual int accessibleFocusedPart() const { return -1; }
    // Presses a part that is on as a click on it does; called as
    // doAccessibleAction is.
    virtual void pressAccessiblePart(int /*index*/) { }
};

// A widget that shows a prompt in a text field of its own while the field
// has no text (a search field's grey "Search Moods", cut short to the
// field's room). The layer reads that field, a QLineEdit child of the
// widget, as empty while it shows the prompt (the prompt is no text typed;
// the whole prompt is the field's name when its window gave it none), and
// with its typed text otherwise. The owner hands that field to
// ControlAccessibility::promptField where it makes it.
class AccessiblePromptField {
public:
    virtual ~AccessiblePromptField() = default;
    // The whole prompt while field shows it; empty otherwise.
    virtual QString accessiblePrompt(const QLineEdit* field) const = 0;
};

// A toolbar action that stands for one page of its window: its button is
// heard as a page tab, selected (and checked) while its page shows, and its
// toolbar as a page tab list. pageShown() is true by the time the action
// takes the check that shows it: the button tells screen readers of its
// check as it takes it.
class AccessiblePageAction {
public:
    virtual ~AccessiblePageAction() = default;
    // The page's name, as the caption reads when the page is not shown.
    virtual QString pageName() const = 0;
    virtual bool pageShown() const = 0;
};

// A list control whose cells a screen reader acts on as the mouse does. The
// layer reads an item view that inherits this as a table of all its rows
// (see item_view_accessibility.h) and gives each cell these actions.
class AccessibleCells {
public:
    virtual ~AccessibleCells() = default;
    // The cell's action names (QAccessibleActionInterface's standard names
    // or editCellAction()); the first is its default.
    virtual QStringList accessibleCellActions(int row, int column) const = 0;
    // Does one, as the mouse does it. Called after the accessibility call
    // has returned, and only while the view is enabled; an unknown name or a
    // cell gone by then does nothing.
    virtual void doAccessibleCellAction(int row, int column, const QString& name) = 0;
    // Chooses the row (on) or lets it go (off) as the mouse does: a click,
    // with Ctrl held where the list keeps the other chosen rows. Called as
    // the actions are; a row already so, or one the list cannot let go,
    // is left as it is.
    virtual void setAccessibleRowSelected(int row, bool on) = 0;
    // What a cell the owner draws itself shows, in words; empty reads the
    // cell's own text.
    virtual QString accessibleCellText(int /*row*/, int /*column*/) const { return {}; }
    // The column whose cells name the rows (a mood's name, not the mark of
    // the playing mood before it): the keys coming to the list put its
    // current cell there, so a screen reader says the row by its name; the
    // table shows it first, so a row read whole starts with the name, which
    // also says the row's check boxes that are on; and a check box cell
    // that has no words of its own, nor its column's heading, is heard by
    // the row's name alone. -1: the first column.
    virtual int accessibleNameColumn() const { return -1; }
};

namespace ControlAccessibility {

// A text read whole (a value in words, a label's text): no caret, no
// selection, nothing to edit. The interface of a control that has one
// inherits it beside QAccessibleWidget and hands it out as its
// QAccessible::TextInterface.
class ReadOnlyText : public QAccessibleTextInterface {
public:
    virtual QString wholeText() const = 0;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override { }
    void removeSelection(int /*selectionIndex*/) override { }
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override { }
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int /*offset*/) const override { return {}; }
    int offsetAtPoint(const QPoint& /*point*/) const override { return -1; }
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override { }
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
};

// The action that opens a list cell's in-place editor.
QString editCellAction();

// A left click as the mouse gives it: a press and a release at `at` in the
// target's own coordinates, through the target's event handlers, with the
// given keys held.
void click(QWidget* target, const QPoint& at, Qt::KeyboardModifiers keys = Qt::NoModifier);

// The name heard for a control that draws `shown` and that its window named
// `given`, whose help text is `help`:
// - a name that only repeats the help text is no name (the help text is the
//   description);
// - the two are compared as they read, word by word, so a caption broken
//   over two lines to fit its place ("Digital\nAudio", or a two-line button
//   read as "Press, To Update") is the same words as the name on one line,
//   said once;
// - a caption made of signs alone ("+", "-") draws no words;
// - with one of the two, that one; with both, the caption when it holds the
//   given name ("Save Changes Delay (60 sec)" for "save changes delay"), the
//   given name when it holds the caption or the caption is a shortened form
//   of it ("Instrument 3 Rel Vol" for "Rel Vol"), else both, the given name
//   first ("Play Length (minutes): 05:00 (mm:ss)").
// A caption that is a choice (see AccessibleWidgetInfo) is always heard
// after a different given name.
QString heardName(const QString& given, const QString& shown, const QString& help, bool shownIsChoice = false);
// An element's relations, less the labels said with it already:
// - those whose words its name says (a pop-up heard as "Add: Celestial
//   Harmony" beside "Add:"): a screen reader says a labelled control by its
//   label, then its name, or by its label alone (a pop-up list, a list), so
//   the caption would be said twice, or the name, with the chosen entry,
//   not at all; the caption still tells what it labels;
// - the group the element lies in, which Qt tells as the label of every
//   control in a titled group box: a screen reader says a group's name as
//   the focus comes into it, and a radio button's label again as its
//   group's name ("Instrument Source panel. Instrument Source.").
using Relations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;
Relations withoutLabelsSaid(Relations relations, const QString& name, const QObject* element);
// A name with a value drawn as other than a plain number heard after it
// ("At: 9:30:00 PM"); the name alone when the value is empty or the name
// holds it already (a caption that carries its setting).
QString withShownValue(const QString& name, const QString& shownValue);
// The range read with a value: widened to hold the value, so that a value
// is never read outside its own range.
void holdValue(double value, double& minimum, double& maximum);
// Whether the text has a letter or a digit.
bool hasWords(const QString& text);
// A caption as a button, a label or a menu draws it: "&&" shows as "&", a
// single "&" marks the access key and is not drawn ("Vol&&Tempo" is
// "Vol&Tempo", "&File" "File").
QString asDrawn(const QString& caption);

// The role a button is heard in, drawn or Qt's own: one with an on/off
// state (checkable: a switch, a latch, a lamp, a checkable push button) as a
// check box, whose state screen readers say ("checked", "not checked") as
// the focus comes to it and at each change, as they say none of a push
// button's; one without as a push button.
QAccessible::Role buttonRole(const QAccessible::State& state);

// The increase and decrease actions of a value control (a slider, a knob),
// and the steps each stands for: +1, -1, 0 for another name.
QStringList stepActions();
int stepOf(const QString& action);

// Does act for the widget once the accessibility call has returned (see
// above); nothing when the widget is gone by then or disabled.
void actLater(QWidget* widget, std::function<void()> act);

// A control of parts (see AccessibleWidgetInfo) tells a screen reader that
// the keys went to part `part`, and that a part was turned on or off: a
// part draws no widget of its own whose focus and state Qt would announce.
// The focus is told once the event loop is back, after Qt's news of the
// focus coming to the control, and only if the part still has it then.
void announcePartFocus(QWidget* widget, int part);
void announcePartOnOff(QWidget* widget, int part);

// The text field of a prompt field (see AccessiblePromptField), handed over
// by its owner where it makes it, before anything else watches its events.
// The focus coming to it while it shows the prompt is the first a screen
// reader hears of it: the field's own handling of that focus (Qt's field
// chooses all its text, the owner clears the prompt) changes nothing the
// field reads (empty before and after), and is not told. Told, a screen
// reader would take that first news of the field, a moved caret, for the
// focus coming there, and then say nothing of the focus Qt tells once it
// has been given: the field's name and role would go unsaid.
// Nor is the field's own handling of the focus told when it holds typed
// text: Qt's field chooses all its text as the keys come and lets it go as
// they leave, and a screen reader says that choice after the field (its
// text twice) and the letting go as "Text unselected." as the keys go on.
// What is chosen as the focus comes is read with the focus.
void promptField(QLineEdit* field);

// Called after each act the layer does for a screen reader (an action, a
// value set), as the program sees input events after a click: its menus
// bring their items up to date then. Empty: nothing.
void setAfterAct(std::function<void()> hook);
// Runs that hook; the layer's interfaces elsewhere call it after their acts.
void acted();

// While a screen reader listens, the widget's heard name, value and states
// are compared after each of its paints and every change is announced (a
// drawn control changes what it shows by painting it). Called by each
// interface of the layer when it is made.
void announceChanges(QWidget* widget);

// Registers the layer once: the interfaces of the drawn controls (above), of
// Qt's buttons (a push button says whether it is its window's default, the
// one Return presses), labels, pop-up lists (named as the drawn pop-ups are)
// and page toolbars, of the prompt fields, of the lists (AccessibleCells
// and the file dialog's folder lists), and of the windows: each top-level
// window is read as the window it is (a dialog or sheet as a dialog, any
// other as a frame), named by its title and active while in front (its
// activation told once, not as a pop-up comes and goes, nor again as the
// keyboard goes round and back just after), a main window set inside
// another window as a part of it, and the holder of a window's pages as a
// plain container. Called by each
// drawn control when made and by the program at start, before any window is
// read.
void install();

} // namespace ControlAccessibility
