#pragma once

#include <QRect>
#include <QString>
#include <Qt>

class QLabel;
class QWidget;

// The windows' form captions: one way to make a plain label of a designed
// form, so every window's captions are made alike. Main thread only.
namespace FormKit {

// How a caption looks.
struct LabelLook {
    int pixels = 0; // font size in pixels; 0 keeps the parent's font
    // A horizontal alignment alone is centred vertically.
    Qt::Alignment align = Qt::AlignLeft;
    bool bold = false;
    bool wrap = false; // long texts wrap at the label's width
    bool plainText = false; // shown as typed, never read as rich text
};

// A caption of text on parent, named name when one is given.
QLabel* label(QWidget* parent, const QString& text, const LabelLook& look = {}, const char* name = nullptr);
// ... placed at place in parent's coordinates.
QLabel* label(QWidget* parent, QRect place, const QString& text, const LabelLook& look = {},
    const char* name = nullptr);

} // namespace FormKit
