#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

// Texts that fit the controls the forms give them. The forms place their
// labels, check boxes and radio buttons at fixed sizes made for a narrower
// system font than this desktop's, so a caption can come out wider or
// taller than its control and be cut. A fitted control keeps its caption
// whole: a check box's or radio button's caption is broken between words
// when it is wider than the room beside the indicator, and a control whose
// text still does not fit takes the largest smaller pixel size of its font
// at which it does (never below kSmallestPixels). A label aligned left or
// right keeps its text 2 pixels off that edge, as the designed labels'
// system text did, where the text fits that room (fewer pixels where only
// they leave it room; a label with margins, an indent or a frame of its
// own is left as it is), so a label placed against a box's border or a
// neighbour does not touch it. Controls a layout sizes
// are left alone, and so are labels that fit themselves (LabelPlus) and rich
// text. Main thread only.
namespace TextFit {

inline constexpr int kSmallestPixels = 7;

// For text a control draws itself: the font at the largest pixel size,
// from its own down to kSmallestPixels, at which text is no wider than
// width; kSmallestPixels when none is.
QFont FittingFont(QFont font, const QString& text, int width);

// For a caption a control draws in a room of its own (a toolbar button's):
// broken between words to the room's width, at the largest pixel size of
// font, from its own down to kSmallestPixels, at which it fits the room;
// fits is false when it fits at none.
struct BrokenCaption {
    QFont font;
    QString text;
    bool fits = false;
};
BrokenCaption BreakToFit(QFont font, const QString& caption, const QSize& room);

// Fits one control now; true when its text fits (at kSmallestPixels at the
// least, a text can still be too large: it is then shown at that size).
bool FitLabel(QLabel* label);
bool FitButton(QAbstractButton* button);
// Fits every label, check box and radio button of the window.
void FitWindow(QWidget* window);

// From now on every label, check box and radio button of the program is
// fitted when it is shown, resized or given another font. Once, after the
// QApplication exists; later calls do nothing.
void FitEveryControl();

} // namespace TextFit
