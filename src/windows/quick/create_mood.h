#pragma once

#include "undo/widgets/undo_window.h"

class GlimWaverCore;
class QAction;
class QLabel;
class QPushButton;
class UndoableSuperSlider;
class UndoableTextField;

// The "Create a Mood" sheet: three sliders (Speed, Feeling, Impression, each
// 0..10 starting at 5) and a name; Create (or Return) hands them to the mood
// generator through the core, which adds the mood and closes the sheet;
// Cancel (or Escape) closes it without a mood. Each user change of a slider
// or the name is an entry of the sheet's own undo history. Every opening is
// a fresh sheet: empty name, sliders at 5. Main thread only.
class CreateMood : public UndoWindow {
    Q_OBJECT
public:
    // A sheet over window (none: a window of its own).
    CreateMood(GlimWaverCore& core, QWidget* window, QWidget* parent = nullptr);
    ~CreateMood() override;

    // Shows the sheet modal to its window and returns when it has closed.
    void ShowModal();

    // The generator's step: warns about an empty name (beep and an "Oops!"
    // sheet, the sheet stays open), else adds the mood and closes the sheet.
    void MakeAMood();

    // Whether this sheet has added its mood.
    bool created() const { return m_created; }
    QString myMoodName;

    UndoableSuperSlider* SpeedSuperSlider = nullptr;
    UndoableSuperSlider* FeelingSuperSlider = nullptr;
    UndoableSuperSlider* ImpressionSuperSlider = nullptr;
    UndoableTextField* Name = nullptr;
    QPushButton* CreateButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // The context menu's items ("Help"); choosing one does it.
    QStringList contextItems() const;
    void contextMenuAction(const QString& text);

Q_SIGNALS:
    void Closed();

protected:
    void onClose() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    UndoableSuperSlider* addSlider(const QString& name, const QString& label, const QString& tag, int left,
        const QString& low, int lowWidth, const QString& high, int highLeft, int highWidth);

    GlimWaverCore& m_core;
    bool m_created = false;
};
