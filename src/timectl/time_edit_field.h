#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// One two-digit field of the time-entry control: days, hours, minutes or
// seconds. It edits its two characters in overwrite mode, one digit at a
// time, shows the digit under edit in red while it has the focus, and
// reports everything else to its container, which reads the texts, computes
// the value and writes the texts back. The field never interprets its
// number.
//
// Keys: a digit overwrites the digit under edit (the first moves on to the
// second; the second raises moveField, then Update); Delete types "0";
// Backspace and Left move left (prevField off the first digit); Right moves
// right (nextField off the second); Up and Down raise digitChange(+1/-1).
// Any other key goes to keyDown, whose answer says whether it was used;
// unused keys go on to the parent. Tab and Shift+Tab are the framework's
// focus traversal. Main thread only.
class TimeEditField : public QWidget {
    Q_OBJECT

public:
    explicit TimeEditField(QWidget* parent = nullptr);

    // The digit under edit: 0 the first (tens), 1 the second (units).
    int digitPosition = 0;
    // What the number counts ("Hours"), read with it ("08 hours").
    QString unit;

    QString text() const { return m_text; }
    // Written by the container; repaints only when it differs.
    void setText(const QString& text);

    bool editing() const { return m_hasFocus; }
    // Clears the focused colouring flag; nothing else.
    void reset();

    // The key handling on one framework key, as a one-character string
    // ("\x7f" forward delete, "\b" Backspace, "\x1c".."\x1f" the arrows).
    // Answers whether the key was used.
    bool handleKey(const QString& key);
    // The wheel in framework units: delta > 0 is a turn toward the user.
    void wheel(int verticalDelta);

    // Keys that the field does not handle itself; true: used.
    std::function<bool(const QString& key)> keyDown;

    QSize sizeHint() const override { return { 20, 18 }; }

Q_SIGNALS:
    void Update();
    void GotFocus();
    void LostFocus();
    void nextField();
    void prevField();
    void digitChange(int step);
    void moveField();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void typeDigit(QChar digit);

    QString m_text;
    bool m_hasFocus = false;
    int m_wheelRest = 0;
};
