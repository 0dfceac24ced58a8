#pragma once

#include "platform/menus/menu_commands.h"
#include "undo/widgets/undo_window.h"

#include <QColor>

#include <array>
#include <functional>
#include <vector>

class AddRemoveButtons;
class ButtonCanvas;
class GlimWaverCore;
class ListboxPlus;
class NSColorPanelObserver;
class QCheckBox;
class QGroupBox;
class QLabel;
class QStackedWidget;
class QToolBar;
class SelectableToolbarItem;
class UndoableCheckBox;
class UndoableColorCanvas;
class UndoableGroupBox;
class UndoableListButton;
class UndoableListboxPlus;
class UndoablePopupMenu;
class UndoableRadioButton;
class UndoableSuperSlider;

// The preferences window: five pages (General, Windows, Misc, Synths,
// Sleep/Wake) chosen from a page toolbar, each control bound to a setting
// that another part of the program owns. A control's handler writes the
// setting, applies it at once where it has a visible effect and records the
// user's change in the window's undo history, marking the preferences file
// as changed. The Windows page also holds the colour-scheme editor, which
// works with the shared colour panel.
//
// One window at a time (PrefsWindowSlot); Startup shows it on the
// remembered page and at the remembered place. Closing destroys it; the page
// last shown (lastPanel) outlives it. Main thread only.
class PrefsWindow : public UndoWindow, public MenuCommandTarget {
    Q_OBJECT

public:
    // The page table: caption, help tag and content height of each page.
    struct Page {
        const char* caption;
        const char* helpTag;
        int height;
    };
    static const std::array<Page, 5>& pages();
    static constexpr int kWidth = 410;

    explicit PrefsWindow(GlimWaverCore& core, QWidget* parent = nullptr);
    ~PrefsWindow() override;

    // Places the window, loads every control, shows the remembered page and
    // brings the window to the front. Failures go to the error handler.
    void Startup();
    // Loads every control from the setting it shows; records nothing.
    void SetControls();
    // Selects the chimes' arrangement 0 (linear) or 1 (circular) without
    // recording it, as when the chimes window's menu changed it.
    void setChimeArrangementChecked(int arrangement);
    // Shows page 0..4: the toolbar selection, the size and the title.
    void ChangePanels(int page);
    // The page shown.
    int page() const;
    // The height of the page area (the window less its toolbar).
    int contentHeight() const;
    // The window's toolbar height above the pages.
    int toolbarHeight() const;

    // The synthesizer list: refilled from the synthesizers, the one in use
    // marked and selected; choosing row loads synthesizer row + 1 and marks
    // the one that actually loaded.
    void SetupSynthListbox();
    void UpdateSynthListbox(int row);
    // A synthesizer chosen earlier did not load after all: while the window
    // is open it says so, and the list marks the one that plays instead.
    void synthLoadFailed(int n);
    // Opens the banks folder when it exists; otherwise a beep and "Folder not found...".
    void ShowSynthsFolder();
    // Bank files: asked for with "Add Synth File" (every file offered),
    // checked by their content and copied into the banks folder; deleted by
    // the file each row stands for, after a question. Both reload the
    // synthesizers and refill the list; deleting writes the mood file.
    void GetAddSynth();
    void AddSynth(const QStringList& files);
    void DeleteSynth(const QList<int>& rows);
    // The selected rows deleted: the "-" button, Delete or Backspace in the
    // list, the context menu's "Delete Synth(s)", the Edit menu's Clear; only
    // while the list has the focus (the button does not take it).
    void clearSynths();
    // The bank files chosen in the "Add Synth File" dialog; empty when
    // cancelled (default: the program's file dialog).
    std::function<QStringList()> chooseSynthFiles;

    // The colour-scheme editor. The menu rebuilt from the scheme table, the
    // current scheme shown, and its undo memory set to that row.
    void SetupWindowSchemeMenu();
    void EditSchemeName(int index);
    void UpdateColorPanel();

    // The page whose toolbar item was selected last, for the whole run.
    static int lastPanel;

    // The window's own dialogs and writes; each has the program's default,
    // which tests replace.
    // Writes the preferences file at once (default: the program's writer).
    std::function<void()> savePrefsNow;
    // Shows the scheme-name window over this one and returns once it has
    // closed; the name travels in WinSchemes::tempSchemeName (default: the
    // real window, modal within this one).
    std::function<void()> askSchemeName;
    // The scheme files: the path chosen to load from or save to; empty when
    // cancelled (default: the program's file dialogs).
    std::function<QString(bool save)> chooseSchemeFile;

    // ---- The controls, by the names the program knows them by.
    QToolBar* toolbar = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    std::array<SelectableToolbarItem*, 5> PrefsToolbarItem {};
    NSColorPanelObserver* ColorObserver = nullptr;

    // General page.
    UndoableCheckBox* versionCheck = nullptr;
    UndoableCheckBox* ShowHelpTagsCheck = nullptr;
    UndoableCheckBox* PauseMIDIcheck = nullptr;
    UndoableCheckBox* AskCheck = nullptr;
    UndoableCheckBox* useTheFingerCheck = nullptr;
    UndoableCheckBox* ZoomNormalCheckbox = nullptr;
    UndoableCheckBox* RestartCheck = nullptr;
    UndoableCheckBox* AutoSaveCheck = nullptr;
    UndoableCheckBox* LogVolCheckbox = nullptr;
    UndoableListButton* UndoLimitButton = nullptr;
    UndoableSuperSlider* SaveDelaySuperSlider = nullptr;
    UndoableSuperSlider* fadeDnMoodVolTimeSlider = nullptr;
    UndoableSuperSlider* fadeUpMoodVolTimeSlider = nullptr;
    UndoableSuperSlider* FontSizeSuperslider = nullptr;

    // Windows page.
    UndoableCheckBox* WindowDragCheck = nullptr;
    UndoableCheckBox* LimitWindowPositionCheck = nullptr;
    UndoableCheckBox* WindowShadowCheck = nullptr;
    UndoableCheckBox* LiveResizeCheck = nullptr;
    UndoableSuperSlider* WindowTransparencySuperSlider = nullptr;
    QGroupBox* ColorSelectGroupBox = nullptr;
    UndoablePopupMenu* ColorSchemeMenu = nullptr;
    std::array<UndoableColorCanvas*, 4> SchemeColorCanvas {};
    std::array<QLabel*, 4> SchemeColorCanvasLabel {};
    AddRemoveButtons* AddRemoveSchemeButtons = nullptr;
    UndoableCheckBox* AllowColorSchemeEditingCheck = nullptr;
    ButtonCanvas* EditSchemeNameButton = nullptr;
    ButtonCanvas* RestoreColorSchemesButton = nullptr;
    std::array<ButtonCanvas*, 3> LoadSaveSchemesButton {};
    UndoableGroupBox* TextColorGroupbox = nullptr;
    std::array<UndoableRadioButton*, 3> TextColorOptions {};

    // Misc page.
    UndoableCheckBox* NoMainOpenCheck = nullptr;
    UndoableCheckBox* useDeactivateColorCheck = nullptr;
    UndoableCheckBox* AutoSizeSceneWindowCheck = nullptr;
    UndoableCheckBox* PreserveAspectRatioCheck = nullptr;
    UndoableCheckBox* HideFileExtCheck = nullptr;
    UndoableCheckBox* RandomStartVolumeCheck = nullptr;
    ButtonCanvas* UpdateSoundfilesButton = nullptr;
    UndoableSuperSlider* ChimeMotionSuperSlider = nullptr;
    UndoableGroupBox* ChimesGroupbox = nullptr;
    std::array<UndoableRadioButton*, 2> ChimesArrangementRadioButton {};
    UndoableSuperSlider* SoundfileMaxSizeSuperSlider = nullptr;

    // Synths page.
    UndoableListboxPlus* SynthListbox = nullptr;
    AddRemoveButtons* AddRemoveSynthButton = nullptr;
    ButtonCanvas* ShowSynthsFolderButton = nullptr;
    ButtonCanvas* RefreshSynthListButton = nullptr;

    // Sleep/Wake page.
    UndoableCheckBox* sleepWakeComputerCheck = nullptr;
    UndoableSuperSlider* sleepWakeFadeTime = nullptr;

    int textColorOptionValue() const { return m_textColorOptionValue; }

    // Menu commands: Edit > Clear (Delete, Backspace) deletes the selected
    // synthesizers while their list has the focus; every other command, and
    // Clear elsewhere in the window, passes on.
    using UndoWindow::EnableMenuItems;
    bool MenuAction(const QString& name, int index) override;
    void EnableMenuItems(MenuItemStates& items) override;
    bool HasMenuHandler(const QString& name) const override;

Q_SIGNALS:
    // A beep was sounded (a refused scheme removal, an empty selection).
    void beeped();
    // The user switched the computer's sleep and wake: the receiver asks
    // for what switching it on needs and sets the setting. Unconnected, the
    // setting is set at once.
    void wakeCheckAsked(bool on);

protected:
    void onOpen() override;
    void onClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // A check box and how the loading step reads its setting.
    struct CheckBinding {
        UndoableCheckBox* box;
        std::function<bool()> load;
    };

    // The synthesizer list is shown and is the window's focus widget (also
    // while a menu of the menu bar is open).
    bool synthListFocused() const;
    // The window's place, its frame's, kept for its next opening.
    void storePlace();
    void buildToolbar();
    void buildGeneralPage(QWidget* page);
    void buildWindowsPage(QWidget* page);
    void buildSchemeControls(QWidget* page);
    void buildMiscPage(QWidget* page);
    void buildSynthsPage(QWidget* page);
    void buildSleepWakePage(QWidget* page);
    void connectSliders();
    void connectSchemeEditor();

    UndoableCheckBox* addCheck(QWidget* page, const struct CheckForm& form, std::function<bool()> load,
        std::function<void(UndoableCheckBox*)> action);
    UndoableSuperSlider* addSlider(QWidget* page, const struct SliderForm& form);
    void record(const UndoableActionPtr& action, const QString& what);
    void beep();

    // The colour-scheme editor's steps.
    void schemeChosen();
    void applyEditingSwitch();
    void textOptionChosen(int index, bool user);
    void swatchClicked(int index);
    void colourPicked(const QColor& colour);
    void addScheme();
    void removeScheme();
    void restoreSchemes();
    void schemeFile(int index);
    void dropSchemeUndos();
    void tellUnusableSynth(int row);
    void markSynthInUse(int inUse);
    QString synthNameOfRow(int row) const;

    GlimWaverCore& m_core;
    std::vector<CheckBinding> m_checks;
    QLabel* m_undoLabel = nullptr;
    bool m_opened = false; // PrefsWindowOpened: the place is remembered
    bool m_startingUp = false;
    int m_textColorOptionValue = 0;
    QList<bool> m_synthUsable; // by row, as the list was last filled
    bool m_settingPanelColour = false;
};

// The undo texts of the text/symbol colour options, by option (0 Auto,
// 1 Mono, 2 User).
QString textColorOptionDescription(int option);

// The "Add Synth File" dialog through the program's file chooser: several
// files, no type filter.
namespace PrefsSynthFiles {
QStringList choose();
} // namespace PrefsSynthFiles

// A name read from a bank file as the list shows it: control characters
// written as \xNN, so a name can neither break the row nor hide text.
QString escapedSynthName(const QString& name);
