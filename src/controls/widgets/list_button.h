#pragma once

#include "controls/widgets/widget_accessibility.h"

#include <QComboBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QMenu;
class QAction;

// A drawn button with a pop-up list behind it: a click pops the list up just
// right of the button with the chosen entry at the anchor; a choice moves the
// check mark, becomes the caption and raises Action. With HasMenu off it is a
// plain button. Focused, it shows the focus mark (ControlKeys), and Space,
// Return, Enter and Down do what its click does. Entries are counted from 0.
// Main thread only.
class ListButton : public QWidget, public AccessibleWidgetInfo {
    Q_OBJECT
public:
    explicit ListButton(QWidget* parent = nullptr);
    ~ListButton() override;

    bool HasMenu = true;
    // Set from a press or key until its Action has been raised.
    bool userClicked = false;
    int TextLabelFontSize = 12; // pixels
    bool Bold = true;
    bool ShowIcon = false;

    void AddRow(const QString& text);
    // Value and caption stay as they were.
    void DeleteAllRows();
    int ListCount() const;
    // "" outside 0..ListCount() - 1.
    QString List(int i) const;
    void UseIcon(bool on) { ShowIcon = on; }
    // Moves the check mark to n (none for -1) and, for n >= 0, the caption to
    // its text. Raises nothing. An n past the list keeps the value without a
    // check mark.
    virtual void SetValue(int n);
    // Appends to the submenu of entry item (counted from 1); an entry without
    // a submenu, or no such entry, is refused with a log line.
    void AddSubRow(const QString& text, int item);
    // Fills the list and chooses the first entry equal to list[index].
    // Raises nothing; an index outside the list is refused with a log line.
    void SetUp(const QStringList& list, int index);

    int MenuValue() const { return mMenuvalue; }
    // SetValue, then Action, also for the same value and for -1.
    void setMenuValue(int n);
    QString Caption() const { return mCaption; }
    void setCaption(const QString& text);
    QString TextLabel() const { return mCaption; }

    QMenu* menu() const { return theList; }
    // Where the menu pops up, in global coordinates.
    QPoint anchorPoint() const;

    // The pop-up: shows the menu at a point with an entry placed there and
    // answers the chosen action (none when dismissed). Tests replace it; by
    // default QMenu::exec.
    using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& at, QAction* placed)>;
    static void setMenuRunner(MenuRunner runner);

    QSize sizeHint() const override;

    QAccessible::Role accessibleRole() const override
    {
        return HasMenu ? QAccessible::ButtonMenu : QAccessible::Button;
    }
    QString accessibleText() const override
    {
        return HasMenu ? QStringLiteral("Pop-up menu") : QStringLiteral("Button");
    }
    // The caption is the chosen entry: it is heard after the window's name
    // for the button ("AM or PM: PM").
    QString accessibleCaption() const override { return mCaption; }
    bool accessibleCaptionIsChoice() const override { return HasMenu; }
    QString accessibleValue() const override { return List(mMenuvalue); }
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString& name) override;

Q_SIGNALS:
    void Action();

protected:
    // The click: pops the list up (or raises Action for a plain button).
    virtual void clicked();
    // Every Action goes through here; the undoable form records first.
    virtual void raiseAction() { Q_EMIT Action(); }
    // Pops the menu up and answers the chosen index, -1 when dismissed.
    int SelectMenuItem();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    QMenu* theList = nullptr;

private:
    QAction* entry(int i) const;

    int mMenuvalue = -1;
    QString mCaption;
    bool mPressed = false;
};

// A combo box that tells a choice made by the user (mouse, wheel or keys)
// from a change made by the program: userClicked is set by the gesture and
// cleared after the Change it caused has been raised, when the pop-up closes
// without a choice, and at loss of focus. Main thread only.
class PopupMenuUser : public QComboBox {
    Q_OBJECT
public:
    explicit PopupMenuUser(QWidget* parent = nullptr);

    bool userClicked = false;

    // The pop-up opens only at the user's asking (a press, a key, or a
    // screen reader's "show menu", which comes here): a choice made in it
    // is the user's.
    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    // Any change of the current index; read userClicked in the slot.
    void Change();
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);
    void LostFocus();

protected:
    // Called for every change before userClicked is cleared; the undoable
    // form records here, before the owner hears Change.
    virtual void changed() { }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void indexChanged();
};
