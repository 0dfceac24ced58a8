#pragma once

#include "controls/drawn/button_face.h"

#include <QColor>

// A window's settings for one of its drawn buttons, as one record, so that a
// form lists its buttons as a table.
struct ButtonStyle {
    int btnType = 0;
    int btnShape = 0;
    int buttonType = 0; // 0 push button, 1 toggle, 2 latch
    int radius = 8;
    bool shadow = true;
    double shade = 0.45;
    QRgb colour = 0x000000;
    QRgb text = 0x000000;
    bool bold = true;
    bool border = false;
};

inline void styleButton(ButtonFace* b, const ButtonStyle& s)
{
    b->btnType = s.btnType;
    b->btnShape = s.btnShape;
    b->ButtonType = s.buttonType;
    b->RectButtonRadius = s.radius;
    b->addShadow = s.shadow;
    b->ShadeAmount = s.shade;
    b->ButtonColor = QColor::fromRgb(s.colour);
    b->TextColor = QColor::fromRgb(s.text);
    b->Bold = s.bold;
    b->CanPress = true;
    b->addBorder = s.border;
}
