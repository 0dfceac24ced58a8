#pragma once

#include "controls/sliders/step_names_label.h"
#include "core/mood_editing.h"
#include "windows/editor/editor_page.h"

#include <array>
#include <map>
#include <vector>

class backgroundcanvas;
class ButtonCanvas;
class DividerCanvas;
class ListboxPlus;
class QLabel;
class UndoableButtonCanvas;
class UndoableSuperSlider;

// The mood editor's second page: what the three instruments share (the
// key, the random key step, the instruments' sound motion), the scales and
// the note patterns, which every mood refers to by number, and which
// instrument uses which pattern. Main thread only.
class SharedPage final : public EditorPage {
public:
    SharedPage(EditMoodsWindow& window, GlimWaverCore& core, QWidget* page);

    QWidget* build(const EditorForm::Control& c) override;
    // Stacks the page's controls once the form is built.
    void stack();
    // The settings the controls' Open handlers make, and the handlers.
    void wire();
    // Setting the editor up: the scales list, the divider's height as last
    // left, the keyboard button.
    void startup();
    // Fills the pattern list for the edited mood; answers the row it highlights.
    int loadPatterns();
    // Loads the pattern buttons (patternRow highlighted), key, scale and
    // motion controls from mood m without an undo entry.
    void load(int m, int patternRow);
    // The Delete command on this page: the highlighted scales or patterns
    // while their list has the focus; false when it is not for this page.
    bool clear();

    // Refills the scales list, the edited mood's scale marked and
    // highlighted (select < 0) or row select highlighted.
    void SetupScalesListbox(int select);
    // row inside the list: the edited mood's scale; any other row: shows
    // the edited mood's scale. Marks it.
    void UpdateScalesListbox(int row);
    // Refills the note pattern list with each instrument's tick.
    void SetupNotePatternListbox();
    // The keyboard button's caption, and (unless quiet) the piano window
    // opened or closed as the preference wants; the button is off while the
    // program has no piano keyboard window.
    void UpdateKeyboard(bool quiet);

    // Asks, then inserts a scale before the highlighted one (the edited
    // mood's when none is).
    void AddScale();
    // Asks, then deletes the scales of rows (never the last one).
    void DeleteScale(const std::vector<int>& rows);
    void AddNotePattern();
    void DeleteNotePattern(const std::vector<int>& rows);
    // The help of instrument i's pattern menu: the pattern it shows, or how
    // to enable the menu.
    QString notePatternHelp(int i) const;
    // Instrument i's box in row was ticked or unticked in the pattern list.
    void SetNotePatternCheckbox(int i, int row, bool checked);
    // The button of instrument i under the pattern list: pattern p on or off.
    void SetNotePatternButton(int i, int p);

    backgroundcanvas* ScaleBackground = nullptr;
    UndoableSuperSlider* KeySuperSlider = nullptr;
    StepNamesLabel* KeysLabel = nullptr;
    UndoableSuperSlider* KeyChangeAmountSuperSlider = nullptr;
    QLabel* RandomKeyStepLabel = nullptr;
    UndoableButtonCanvas* MoodsSweepButton = nullptr;
    UndoableSuperSlider* MoodSweepTimeSuperSlider = nullptr;
    std::array<QLabel*, 3> InstMotionTimeLabel {};
    UndoableSuperSlider* MoodSweepModeSuperSlider = nullptr;
    std::array<QLabel*, 3> InstMotionLabel {};
    ListboxPlus* ScalesListbox = nullptr;
    DividerCanvas* ScalesPatternsDivider = nullptr;
    ButtonCanvas* AddScaleButtonCanvas = nullptr;
    ButtonCanvas* RemoveScaleButtonCanvas = nullptr;
    ButtonCanvas* KeyboardButton = nullptr;
    ListboxPlus* NotePatternListbox = nullptr;
    ButtonCanvas* AddPatternButtonCanvas = nullptr;
    ButtonCanvas* RemovePatternButtonCanvas = nullptr;
    backgroundcanvas* AddRemovePatternBackground = nullptr;
    std::array<UndoableButtonCanvas*, 3> SelectInstPatternButton {};

private:
    static QString tableEntryName(SharedTableChange::Table table);
    // Records a change the scales or pattern list reported that is not the
    // edited mood's: typing as the row's texts before, a highlight as the
    // list's own entry.
    void recordListChange(SharedTableChange::Table table, const UndoableActionPtr& action);
    void wireEditing();
    void layoutScaleButtons();
    void refreshPatterns(int row);
    void updatePatternButtons();
    void showNoteChoice(int i);

    // The methods instruments had before a pattern tick or button (by mood
    // and instrument), given back when it is taken off again.
    std::map<std::pair<int, int>, int> m_checkMethod;
    std::map<std::pair<int, int>, int> m_buttonMethod;
    // The patterns instruments had before a pattern tick, given back with
    // the method when the tick is taken off.
    std::map<std::pair<int, int>, int> m_checkPattern;
};
