#pragma once

#include <QFont>
#include <QString>

class ButtonCanvas;
class QLabel;
class UndoableRotaryKnob;
class UndoableSuperSlider;

// The designer settings the mood editor's pages share, so every page's
// sliders, knobs and lamps look and behave alike.
namespace EditorDesign {

// A program change of a drawn button: its value, no user flag, then Action
// (the undoable button records only a user's click).
void setButtonNoUndo(ButtonCanvas* button, bool value);
QFont pixelFont(int pixels, bool bold = false);
// A slider of a page: small, labelled, digits under the track.
void designSlider(UndoableSuperSlider* s, const QString& label, int minimum, int maximum, double scale);
void digits(UndoableSuperSlider* s, int start, int end, int digitSpacing, int tickSpacing);
// A knob of a page, 0..maximum steps of scale.
void designKnob(UndoableRotaryKnob* k, const QString& label, double maximum, double scale, double displayMult,
    int ticks, bool showValue);
// A caption of a page: small, vertically centred.
void designLabel(QLabel* l, const QString& text, Qt::Alignment align);
// The small on/off lamp: a blue disc while on, grey while off.
void designLamp(ButtonCanvas* b);
// A motion-type slider (0 to 2) is read as the captions under it name its
// steps, each on one line ("back-\n& forth" is "back & forth").
void nameMotionTypes(UndoableSuperSlider* s);

} // namespace EditorDesign
