#pragma once

#include "controls/widgets/widget_accessibility.h"

#include <QColor>
#include <QRect>
#include <QWidget>

#include <array>
#include <vector>

class QPainter;

// One seven-segment digit: up to seven filled bars in the painter's brush
// colour, which the owner sets in its Paint slot. Main thread only.
class LEDCanvas : public QWidget {
    Q_OBJECT
public:
    explicit LEDCanvas(QWidget* parent = nullptr);

    int digit() const { return mDigit; }
    // Keeps the magnitude modulo 10: 17 shows 7, -3 shows 3.
    void setDigit(int value);

    // The bars of digit d in a w x h canvas, in the order they are filled;
    // none for a digit outside 0..9.
    static std::vector<QRect> bars(int d, int w, int h);

Q_SIGNALS:
    void Paint(QPainter& g);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int mDigit = 0;
};

// Hours, minutes and seconds as six LED digits with two colons, 175 x 40
// pixels on the parent's background: the recording window's elapsed time.
class HMS_LED_Display : public QWidget, public AccessibleWidgetInfo {
    Q_OBJECT
public:
    explicit HMS_LED_Display(QWidget* parent = nullptr);

    QColor digitColor { 255, 255, 255 };

    // Seconds to show; hours are shown modulo 100 and a negative count by its
    // magnitude.
    void setValue(int seconds);
    // "hh:mm:ss" as the digits stand.
    QString shownText() const;
    // Digit i counted from the right (0 ones of seconds ... 5 tens of hours).
    LEDCanvas* LED_digit(int i) const { return mDigits.at(static_cast<size_t>(i)); }

    // Heard as text, the time as its value and text: AT-SPI knows no clock.
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return QStringLiteral("Elapsed time"); }
    QString accessibleValue() const override { return shownText(); }
    bool accessibleReadWhole() const override { return true; }

private:
    void displayDigitPair(int pair, int n);

    std::array<LEDCanvas*, 6> mDigits {};
    std::array<QWidget*, 2> mColons {};
};
