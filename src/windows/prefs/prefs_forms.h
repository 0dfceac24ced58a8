#pragma once

#include <QRect>
#include <QString>

class ButtonCanvas;
class QLabel;
class QWidget;

// The form of the preferences window as data: one record per check box and
// per slider, and the texts the handlers write into captions.

struct CheckForm {
    const char* name;
    int left, top, width, height;
    const char* caption;
    const char* helpTag;
    const char* undoName;
    int textSize = 12;
};

struct SliderForm {
    const char* name;
    int left, top, width, height;
    const char* caption;
    const char* helpTag;
    const char* undoName;
    int minimum, maximum; // steps
    double scale; // program units per step
    int formStep;
    int startDigit, endDigit, digitSpacing, tickSpacing;
    const char* units;
    // A caption that carries the setting: the name its value is drawn after
    // once the window has set the slider ("Save Changes Delay (60 sec)");
    // none: the form's caption stays.
    const char* settingName = nullptr;
};

namespace PrefsForms {

// A drawn push button of the form (white, rounded, bordered, no shadow).
ButtonCanvas* button(QWidget* parent, const char* name, QRect place, const QString& caption, int size,
    const QString& helpTag);

// The values the sliders' captions carry ("5 sec", "85%", "300 KB"),
// drawn after the setting's name in brackets and heard as the slider's
// value.
QString secondsValue(int seconds);
QString percentValue(int percent);
QString sizeValue(int bytes);

// The help anchor index of a page: General, Windows, Chimes (Misc), Synths,
// and the Sleep/Wake page's own anchor after them.
int helpAnchor(int page);

// The scheme file to load (save false) or to write (save true), asked with
// the program's file dialogs; empty when cancelled.
QString chooseSchemeFile(QWidget* window, bool save);

} // namespace PrefsForms
