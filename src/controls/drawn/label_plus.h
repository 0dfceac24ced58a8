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

// A check box that knows whether a change comes from the user's mouse
// (CheckBoxUser): userChecked is set by a mouse press and cleared after the
// next Action or when focus goes. Action follows every change of the value,
// from the mouse or from code. Main thread only.
class CheckBoxUser : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBoxUser(QWidget* parent = nullptr, const DrawnLook* look = nullptr);

    bool userChecked = false;
    // Answers true to claim a press, which then does not change the value.
    std::function<bool(int x, int y)> mouseDownHandler;

Q_SIGNALS:
    void Action();
    void LostFocus();
    void MouseEnter();
    void MouseExit();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    const DrawnLook* m_look = nullptr;
};

// The radio button counterpart (RadioButtonUser); Action follows the
// button becoming selected.
class RadioButtonUser : public QRadioButton {
    Q_OBJECT
public:
    explicit RadioButtonUser(QWidget* parent = nullptr, const DrawnLook* look = nullptr);

    bool userChecked = false;
    std::function<bool(int x, int y)> mouseDownHandler;

Q_SIGNALS:
    void LostFocus();
    void Action();
    void MouseEnter();
    void MouseExit();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    const DrawnLook* m_look = nullptr;
};
