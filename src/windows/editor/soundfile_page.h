#pragma once

#include "core/soundfile_editing.h"
#include "windows/editor/editor_page.h"

#include <array>
#include <functional>
#include <vector>

class backgroundcanvas;
class ButtonCanvas;
class QLabel;
class TextCanvas;
class UndoableButtonCanvas;
class UndoableListboxPlus;
class UndoableRotaryKnob;
class UndoableSuperSlider;

// The mood editor's third page: the soundfiles folder's files with the
// edited mood's ticked, the highlighted soundfile's settings, the list's
// commands and the soundfiles' sound motion. Main thread only.
class SoundfilePage final : public EditorPage {
public:
    SoundfilePage(EditMoodsWindow& window, GlimWaverCore& core, QWidget* page);

    QWidget* build(const EditorForm::Control& c) override;
    // Stacks the page's controls once the form is built.
    void stack();
    // The settings the controls' Open handlers make, and the handlers.
    void open();
    void wire();
    // Loads the motion controls and the list from mood without an undo entry.
    void load(int mood);
    // The Delete command: the highlighted soundfiles while their list has
    // the focus on this page; false when it is not for this page.
    bool clear();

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
    // Writes setting index (0..11) of the working copy into the edited
    // mood's entry of the highlighted soundfile.
    void UpdateMoodSoundfileData(int index);
    void AddSoundfiles();
    void AddSoundfileFolder();
    // Asks, then deletes the rows' files from the disk and every mood.
    void DeleteSoundfiles(const std::vector<int>& rows);
    // Asks, then removes from every mood the files mood's list misses.
    void RemoveMissingSoundfiles(int mood);
    // Asks, then empties the edited mood's soundfile list (every mood's with
    // the all-moods switch on).
    void NoFileButton_Action();
    // The folder chooser of "+ Folder" (the program sets it; none: a
    // dialog of Qt's own).
    std::function<QString()> chooseFolder;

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

private:
    void limitPair(UndoableSuperSlider* moved, UndoableSuperSlider* other, bool movedIsMinimum);
    void soundfileSettingChanged(int index, int value);
    std::vector<int> highlightedSoundfileRows() const;

    SoundfileEditing& m_sf;
    bool m_loading = false;
};
