#pragma once

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QSize>
#include <QString>

class DrawnLook;
class QPainter;

// The properties of the owner-drawn button that its face is drawn from
// (ButtonCanvas derives from this). A change shows at the next redraw.
struct ButtonFace {
    // Colour source by hundreds (0..99 the scheme's button colour, 100..199
    // ButtonColor and TextColor, 200 and above the window's background) and
    // symbol code by the rest: 0 pause, 1 play, 2 next, 3 previous, 4 down,
    // 5 text, 6 dot, 7 lamp, 8 and 9 arrowheads; any other code no symbol.
    int btnType = 0;
    // 0 oval, 1 rounded rectangle; any other value: no outline, nothing opaque.
    int btnShape = 0;
    QString Text; // small caption below the label
    int TextFontSize = 9; // pixels
    int TextLabelFontSize = 12; // pixels
    QColor ButtonColor { Qt::black };
    QColor TextColor { Qt::black };
    bool CanPress = true; // kept with the button; nothing consults it
    int textOffsetY = 0;
    int textLabelOffsetY = 0;
    int textOffsetX = 0;
    int textLabelOffsetX = 0;
    int RectButtonRadius = 8; // corner width and height of the rounded rectangle
    bool Bold = true;
    bool addBorder = true;
    int borderThickness = 1;
    QString TextLabel; // main label of the text symbol
    // 0 push button, 1 toggle, 2 latch: one of buttons that choose one (a
    // click sets it, the owner clears the others), heard as a radio button.
    int ButtonType = 0;
    bool ShowIcon = false; // pop-up indicator at the right edge of the text symbol
    double ShadeAmount = 0.45;
    bool addShadow = true;
};

// The state of one drawing besides the properties.
struct ButtonFaceState {
    bool pressed = false;
    bool enabled = true;
    bool value = false;
};

// What a drawing leaves besides the picture.
struct ButtonFaceResult {
    bool drawn = false; // false: nothing was drawn (no picture, empty size, or a failure)
    QImage mask; // opaque where the face shows, W x H
    QColor finalButtonColor { Qt::black }; // face colour, F0F0F0 disabled, or the lit light end
};

// A filled polygon in unit coordinates, scaled, turned clockwise by
// rotation radians and placed at (x, y); drawn with an offset.
struct ButtonFigure {
    QPolygonF points;
    double scale = 1;
    double rotation = 0;
    double x = 0;
    double y = 0;
    QColor fill { Qt::black };
    int fillOpacity = 80; // percent
    QColor outline { Qt::black };
    int outlineOpacity = 0; // percent; 0 draws no outline
    double outlineWidth = 0;

    // The vertices in pixels for an offset.
    QPolygonF placed(double dx = 0, double dy = 0) const;
    void draw(QPainter& g, double dx = 0, double dy = 0) const;
};

namespace ButtonShapes {
// Right-pointing triangle, down-pointing triangle, upright bar.
QPolygonF T();
QPolygonF D();
QPolygonF B();
} // namespace ButtonShapes

// Draws the whole face into pic (the button's picture, made for the size the
// button had at its last SetUp) for a control of size control: gradient or lit
// face, outline, shadow line, symbol or text, and the parts outside the oval
// or rounded rectangle made transparent. windowBackground is the face colour
// of types 200 and above. A null picture or an empty size draws nothing; a
// failure while drawing goes to the error handler. Main thread only (the
// shader's state is module-wide).
ButtonFaceResult drawButtonFace(QImage& pic, QSize control, const ButtonFace& face, const ButtonFaceState& state,
    const DrawnLook& look, const QColor& windowBackground);
