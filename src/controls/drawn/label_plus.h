#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include <functional>

class DrawnLook;

// A label that keeps the full text it was given and shows a version that
// fits its box (LabelPlus): one line when the estimated width fits, several
// lines when it does not, shortened in the middle with an ellipsis when even
// that is not enough. Plain text only. The font size is in pixels.
// Main thread only.
class LabelPlus : public QLabel {
    Q_OBJECT
public:
    explicit LabelPlus(QWidget* parent = nullptr, const DrawnLook* look = nullptr);

    // The full text last given, not the fitted one.
    QString Text() const { return mText; }
    // Keeps the text and shows its fitted form.
    void setFullText(const QString& text);
    // Fits the text again, after a change of size or font.
    virtual void DoUpdate();
    // Puts text into the label unchanged.
    virtual void setText(const QString& text);

    bool ToggleMultiline = false; // kept with the label; nothing consults it

protected:
    // The fitted text; switches word wrap on when the estimate is too wide.
    virtual QString updateMultiline(const QString& text);

private:
    const DrawnLook* m_look = nullptr;
    QString mText;
};

// What the user-aware check box and radio button share: userChecked is set
// by a mouse press and cleared after the next Action or when focus goes; the
// owner may claim a press; the pointing hand shows over the enabled button.
// The subclass raises the events as its signals. Main thread only.
template <class Button> class UserAwareButton : public Button {
public:
    bool userChecked = false;
    // Answers true to claim a press, which then does not change the value.
    std::function<bool(int x, int y)> mouseDownHandler;

protected:
    UserAwareButton(QWidget* parent, const DrawnLook* look);

    // The subclass's LostFocus, MouseEnter and MouseExit.
    virtual void lostFocus() = 0;
    virtual void mouseEntered() = 0;
    virtual void mouseExited() = 0;

    void mousePressEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    const DrawnLook* m_look = nullptr;
};
extern template class UserAwareButton<QCheckBox>;
extern template class UserAwareButton<QRadioButton>;

// A check box that knows whether a change comes from the user's mouse
// (CheckBoxUser). Action follows every change of the value, from the mouse
// or from code.
class CheckBoxUser : public UserAwareButton<QCheckBox> {
    Q_OBJECT
public:
    explicit CheckBoxUser(QWidget* parent = nullptr, const DrawnLook* look = nullptr);

Q_SIGNALS:
    void Action();
    void LostFocus();
    void MouseEnter();
    void MouseExit();

protected:
    void lostFocus() override { Q_EMIT LostFocus(); }
    void mouseEntered() override { Q_EMIT MouseEnter(); }
    void mouseExited() override { Q_EMIT MouseExit(); }
};

// The radio button counterpart (RadioButtonUser); Action follows the
// button becoming selected.
class RadioButtonUser : public UserAwareButton<QRadioButton> {
    Q_OBJECT
public:
    explicit RadioButtonUser(QWidget* parent = nullptr, const DrawnLook* look = nullptr);

Q_SIGNALS:
    void LostFocus();
    void Action();
    void MouseEnter();
    void MouseExit();

protected:
    void lostFocus() override { Q_EMIT LostFocus(); }
    void mouseEntered() override { Q_EMIT MouseEnter(); }
    void mouseExited() override { Q_EMIT MouseExit(); }
};
