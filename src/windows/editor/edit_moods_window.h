#pragma once

#include "core/soundfile_editing.h"
#include "platform/menus/menu_commands.h"
#include "undo/widgets/undo_window.h"

#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <map>

class GlimWaverCore;
class MoodEditing;
class QLabel;
class QMenuBar;
class QScrollBar;
class QStackedWidget;
class QToolBar;
class SelectableToolbarItem;
class TextCanvas;
class ButtonCanvas;
class ListButton;
class UndoableListButton;
class UndoableButtonCanvas;
class UndoableRotaryKnob;
class UndoableSuperSlider;
class backgroundcanvas;
class DividerCanvas;
class ListboxPlus;
class UndoableListboxPlus;
class TimingModeButton;
namespace EditorForm {
struct Control;
}

// The mood editor (EditMoodsWindow): one window that edits one mood at a time
// on three pages. The edited mood is the main list's highlighted mood when
// the editor is set up (else the playing mood) and follows that highlight
// while the editor is open. Every control writes its change straight into
// the edited mood's row through the core's editing commands, applies it to
// the sound at once while the edited mood plays, and records it for undo;
// loading a mood records nothing. The window is smaller than its pages when
// the user makes it so: two scroll bars move the page panel. Main thread only.
class EditMoodsWindow : public UndoWindow, public MenuCommandTarget {
    Q_OBJECT

public:
    explicit EditMoodsWindow(GlimWaverCore& core, QWidget* parent = nullptr);
    ~EditMoodsWindow() override;

    // ---- Frame.
    // Sets the editor up and shows it, or refreshes an open editor.
    void Startup();
    // The title: "Edit / Play: name" while the edited mood plays, else
    // "Edit: edited / Play: playing".
    void MoodNameDisplay();
    // Makes mood the edited mood and, unless it is loaded already, loads
    // every control from it without an undo entry.
    void InitMoodControls(int mood);
    // While the editor is open, makes the highlighted mood (see
    // highlightedMood) the edited one; the program calls it on every change
    // of the main list's highlight. True when the edited mood is that mood.
    bool FollowHighlight();
    void ResetControls() { currentMood = -1; }
    // Shows page 0..2, remembering the focus of the page left.
    void ChangePanels(int page);

    // The mood of the main list's highlighted row, -1 when none (the
    // program sets it; none: the playing mood is edited).
    std::function<int()> highlightedMood;
    // Opens the mood-editing help at an anchor (the program sets it).
    std::function<void(int anchor)> showHelp;
    // The main window's answer to the mood commands the editor passes on
    // ("EditClear" outside the editor's lists deletes the highlighted moods,
    // "MoodAddaMood", the two restores); none: not handled. "Create Custom
    // Mood..." the editor answers itself, so the sheet opens over it.
    std::function<bool(const QString& name, int index)> mainWindowCommand;

    // MenuCommandTarget.
    bool MenuAction(const QString& name, int index) override;
    using UndoWindow::EnableMenuItems;
    void EnableMenuItems(MenuItemStates& items) override;
    bool HasMenuHandler(const QString& name) const override;

    int EditMoodNum = 0;
    bool isBPM = false;
    int lastPanel = -1;
    int currentMood = -1;

    // ---- Instrument page methods.
    void SetupInstSelectButton(int i, int group);
    void UpdateInstSelectButton(int i, int menuValue);
    void SetNoteText(UndoableListButton* button);
    void UpdateNoteTime(int mood, int i);
    void SetNoteTimeSlider();

    // The window's menu bar (the program fills it with the shared menus).
    QMenuBar* menuBar() const { return m_menuBar; }
    // The area the pages are shown in (the window less its bars).
    QWidget* contentArea() const { return m_content; }
    int barsHeight() const;
    // A control of the pages by family name and element (-1 for a single
    // control); nullptr when there is none.
    QWidget* control(const QString& family, int index = -1) const;

    // ---- Controls.
    QToolBar* toolbar = nullptr;
    std::array<SelectableToolbarItem*, 3> EditToolbarItem {};
    QStackedWidget* PagePanel1 = nullptr;
    QScrollBar* ScrollBarVert = nullptr;
    QScrollBar* ScrollBarHoriz = nullptr;

    backgroundcanvas* InstSelectBackground = nullptr;
    std::array<TextCanvas*, 3> InstLabel {};
    std::array<ListButton*, 3> InstGroupButton {};
    std::array<ButtonCanvas*, 3> BackInstGroupButtonCanvas {};
    std::array<ButtonCanvas*, 3> ForwardInstGroupButtonCanvas {};
    std::array<UndoableListButton*, 3> InstSelectButton {};
    std::array<ButtonCanvas*, 3> BackInstButtonCanvas {};
    std::array<ButtonCanvas*, 3> ForwardInstButtonCanvas {};
    std::array<UndoableRotaryKnob*, 3> InstVolKnob {};
    std::array<UndoableButtonCanvas*, 3> InstMuteButton {};
    std::array<UndoableRotaryKnob*, 3> VolVarKnob {};
    std::array<UndoableRotaryKnob*, 3> InstPanKnob {};
    std::array<QLabel*, 2> TimingModeLabel {};
    std::array<TimingModeButton*, 2> UseBPMbutton {};
    std::array<UndoableSuperSlider*, 3> NoteTimeSuperSlider {};
    std::array<UndoableListButton*, 3> NotePlay {};
    std::array<QLabel*, 3> NotePlayText {};
    std::array<UndoableListButton*, 3> NotePause {};
    std::array<QLabel*, 3> NotePauseText {};
    std::array<UndoableListButton*, 3> TimingSelectMethodButton {};
    std::array<QLabel*, 3> TimingMethodLabel {};
    std::array<UndoableSuperSlider*, 3> TimeVarSuperSlider {};
    std::array<UndoableSuperSlider*, 3> MaxNotesSuperSlider {};
    std::array<UndoableListButton*, 3> NoteSelectMethodButton {};
    std::array<QLabel*, 3> SelectMethodLabel {};
    std::array<UndoableListButton*, 3> notePatternSelectButton {};
    std::array<UndoableSuperSlider*, 3> OctaveSuperSlider {};
    std::array<UndoableSuperSlider*, 3> OctaveRangeSuperSlider {};
    std::array<UndoableSuperSlider*, 3> VolSwellAmountSuperSlider {};
    std::array<UndoableSuperSlider*, 3> VolSwellPeriodSuperSlider {};
    std::array<UndoableSuperSlider*, 3> ModDepthSuperSlider {};
    std::array<UndoableSuperSlider*, 3> ModPeriodSuperSlider {};
    std::array<UndoableSuperSlider*, 3> PitchBendAmountSuperSlider {};
    std::array<UndoableSuperSlider*, 3> PitchBendPeriodSuperSlider {};
    backgroundcanvas* AddRemovePatternBackground = nullptr;
    std::array<UndoableButtonCanvas*, 3> SelectInstPatternButton {};

    // Shared page.
    backgroundcanvas* ScaleBackground = nullptr;
    UndoableSuperSlider* KeySuperSlider = nullptr;
    QLabel* KeysLabel = nullptr;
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

    // ---- Shared page methods.
    // Refills the scales list, the edited mood's scale marked and
    // highlighted (select < 0) or row select highlighted.
    void SetupScalesListbox(int select);
    // row inside the list: the edited mood's scale; any other row: shows
    // the edited mood's scale. Marks it.
    void UpdateScalesListbox(int row);
    // Refills the note pattern list with each instrument's tick.
    void SetupNotePatternListbox();
    // The keyboard button's caption, and (unless quiet) the piano window
    // opened or closed as the preference wants.
    void UpdateKeyboard(bool quiet);
    // Whether the piano keyboard window is there to be shown (the program
    // sets it; none: the button is disabled).
    std::function<bool()> keyboardAvailable;
    std::function<void(bool show)> showKeyboard;

    // Soundfile page.
    std::array<backgroundcanvas*, 2> SoundfileBackground {};
    backgroundcanvas* SelectedSoundfilesBackground = nullptr;
    QLabel* SelectedSoundfilesLabel = nullptr;
    std::array<QLabel*, 2> SoundfileSelectLabel {};
    std::array<UndoableButtonCanvas*, 2> SoundfileUseSelect {};
    UndoableButtonCanvas* SoundfileSweepButton = nullptr;
    UndoableSuperSlider* SoundfileSweepTimeSuperSlider = nullptr;
    std::array<QLabel*, 3> SoundfileMotionTimeLabel {};
    UndoableSuperSlider* SoundfileSweepModeSuperSlider = nullptr;
    std::array<QLabel*, 3> SoundfileMotionLabel {};
    UndoableListboxPlus* SoundFileListbox = nullptr;
    ButtonCanvas* AddSoundfilesButtonCanvas = nullptr;
    ButtonCanvas* RemoveSoundfilesButtonCanvas = nullptr;
    ButtonCanvas* AddSoundfileFolderButton = nullptr;
    ButtonCanvas* RemoveMissingSFrefs = nullptr;
    ButtonCanvas* NoFileButton = nullptr;
    TextCanvas* SoundfileInfoCanvas = nullptr;
    UndoableRotaryKnob* SoundfileVolKnob = nullptr;
    UndoableButtonCanvas* SoundfileMuteButton = nullptr;
    UndoableRotaryKnob* SoundfilePanKnob = nullptr;
    std::array<backgroundcanvas*, 3> PlayFadePauseBackground {};
    QLabel* FadePlayPauseLabel = nullptr;
    UndoableButtonCanvas* SoundfileFadeButton = nullptr;
    UndoableSuperSlider* SoundfileMinPlaySuperSlider = nullptr;
    UndoableSuperSlider* SoundfileMaxPlaySuperSlider = nullptr;
    UndoableSuperSlider* SoundfileFadeTimeSuperSlider = nullptr;
    UndoableSuperSlider* SoundfileMinPauseSuperSlider = nullptr;
    UndoableSuperSlider* SoundfileMaxPauseSuperSlider = nullptr;

    // The highlighted soundfile: its entry in the edited mood's list (-1 not
    // listed, -999 before the first highlight), its sound number (-1 none)
    // and the working copy of its settings.
    int SoundListIndex = -999;
    int SoundDataIndex = -1;
    SoundfileEditing::Settings SoundfileData {};

    // ---- Shared page editing.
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

    // ---- Soundfile page methods.
    // Refills the rows from the folder scan.
    void SetupSoundfilesListbox();
    // Ticks the edited mood's files and enables "Remove File Refs".
    void SetupSoundfilesData();
    // SetupSoundfilesData, then highlights the mood's remembered (or first
    // ticked) row.
    void SetupSoundfilesList();
    void SaveSoundfileSettings();
    // Ticks or unticks row's file in the edited mood.
    void UpdateSoundfileListbox(int row);
    // Loads the highlighted soundfile's settings into the page.
    void SetSoundfileChange();
    // Writes the working copy back into the edited mood's entry.
    void UpdateMoodSoundfileData();
    void AddSoundfiles();
    void AddSoundfileFolder();
    // Asks, then deletes the rows' files from the disk and every mood.
    void DeleteSoundfiles(const std::vector<int>& rows);
    // Asks, then removes from every mood the files mood's list misses.
    void RemoveMissingSoundfiles(int mood);
    // Asks, then empties the edited mood's soundfile list (every mood's with
    // the all-moods switch on).
    void NoFileButton_Action();
    // The Delete command: the highlighted soundfiles while their list has
    // the focus on the soundfile page; false when it is not for this page.
    bool Clear();
    // The folder chooser of "+ Folder" (the program sets it; none: a
    // dialog of Qt's own).
    std::function<QString()> chooseFolder;

protected:
    void onClose() override;
    bool CancelClose(bool appQuitting) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildFrame();
    void buildForm();
    void openControls();
    void wireInstrumentPage();
    void wireSharedPage();
    void layoutScaleButtons();
    void applySizeLimits();
    void layoutBars();
    void setScrollRanges();
    void pageContextMenu(const QPoint& globalPos);
    void recordUndo(int instrument, const UndoableActionPtr& action, const QString& what);
    QWidget* buildSoundfileControl(const EditorForm::Control& c, QWidget* page);
    void stackSoundfileControls();
    void openSoundfileControls();
    void wireSoundfilePage();
    void wireSharedPageEditing();
    bool clearOnSharedPage();
    void refreshPatterns(int row);
    void updatePatternButtons();
    void showNoteChoice(int i);
    void loadSoundfilePage(int mood);
    void limitPair(UndoableSuperSlider* moved, UndoableSuperSlider* other, bool movedIsMinimum);
    void soundfileSettingChanged(int index, int value);
    std::vector<int> highlightedSoundfileRows() const;

    // Handlers of the instrument page.
    void InstMuteButton_Action(int i);
    void MaxNotesSuperSlider_ValueChanged(int i);
    void NotePlay_Action(int i);
    void NotePause_Action(int i);
    void NoteTimeSuperSlider_ValueChanged(int i);
    void UseBPMbutton_Action(int k);
    void NoteSelectMethodButton_Action(int i);

    GlimWaverCore& m_core;
    MoodEditing& m_edit;
    SoundfileEditing& m_sf;
    QMenuBar* m_menuBar = nullptr;
    QWidget* m_content = nullptr;
    std::map<std::pair<QString, int>, QWidget*> m_controls;
    std::array<QPointer<QWidget>, 3> m_pageFocus {};
    QPoint m_mouseStart;
    bool m_dragging = false;
    bool m_loading = false;
    // The methods instruments had before a pattern tick or button (by mood
    // and instrument), given back when it is taken off again.
    std::map<std::pair<int, int>, int> m_checkMethod;
    std::map<std::pair<int, int>, int> m_buttonMethod;
    // The patterns instruments had before a pattern tick, given back with
    // the method when the tick is taken off.
    std::map<std::pair<int, int>, int> m_checkPattern;
};
