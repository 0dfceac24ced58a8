#pragma once

#include <QRect>
#include <QString>

#include <vector>

// The mood editor's form as data: one record per control of the instrument
// page (and the page panel's other pages' controls built so far), in
// creation order, with its family name, element index, kind, page and place
// in window coordinates at scroll offset 0. The family's designer settings
// are applied by the builder (EditMoodsWindow) per family name; handlers are
// wired per family. Keeping the places here, apart from the code, lets a
// reader check them row by row against the designed layout.
namespace EditorForm {

enum class Kind {
    Background,
    TextCanvas,
    Label,
    ButtonCanvas,
    ListButton,
    UndoableListButton,
    UndoableButtonCanvas,
    UndoableKnob,
    UndoableSlider,
};

struct Control {
    const char* family;
    int index; // element of the family's array; -1 for a single control
    Kind kind;
    int page; // 0..2
    QRect place; // window coordinates at scroll offset 0
};

// The page controls in creation order.
const std::vector<Control>& controls();

// The design size of the page panel and of the window's content.
inline constexpr int kPanelWidth = 490;
inline constexpr int kPanelHeight = 520;
inline constexpr int kMaxWidth = 505;
inline constexpr int kMaxHeight = 535;
inline constexpr int kMinWidth = 160;
inline constexpr int kMinHeight = 135;

} // namespace EditorForm
