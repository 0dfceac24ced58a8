#pragma once

#include "controls/widgets/list_button.h"
#include "undo/undoable_action.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>

// The undoable choice controls. Each user change becomes one ChangeAction
// holding the state from before it; the owner hears Modified (record it)
// before the value event (apply it). A change is the user's when it comes
// through the button's own activation (mouse, Space, a shortcut or the
// accessibility layer) or, for the pop-up menu, a press, key or wheel on it;
// values set by the program are never recorded. Main thread only.

// What the undoable check box and radio button share: userChecked, set
// while the button's own activation changes it (never setChecked) and
// cleared when focus goes, and the recording of an action under its menu
// text, raised as the subclass's Modified.
template <class Button> class UndoableButton : public Button, public UndoProvider {
public:
    // Set while a user activation changes the button, cleared after Action.
    bool userChecked = false;

    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override
    {
        action->menuText = menuText;
        modified(action);
    }
    void EndCurrentAction() override { }

protected:
    UndoableButton(const QString& text, QWidget* parent)
        : Button(text, parent)
    {
    }
    // The subclass's Modified.
    virtual void modified(const UndoableActionPtr& action) = 0;

    // Reached only through the button's own activation, never by setChecked.
    void nextCheckState() override
    {
        userChecked = true;
        Button::nextCheckState();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        userChecked = false;
        Button::focusOutEvent(event);
    }
};

class UndoableCheckBox : public UndoableButton<QCheckBox> {
    Q_OBJECT
public:
    explicit UndoableCheckBox(QWidget* parent = nullptr);
    explicit UndoableCheckBox(const QString& text, QWidget* parent = nullptr);

    void Undo(const UndoableActionPtr& action) override;
    QString ClassName() const override { return QStringLiteral("UndoableCheckBox"); }

Q_SIGNALS:
    void Modified(const UndoableActionPtr& action);
    // Every change of the state, the program's too; read userChecked.
    void Action();

protected:
    void modified(const UndoableActionPtr& action) override { Q_EMIT Modified(action); }

private:
    void toggledNow(bool checked);
};

class UndoableRadioButton : public UndoableButton<QRadioButton> {
    Q_OBJECT
public:
    explicit UndoableRadioButton(QWidget* parent = nullptr);
    explicit UndoableRadioButton(const QString& text, QWidget* parent = nullptr);

    // The provider that records for the button: its parent widget when that
    // is undo-aware (an UndoableGroupBox, or the window the button sits on
    // directly); none otherwise, and then nothing is recorded.
    UndoProvider* undoProvider() const;

    void Undo(const UndoableActionPtr& action) override;
    QString ClassName() const override { return QStringLiteral("UndoableRadioButton"); }

Q_SIGNALS:
    void Modified(const UndoableActionPtr& action);
    // Raised on the button that becomes selected, also by the program.
    void Action();

protected:
    void modified(const UndoableActionPtr& action) override { Q_EMIT Modified(action); }

private:
    void toggledNow(bool checked);
};

// The group box that records for the radio buttons inside it: one "Radio
// Button" action holding the button selected before.
class UndoableGroupBox : public QGroupBox, public UndoProvider {
    Q_OBJECT
public:
    explicit UndoableGroupBox(QWidget* parent = nullptr);
    explicit UndoableGroupBox(const QString& title, QWidget* parent = nullptr);

    // After the program selected a button: the next user change records it
    // as the "before".
    void initButtons(UndoableRadioButton* button) { oldButton = button; }
    UndoableRadioButton* selectedBefore() const { return oldButton.data(); }

    void Undo(const UndoableActionPtr& action) override;
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override;
    void EndCurrentAction() override { }
    QString ClassName() const override { return QStringLiteral("UndoableGroupBox"); }

Q_SIGNALS:
    void Modified(const UndoableActionPtr& action);

protected:
    QPointer<UndoableRadioButton> oldButton;
};

class UndoablePopupMenu : public PopupMenuUser, public UndoProvider {
    Q_OBJECT
public:
    explicit UndoablePopupMenu(QWidget* parent = nullptr);

    // After the program set the index.
    void initUndo(int index) { lastIndex = index; }
    int lastRecordedIndex() const { return lastIndex; }

    void Undo(const UndoableActionPtr& action) override;
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override;
    void EndCurrentAction() override { }
    QString ClassName() const override { return QStringLiteral("UndoablePopupMenu"); }

Q_SIGNALS:
    void Modified(const UndoableActionPtr& action);

protected:
    void changed() override;

    int lastIndex = 0;
};

// Every Action of the list button records a "Selection" (a menu choice, or
// MenuValue set from code); the program sets it quietly with SetValueNoUndo,
// setValueSaveOld or saveLastMenuValue.
class UndoableListButton : public ListButton, public UndoProvider {
    Q_OBJECT
public:
    explicit UndoableListButton(QWidget* parent = nullptr);

    // SetValue, Action to the owner, nothing recorded.
    void SetValueNoUndo(int n);
    // SetValue, no event, nothing recorded.
    void setValueSaveOld(int n);
    void saveLastMenuValue(int n) { lastMenuValue = n; }
    int lastValue() const { return lastMenuValue; }

    // Puts the value back limited to the list (its last entry when the list
    // has shrunk); with an empty list nothing changes.
    void Undo(const UndoableActionPtr& action) override;
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override;
    void EndCurrentAction() override { }
    QString ClassName() const override { return QStringLiteral("UndoableListButton"); }

Q_SIGNALS:
    void Modified(const UndoableActionPtr& action);

protected:
    void raiseAction() override;

    int lastMenuValue = 0;
};
