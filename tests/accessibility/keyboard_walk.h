#pragma once

// The keyboard on the program rig's windows, as a person uses it and as a
// screen reader places what it hears (defined in keyboard_test.cpp).

#include <Qt>
#include <QString>

class ProgramRig;
class QWidget;

namespace KeyboardAlone {

// A control as a person hears it where it stands: its name, after the names
// of the parts around it ("Sleep time/Sleep timer/Sleep At/Sleep At: Days").
QString placeOf(const QWidget* w);
// The shown control that takes the focus at that place in the window.
QWidget* control(QWidget* window, const QString& place);
// The window of the list of every window, opened in the rig, in front with
// its page shown (-1: it has none); null when it does not come to the front.
QWidget* openInFront(ProgramRig& rig, const char* name, int page);
// One key where the focus is, and what it leads to handled.
void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace KeyboardAlone
