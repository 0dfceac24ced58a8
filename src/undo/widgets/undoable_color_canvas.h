#pragma once

#include "controls/swatch/color_select_canvas.h"
#include "undo/undoable_action.h"

// The colour swatch made undo-aware. Every click records one "Color" change
// holding the colour the swatch had when it was last set (SetValue) or last
// clicked, whichever came later, then raises Action. Colours picked in the
// colour panel afterwards reach the swatch through SetValue and record
// nothing, so one click is one undo step however many colours are tried.
// Undo gives the swatch the recorded colour back and raises Action again; an
// owner that must tell an undo from a click asks its undo stack
// (undoing()/redoing()). Main thread only.
class UndoableColorCanvas : public colorSelectCanvas, public UndoProvider {
    Q_OBJECT
public:
    explicit UndoableColorCanvas(QWidget* parent = nullptr);

    // The colour, also as the one an undo of the next click returns to;
    // redraws; no event, no record.
    void SetValue(const QColor& c);
    // SetValue, then Action to the owner; no record.
    void SetValueNoUndo(const QColor& c);
    QColor lastValue() const { return m_lastValue; }

    void Undo(const UndoableActionPtr& action) override;
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override;
    void EndCurrentAction() override { }
    QString ClassName() const override { return QStringLiteral("UndoableColorCanvas"); }

Q_SIGNALS:
    void Modified(const UndoableActionPtr& action);
    // After every click (once recorded), every undo and redo, and SetValueNoUndo.
    void Action();

private:
    void theValueChanged();

    QColor m_lastValue { Qt::black };
};
