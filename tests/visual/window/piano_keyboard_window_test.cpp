#include "visual/piano_keyboard_window.h"

#include "core/glimwaver_core.h"
#include "engine_rig.h"
#include "scripted_asker.h"
#include "services/globals.h"
#include "state/window_settings.h"
#include "visual/piano_keys.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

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
    Rig rig;
    GlimWaverCore core;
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

} // namespace
