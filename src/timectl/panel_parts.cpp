/*
 * Builds the plain captions of the time panels as child labels and passes a field's undoable
 * change to the undo manager of the window around it.
 */
#include "timectl/panel_parts.h"

#include "timectl/time_look.h"
#include "undo/widgets/undo_window.h"

namespace PanelParts {

QLabel* label(QWidget* parent, const QString& text, const QRect& place, int pixelSize, Qt::Alignment align)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(place);
    l->setAlignment(align);
    l->setTextFormat(Qt::PlainText);
    l->setContentsMargins(0, 0, 0, 0);
    // Zero or a negative size keeps the font the label starts with.
    if (pixelSize > 0) {
        QFont f = l->font();
        f.setPixelSize(pixelSize);
        l->setFont(f);
    }
    return l;
}

void unitLabels(QWidget* parent, const int (&lefts)[4], int top, int width, Qt::Alignment align)
{
    static const char* const kUnits[] = { "day", "hour", "min", "sec" };
    for (int i = 0; i < 4; ++i)
        label(parent, QString::fromLatin1(kUnits[i]), QRect(lefts[i], top, width, 14),
            TimeLook::kUnitTextSize, align);
}

void record(QWidget* inside, const UndoableActionPtr& action, const QString& what)
{
    if (inside == nullptr)
        return;
    // The window is looked up at each call, so a panel moved to another window records there. A
    // window of another type fails the cast and the action is dropped.
    if (auto* window = dynamic_cast<UndoWindow*>(inside->window()))
        window->uMgr()->MakeUndo2(action, what, UndoStack::kSavePrefs);
}

} // namespace PanelParts
