#pragma once

#include "controls/widgets/drawn_accessibility.h"

#include <QColor>
#include <QLabel>
#include <QString>
#include <QUrl>
#include <QWidget>

class QPainter;

// A drawn box showing one line of text centred on a shaded or flat fill,
// optionally with a rounded border: list headings and information lines.
// Main thread only.
class TextCanvas : public QWidget, public DrawnAccessible {
    Q_OBJECT
public:
    explicit TextCanvas(QWidget* parent = nullptr);

    int TextSize = 0; // pixels; 0 is the widget font's own size
    bool AutoShade = true;
    bool Bold = true;
    bool hasBorder = false;
    QColor borderColor { Qt::black };
    int borderThickness = 1;
    double shadeAmount = 0.1;
    int ovalWidth = 0;
    int ovalHeight = 0;
    bool useFillColor = false; // the palette's button colour instead of the scheme's

    QString Text() const { return mText; }
    void setText(const QString& text);

    QColor fillColor() const;
    // The text as drawn: shortened in the middle to the box less the pen
    // margins on each side.
    QString shownText() const;
    QFont textFont() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return mText; }

Q_SIGNALS:
    // After the box is drawn, so that the owner draws on top.
    void Paint(QPainter& g);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString mText;
};

// Fills rect with rows of colour c's hue and saturation whose brightness
// falls by amount from the top row to the bottom row (a dark colour first
// raised to amount); deltaHeight rows of the gradient are skipped at the top.
void shadeRows(QPainter& g, const QRect& rect, const QColor& c, double amount, int deltaHeight);

// An underlined text label that opens its web address when clicked, and
// shows the pointing finger while the pointer is over it. Only http and
// https addresses are opened; anything else is refused and logged, since the
// desktop would hand another scheme to whatever handler is registered for it.
class URLText : public QLabel {
    Q_OBJECT
public:
    explicit URLText(QWidget* parent = nullptr);

    QString theURL; // opened on a click; shown as the tooltip from the first show on

    // Whether the label would open this address.
    static bool isOpenableAddress(const QString& address);

Q_SIGNALS:
    // Before the first show: the owner may set theURL here.
    void Open();
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);

protected:
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openAddress();
    bool mOpened = false;
    bool mPressed = false;
};
