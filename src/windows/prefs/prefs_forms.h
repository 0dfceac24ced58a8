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
};

namespace PrefsForms {

// A drawn push button of the form (white, rounded, bordered, no shadow).
ButtonCanvas* button(QWidget* parent, const char* name, QRect place, const QString& caption, int size,
    const QString& helpTag);

// The sliders' captions as their handlers write them; the others keep the
// form's caption.
QString saveDelayCaption(int seconds); // "Save Changes Delay (60 sec)"
QString fadeDownCaption(int seconds); // "Volume Fade Down (5 sec)"
QString fadeUpCaption(int seconds); // "Volume Fade Up (5 sec)"
QString opacityCaption(int percent); // "Window Opacity (85%)"
QString soundfileSizeCaption(int bytes); // "Maximum Soundfile Size (300 KB)"
// The value such a caption draws in its brackets ("60 sec", "85%", "300
// KB"), which screen readers hear as the slider's value.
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
