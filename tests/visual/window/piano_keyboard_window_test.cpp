#include "visual/piano_keyboard_window.h"

#include "controls/widgets/widget_accessibility.h"
#include "core/glimwaver_core.h"
#include "engine_rig.h"
#include "scripted_asker.h"
#include "services/globals.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "state/window_settings.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "visual/piano_keys.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using EngineTest::Rig;

namespace {

// The keyboard window on the real synthesizer, rendered offline. The mood is
// paused first, so every voice the synthesizer sounds is the keyboard's.
class PianoKeyboardOnTheEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        asker.answerWith([](const Question&) { return 1; });
        core.engineStarted();
        rig.play(0);
        core.player().setPlaying(false);
        rig.render(4.0);
        ASSERT_EQ(rig.engine().activeVoices(), 0);
        rig.capture();
        // The piano: its notes die away soon after their note-off.
        KeyboardSettings::pianoAllInst = true;
        KeyboardSettings::pianoInstNum = 0;
        window.StartUp(nullptr);
    }
    void TearDown() override { window.hide(); }

    // Notes captured on the keyboard's channel: (pitch, velocity), 0 for off.
    std::vector<std::pair<int, int>> keyboardNotes() const
    {
        std::vector<std::pair<int, int>> notes;
        for (const auto& e : rig.events()) {
            if (e.part == 3 && (e.status & 0xE0) == 0x80)
                notes.emplace_back(e.data1, (e.status & 0xF0) == 0x90 ? e.data2 : 0);
        }
        return notes;
    }
    int voicesAfter(double seconds)
    {
        m_time += seconds;
        rig.render(m_time);
        return rig.engine().activeVoices();
    }
    QPoint centreOf(int keyIndex) const
    {
        // Low on a white key, so a black key above it does not take the click.
        const QRect r = window.key(keyIndex)->rect();
        return PianoKeys::isBlack(keyIndex) ? r.center() : QPoint(r.center().x(), r.bottom() - 4);
    }

    ScriptedAsker asker;
    Rig rig { EngineTest::WithoutSound {} };
    GlimWaverCore core;
    EngineTest::SoundOn soundOn { rig, core.engine() };
    // What screen readers hear of the controls, installed before the window
    // is made, as the program's main() does.
    struct Accessibility {
        Accessibility() { ControlAccessibility::install(); }
    } accessibility;
    PianoKeyboardWindow window { core };
    double m_time = 4.0;
};

TEST_F(PianoKeyboardOnTheEngine, AClickedKeySoundsOnTheKeyboardChannelUntilReleased)
{
    QTest::mousePress(window.key(0), Qt::LeftButton, {}, centreOf(0));
    EXPECT_GT(voicesAfter(0.2), 0);
    EXPECT_TRUE(window.key(0)->isDown());
    QTest::mouseRelease(window.key(0), Qt::LeftButton, {}, centreOf(0));
    EXPECT_FALSE(window.key(0)->isDown());
    EXPECT_EQ(voicesAfter(3.0), 0);
    const std::vector<std::pair<int, int>> expected { { 60, 64 }, { 60, 0 } };
    EXPECT_EQ(keyboardNotes(), expected);
    for (const auto& e : rig.events())
        EXPECT_TRUE(e.part == 3 || (e.status & 0xE0) != 0x80) << "a note on another channel";
}

// The live program reads its SoundFont when an instrument first needs it.
// With the mood's instruments off nothing has needed it yet; opening the
// keyboard does, so its first key finds the bank in.
TEST(PianoKeyboardOnTheLiveEngine, OpeningTheKeyboardStartsTheBankLoadForItsFirstKey)
{
    ScriptedAsker asker;
    asker.answerWith([](const Question&) { return 1; });
    Rig rig { EngineTest::WithoutSound {} };
    GlimWaverCore core;
    EngineTest::SoundOn soundOn { rig, core.engine() };
    rig.engine().deferBankLoads({});
    Mood::Set(0, PlayInstruments) = 0;
    core.engineStarted();
    rig.play(0);
    rig.render(1.0);
    rig.engine().finishBankLoad();
    ASSERT_FALSE(rig.engine().bankResident()) << "nothing has needed the bank yet";
    KeyboardSettings::pianoAllInst = true;
    KeyboardSettings::pianoInstNum = 0;
    PianoKeyboardWindow window { core };
    window.StartUp(nullptr);
    rig.engine().finishBankLoad();
    EXPECT_TRUE(rig.engine().bankResident());
    QTest::mousePress(window.key(0), Qt::LeftButton, {}, window.key(0)->rect().bottomLeft() + QPoint(4, -4));
    rig.render(1.2);
    EXPECT_GT(rig.engine().activeVoices(), 0);
    EXPECT_GT(rig.rms(1.0, 1.2), 1e-4);
    window.hide();
}

TEST_F(PianoKeyboardOnTheEngine, NoSustainedNoteOutlivesCloseOrPause)
{
    for (const char* how : { "close", "pause" }) {
        SCOPED_TRACE(how);
        window.StartUp(nullptr);
        QTest::keyClick(&window, Qt::Key_Tab); // sustain on
        ASSERT_TRUE(window.notes().sustain());
        QTest::keyPress(&window, 'c');
        QTest::keyRelease(&window, 'c');
        QTest::mouseClick(window.key(1), Qt::LeftButton, {}, centreOf(1));
        EXPECT_GT(voicesAfter(0.2), 0) << "sustained after their keys went up";
        if (QByteArray(how) == "close") {
            window.close();
        } else {
            core.player().setPlaying(true);
            core.player().setPlaying(false);
        }
        EXPECT_TRUE(window.notes().playingNotes().isEmpty());
        EXPECT_EQ(voicesAfter(3.0), 0);
        QTest::keyClick(&window, Qt::Key_Tab); // sustain off again
    }
}

TEST_F(PianoKeyboardOnTheEngine, ComputerKeysPlayTheirNotesOnceThroughAutoRepeat)
{
    QTest::keyPress(&window, 'c');
    QTest::keyPress(&window, 'c', {}, -1); // what auto-repeat delivers
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"), true);
    QApplication::sendEvent(&window, &repeat);
    QTest::keyPress(&window, 'C', Qt::ShiftModifier);
    QTest::keyRelease(&window, 'c');
    QTest::keyRelease(&window, 'C', Qt::ShiftModifier);
    const std::vector<std::pair<int, int>> expected { { 72, 64 }, { 72, 0 } };
    EXPECT_EQ(keyboardNotes(), expected) << "Shift+c while c is held is the same key";
    QTest::keyPress(&window, 'C', Qt::ShiftModifier);
    QTest::keyRelease(&window, 'C', Qt::ShiftModifier);
    EXPECT_EQ(keyboardNotes().at(2), (std::pair { 84, 64 }));
}

struct ArrowCase {
    Qt::Key key;
    int key0, octave0;
    int key1, octave1;
};

TEST_F(PianoKeyboardOnTheEngine, ArrowsWrapTheKeyAndTheOctave)
{
    const ArrowCase cases[] = {
        { Qt::Key_Left, 0, 5, 11, 5 },
        { Qt::Key_Right, 11, 5, 0, 5 },
        { Qt::Key_Up, 0, 7, 0, 0 },
        { Qt::Key_Down, 0, 0, 0, 7 },
    };
    for (const ArrowCase& c : cases) {
        KeyboardSettings::PianoKey = c.key0;
        KeyboardSettings::PianoOctave = c.octave0;
        window.StartUp(nullptr);
        QTest::keyClick(&window, c.key);
        EXPECT_EQ(KeyboardSettings::PianoKey, c.key1) << c.key;
        EXPECT_EQ(KeyboardSettings::PianoOctave, c.octave1) << c.key;
    }
}

TEST_F(PianoKeyboardOnTheEngine, KeysAreButtonsNamedByTheirNotes)
{
    QAccessibleInterface* key = QAccessible::queryAccessibleInterface(window.key(0));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->role(), QAccessible::Button);
    EXPECT_EQ(key->text(QAccessible::Name), QStringLiteral("C4"));
    QTest::mousePress(window.key(0), Qt::LeftButton, {}, centreOf(0));
    EXPECT_TRUE(key->state().pressed);
    QTest::mouseRelease(window.key(0), Qt::LeftButton, {}, centreOf(0));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window.key(13))->text(QAccessible::Name), QStringLiteral("C#5"));
}

} // namespace

namespace {

TEST_F(PianoKeyboardOnTheEngine, SavedValuesOutOfRangeAreLimited)
{
    window.close();
    KeyboardSettings::pianoKeyVel = 500;
    KeyboardSettings::PianoOctave = -3;
    KeyboardSettings::PianoKey = 40;
    window.StartUp(nullptr);
    QTest::mouseClick(window.key(0), Qt::LeftButton, {}, centreOf(0));
    EXPECT_EQ(keyboardNotes().at(0), (std::pair { 11, 127 })) << "octave 0, key 11, the loudest";
    EXPECT_EQ(KeyboardSettings::pianoKeyVel, 128);
}

// ---- The keyboard alone ------------------------------------------------------

// What a screen reader says of the control with the focus.
std::string heardFocus()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr)
        return "(no focus)";
    return QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name).toStdString();
}

void keyToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
}

// Tab is Sustain, so the focus goes round with Ctrl+Tab, in reading order,
// from the keys area the window opens with and back to it, and the other
// way with Ctrl+Shift+Tab; the instrument source's two radio buttons are
// one stop, at the chosen one. "On", "⌫" and "Clear All" are off while the
// editor does not show its scales page, and passed by.
TEST_F(PianoKeyboardOnTheEngine, CtrlTabGoesRoundTheControlsInReadingOrder)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(heardFocus(), "Piano keys");
    // The pop-up is heard by the instrument it shows, as Qt reads a pop-up;
    // the velocity with the words at its ends.
    const std::vector<std::string> order { "Instrument: Acoustic Grand Piano", "All Instruments",
        "Velocity, Soft to Hard", "Off", "Sustain", "Octave", "Musical Key", "Piano keys" };
    std::vector<std::string> walked;
    for (size_t i = 0; i < order.size(); ++i) {
        keyToFocus(Qt::Key_Tab, Qt::ControlModifier);
        walked.push_back(heardFocus());
    }
    EXPECT_EQ(walked, order);
    std::vector<std::string> back;
    for (size_t i = 0; i < order.size(); ++i) {
        keyToFocus(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        back.insert(back.begin(), heardFocus());
    }
    std::vector<std::string> expected { order.back() };
    expected.insert(expected.end(), order.begin(), order.end() - 1);
    EXPECT_EQ(back, expected);
    EXPECT_FALSE(window.notes().sustain()) << "Ctrl+Tab is not Tab";
}

// Tab toggles Sustain wherever the focus is and leaves the focus there.
// The letters play from the keys area and from a control that takes no
// letters; the pop-up takes its own (a letter finds an instrument, Down the
// next one), as a pop-up does. A click on a key brings the focus back.
TEST_F(PianoKeyboardOnTheEngine, TabIsSustainAndTheLettersPlayWhereNoControlTakesThem)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto notesPlayed = [this] {
        const auto notes = keyboardNotes();
        return std::count_if(notes.begin(), notes.end(), [](const auto& n) { return n.second > 0; });
    };
    keyToFocus(Qt::Key_Tab);
    EXPECT_TRUE(window.notes().sustain());
    EXPECT_EQ(heardFocus(), "Piano keys");
    keyToFocus(Qt::Key_C);
    EXPECT_EQ(notesPlayed(), 1) << "c plays from the keys area";

    keyToFocus(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(heardFocus(), "Instrument: Acoustic Grand Piano");
    keyToFocus(Qt::Key_Tab);
    EXPECT_FALSE(window.notes().sustain());
    EXPECT_EQ(heardFocus(), "Instrument: Acoustic Grand Piano");
    keyToFocus(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(window.notes().sustain());
    EXPECT_EQ(heardFocus(), "Instrument: Acoustic Grand Piano") << "Shift+Tab does nothing";
    keyToFocus(Qt::Key_V);
    EXPECT_EQ(heardFocus(), "Instrument: Vibraphone");
    keyToFocus(Qt::Key_Down);
    EXPECT_EQ(heardFocus(), "Instrument: Marimba");
    EXPECT_EQ(notesPlayed(), 1) << "the pop-up's keys play nothing";
    EXPECT_EQ(KeyboardSettings::PianoOctave, 5) << "nor move the octave";

    for (const char* control : { "All Instruments", "Sustain" }) {
        while (heardFocus() != control && heardFocus() != "Piano keys")
            keyToFocus(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(heardFocus(), control);
        const auto before = notesPlayed();
        keyToFocus(Qt::Key_C);
        EXPECT_EQ(notesPlayed(), before + 1) << control << " takes no letters";
    }
    // A click on a key gives the keys their focus back.
    QTest::mouseClick(window.key(4), Qt::LeftButton, {}, centreOf(4));
    EXPECT_EQ(heardFocus(), "Piano keys");
}

} // namespace

namespace {

// The keyboard beside an open mood editor that shows its scales page with
// the pentatonic scale highlighted, as the editor reports them to the core.
class PianoKeyboardIntoScales : public PianoKeyboardOnTheEngine {
protected:
    void SetUp() override
    {
        PianoKeyboardOnTheEngine::SetUp();
        pentatonic = int(Mood::ScaleName.indexOf(QStringLiteral("C Major Pentatonic")));
        ASSERT_GE(pentatonic, 0);
        other = pentatonic == 0 ? 1 : 0;
        KeyboardSettings::PianoOctave = 5;
        KeyboardSettings::PianoKey = 0;
        MoodEditing& edit = core.editing();
        edit.setEditorOpen(true);
        edit.setEditorPage(1);
        edit.setHighlightedScale(pentatonic);
        window.StartUp(nullptr);
    }
    std::vector<int> notesOf(int scale)
    {
        std::vector<int> notes;
        for (int k = 1; k <= core.editing().scaleNoteCount(scale); ++k)
            notes.push_back(Mood::ScaleNotes(scale, k));
        return notes;
    }
    void play(int keyIndex)
    {
        QTest::mousePress(window.key(keyIndex), Qt::LeftButton, {}, centreOf(keyIndex));
        QTest::mouseRelease(window.key(keyIndex), Qt::LeftButton, {}, centreOf(keyIndex));
    }
    // The title without the place of the modified mark.
    QString shownTitle() const { return window.windowTitle().remove(QStringLiteral("[*]")); }
    QString undoText()
    {
        window.uMgr()->HasUndo();
        return window.uMgr()->undoMenuText();
    }

    int pentatonic = -1;
    int other = -1;
};

TEST_F(PianoKeyboardIntoScales, PlayedNotesGoIntoTheHighlightedScaleWhileOn)
{
    EXPECT_EQ(shownTitle(), QStringLiteral("Piano Keyboard (C Major Pentatonic)"));
    EXPECT_TRUE(window.insertOffButton()->isChecked()) << "every start begins with Off";
    play(2);
    EXPECT_EQ(notesOf(pentatonic), (std::vector<int> { 0, 2, 4, 7, 9 })) << "Off inserts nothing";

    QTest::mouseClick(window.insertOnButton(), Qt::LeftButton);
    ASSERT_TRUE(window.insertingNotes());
    EXPECT_EQ(undoText(), QStringLiteral("Undo On/Off Radio Button"));
    const size_t entries = window.uMgr()->actions().size();
    QTest::mousePress(window.key(2), Qt::LeftButton, {}, centreOf(2));
    QTest::keyPress(&window, 'v'); // key 14: note 74
    // With GW_VISUAL_SHOTS set to a folder, the window with two keys down is kept there.
    if (const QByteArray dir = qgetenv("GW_VISUAL_SHOTS"); !dir.isEmpty())
        window.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/piano-keyboard.png"));
    QTest::mouseRelease(window.key(2), Qt::LeftButton, {}, centreOf(2));
    QTest::keyRelease(&window, 'v');
    play(2);
    EXPECT_EQ(notesOf(pentatonic), (std::vector<int> { 0, 2, 4, 7, 9, 62, 62, 74 }));
    EXPECT_EQ(window.uMgr()->actions().size(), entries) << "an insertion records no undo";
    EXPECT_EQ(shownTitle(), QStringLiteral("Piano Keyboard (C Major Pentatonic)"));

    Mood::ScaleNotes(pentatonic, 0) = 36;
    play(5);
    EXPECT_EQ(core.editing().scaleNoteCount(pentatonic), 37);
    play(6);
    EXPECT_EQ(core.editing().scaleNoteCount(pentatonic), 37) << "a full scale only beeps";

    window.updateScaleInfo(-1);
    EXPECT_EQ(shownTitle(), QStringLiteral("Piano Keyboard"));
    play(7); // beeps, changes nothing
    EXPECT_EQ(core.editing().scaleNoteCount(pentatonic), 37);
}

TEST_F(PianoKeyboardIntoScales, LeavingTheScalesPageTurnsInsertionOff)
{
    QTest::mouseClick(window.insertOnButton(), Qt::LeftButton);
    ASSERT_TRUE(window.clearAllButton()->IsEnabled());
    // The editor reports another page; the keyboard follows the core.
    core.editing().setEditorPage(0);
    EXPECT_FALSE(window.insertingNotes());
    EXPECT_TRUE(window.insertOffButton()->isChecked());
    for (QWidget* w : { static_cast<QWidget*>(window.insertOnButton()) })
        EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(window.clearAllButton()->IsEnabled());
    EXPECT_FALSE(window.clearLastButton()->IsEnabled());
    core.editing().setEditorPage(1);
    EXPECT_TRUE(window.insertOnButton()->isEnabled());
    EXPECT_FALSE(window.insertingNotes()) << "back on the page, On must be chosen again";
    EXPECT_FALSE(window.clearAllButton()->IsEnabled());
}

TEST_F(PianoKeyboardIntoScales, TheTitleFollowsTheScaleTheEditorHighlights)
{
    core.editing().setHighlightedScale(other);
    EXPECT_EQ(shownTitle(), QStringLiteral("Piano Keyboard (%1)").arg(Mood::ScaleName.at(other)));
    QTest::mouseClick(window.insertOnButton(), Qt::LeftButton);
    play(2);
    EXPECT_EQ(notesOf(pentatonic), (std::vector<int> { 0, 2, 4, 7, 9 })) << "the pentatonic scale keeps its notes";
    // A closed editor highlights nothing and shows no scales page.
    core.editing().setEditorOpen(false);
    QTest::mouseClick(window.insertOnButton(), Qt::LeftButton);
    EXPECT_FALSE(window.insertingNotes());
}

TEST_F(PianoKeyboardIntoScales, ClearLastAndClearAllUndoOnTheScaleTheyChanged)
{
    QTest::mouseClick(window.insertOnButton(), Qt::LeftButton);
    const int otherCount = core.editing().scaleNoteCount(other);
    window.clearLastButton()->click();
    EXPECT_EQ(notesOf(pentatonic), (std::vector<int> { 0, 2, 4, 7 }));
    EXPECT_EQ(undoText(), QStringLiteral("Undo Clear Last Button"));
    window.clearAllButton()->click();
    EXPECT_EQ(core.editing().scaleNoteCount(pentatonic), 0);
    EXPECT_EQ(undoText(), QStringLiteral("Undo Clear All Button"));

    window.updateScaleInfo(other); // another scale highlighted before the undo
    window.uMgr()->Undo();
    EXPECT_EQ(notesOf(pentatonic), (std::vector<int> { 0, 2, 4, 7 }));
    window.uMgr()->Undo();
    EXPECT_EQ(notesOf(pentatonic), (std::vector<int> { 0, 2, 4, 7, 9 }));
    EXPECT_EQ(core.editing().scaleNoteCount(other), otherCount);
    window.uMgr()->Redo();
    EXPECT_EQ(core.editing().scaleNoteCount(pentatonic), 4);
}

// A scale before the one Clear Last changed is deleted, which renumbers the
// scales: the keyboard offers no undo that would change another scale.
TEST_F(PianoKeyboardIntoScales, AScaleDeletedBeforeLeavesNoClearToUndoOnAnotherScale)
{
    const int changed = std::max(pentatonic, other);
    const int gone = std::min(pentatonic, other);
    // The scale after it shows two notes: it takes the changed scale's
    // number once the scale before goes.
    core.editing().setScaleNoteCount(changed + 1, 2);
    core.editing().setHighlightedScale(changed);
    QTest::mouseClick(window.insertOnButton(), Qt::LeftButton);
    const int count = core.editing().scaleNoteCount(changed);
    window.clearLastButton()->click();
    ASSERT_EQ(core.editing().scaleNoteCount(changed), count - 1);
    ASSERT_EQ(undoText(), QStringLiteral("Undo Clear Last Button"));

    ASSERT_GE(core.editing().deleteScales({ gone }), 0);
    std::vector<std::vector<int>> scales;
    for (int s = 0; s < core.editing().scaleCount(); ++s)
        scales.push_back(notesOf(s));

    EXPECT_EQ(undoText(), QStringLiteral("Can't Undo"));
    window.uMgr()->Undo();
    for (int s = 0; s < core.editing().scaleCount(); ++s)
        EXPECT_EQ(notesOf(s), scales[size_t(s)]) << qPrintable(Mood::ScaleName.value(s));
}

// A click on a radio button (the instrument source's, the scale notes' Off
// and On) chooses it and leaves the focus off it: Right then moves the
// musical key, as from wherever else in the window the user clicked, and the
// choice stays. Ctrl+Tab reaches each pair once, at the button chosen last,
// and a screen reader hears each button as focusable.
TEST_F(PianoKeyboardIntoScales, AClickOnARadioButtonLeavesTheArrowsMovingTheKey)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const std::vector<UndoableRadioButton*> radios { window.moodInstrumentsButton(),
        window.allInstrumentsButton(), window.insertOnButton(), window.insertOffButton() };
    for (UndoableRadioButton* button : radios) {
        SCOPED_TRACE(button->text().toStdString());
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(button->isChecked());
        EXPECT_NE(QApplication::focusWidget(), button);
        const int key = KeyboardSettings::PianoKey;
        keyToFocus(Qt::Key_Right);
        EXPECT_EQ(KeyboardSettings::PianoKey, (key + 1) % 12);
        EXPECT_TRUE(button->isChecked()) << "the arrow chose another button";
    }

    std::vector<std::string> walked;
    do {
        keyToFocus(Qt::Key_Tab, Qt::ControlModifier);
        walked.push_back(heardFocus());
    } while (walked.back() != "Piano keys" && walked.size() < 20);
    for (UndoableRadioButton* button : radios) {
        const std::string name = button->text().toStdString();
        EXPECT_EQ(std::count(walked.begin(), walked.end(), name), button->isChecked() ? 1 : 0) << name;
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(button)->state().focusable) << name;
    }
}

TEST_F(PianoKeyboardIntoScales, TheInstrumentMenuListsTheChosenSource)
{
    const int mood = window.currentMood();
    const int programs[] = { 89, 12, 53 };
    for (int i = 0; i < 3; ++i)
        core.editing().setProgram(mood, i, programs[i]);
    UndoablePopupMenu* menu = window.instrumentMenu();
    const auto choose = [menu](int row) {
        menu->userClicked = true;
        menu->setCurrentIndex(row);
        menu->userClicked = false;
    };

    QTest::mouseClick(window.moodInstrumentsButton(), Qt::LeftButton);
    ASSERT_EQ(menu->count(), 3);
    EXPECT_EQ(menu->itemText(0), QStringLiteral("New Age"));
    EXPECT_EQ(menu->itemText(1), QStringLiteral("Vibraphone"));
    EXPECT_EQ(menu->itemText(2), QStringLiteral("Aah Choir"));
    EXPECT_EQ(undoText(), QStringLiteral("Undo Instrument Source Radio Button"));
    choose(1);
    EXPECT_EQ(core.piano().instrument(), 12);
    EXPECT_EQ(undoText(), QStringLiteral("Undo Instrument Selection"));

    QTest::mouseClick(window.allInstrumentsButton(), Qt::LeftButton);
    ASSERT_EQ(menu->count(), 128);
    EXPECT_EQ(menu->currentText(), QStringLiteral("Vibraphone")) << "the instrument is kept";
    EXPECT_EQ(core.piano().instrument(), 12);
    for (const auto& [row, program] : { std::pair { 0, 1 }, { 127, 128 }, { 40, 41 } }) {
        choose(row);
        EXPECT_EQ(core.piano().instrument(), program);
    }
    QTest::mouseClick(window.moodInstrumentsButton(), Qt::LeftButton);
    EXPECT_EQ(menu->currentIndex(), 1) << "row 40 modulo 3";
    EXPECT_EQ(core.piano().instrument(), 12);

    core.editing().setProgram(mood, 1, 20);
    EXPECT_EQ(menu->itemText(1), PianoChannel::instrumentNames().at(19)) << "the mood's instrument changed";
    EXPECT_EQ(core.piano().instrument(), 20);
    window.uMgr()->Undo(); // back to All Instruments
    EXPECT_EQ(menu->count(), 128);
    EXPECT_TRUE(KeyboardSettings::pianoAllInst);
}

} // namespace
