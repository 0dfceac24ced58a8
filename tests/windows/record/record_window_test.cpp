/*
 * Drives a real record window on virtual time and checks what a person, a keyboard user and a
 * screen reader get from it. The rigs join an engine and recorder to a control, the control to a
 * recording, and the recording to a window or to a slot that makes windows. Tests choose a file
 * first, since Record is off without one, then trigger the actions, render second by second and
 * compare the sign, the settings and the written file. The last tests swap or damage the record
 * button's picture and judge the button by its red pixels.
 */
#include "../../beside_test_program.h"
#include "../../captured_stderr.h"
#include "../../modal_file_dialog.h"
#include "../../oversized_pictures.h"
#include "../../recording/recording_rig.h"
#include "../../scripted_asker.h"
#include "controls/widgets/led_display.h"
#include "controls/widgets/list_button.h"
#include "engine/sound_switches.h"
#include "recording/recording_control.h"
#include "state/window_settings.h"
#include "timectl/undoable_time_control.h"
#include "undo/undo_stack.h"
#include "windows/record/record_button_picture.h"
#include "windows/record/record_window.h"
#include "windows/record/record_window_slot.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace RecordingTest;

// A rig with a window of its own, already started when the constructor ends. It answers the save
// dialog itself and counts the requests to save settings, so a test can steer and watch the window
// without a person at the screen.
struct WindowRig : Rig {
    WindowRig()
    {
        recording.attach(&control, &recorder);
        // Both clocks read the engine's virtual timer, the control's scaled by a million: at now()
        // of 2 the control gets 2000000 and the player gets 2. Real time that passes during a test
        // moves neither.
        control.setClock([this] { return engine.timers.now() * 1e6; });
        engine.player().setClock([this] { return engine.timers.now(); });
        // The choice is read when the dialog is asked for, not when this is set, so a test may
        // assign a new path before each trigger. The request is kept as well, which lets a test
        // check its title afterwards.
        window.saveDialog = [this](const RecordingView::SaveDialog& d) {
            dialogs.push_back(d);
            return choice;
        };
        QObject::connect(&recording, &Recording::settingsToSave, [this] { ++prefsWrites; });
        window.Startup();
    }
    // The window's one-second tick at each second of virtual time.
    void playFor(int seconds)
    {
        // The second counts on across calls, so renderTo gets an absolute time: after playFor(1),
        // playFor(2) renders to 2 and then to 3. The render comes before the display update so
        // that the tick shows the second just played.
        for (int s = 0; s < seconds; ++s) {
            renderTo(++now);
            window.UpdateRecordDisplay();
        }
    }
    // Saves a picture of the window if GW_RECORD_SHOTS names a folder and does nothing otherwise;
    // no check depends on it.
    void shot(const char* name)
    {
        if (const QByteArray folder = qgetenv("GW_RECORD_SHOTS"); !folder.isEmpty())
            window.grab().save(QString::fromLocal8Bit(folder) + u'/' + QString::fromLatin1(name) + ".png");
    }

    ScriptedAsker asker;
    // The order of these members matters. The control takes the base rig's engine and recorder,
    // the window takes the recording, and destruction runs backwards, so the window goes before
    // the recording it was given.
    RecordingControl control { engine.mood(), engine.player(), recorder };
    Recording recording;
    RecordWindow window { recording };
    // The replaced save dialog's answer; until a test sets it, the dialog returns no path.
    std::optional<QString> choice;
    std::vector<RecordingView::SaveDialog> dialogs;
    int prefsWrites = 0;
    int now = 0;
};

// One line of the window's state table. The enabled flags belong to the record, file and stop
// actions in that order, and record is the text of the one Record action, which reads Record,
// Pause or Resume by state.
struct Row {
    const char* sign;
    const char* record;
    bool recordEnabled;
    bool fileEnabled;
    bool stopEnabled;
    bool ticking;
};

// The toolbar button that shows the action.
QToolButton* buttonOf(const RecordWindow& window, QAction* action)
{
    // Finds the button by its default action, because the window hands out actions and not
    // buttons. Null means that no tool button shows this one.
    for (QToolButton* b : window.findChildren<QToolButton*>()) {
        if (b->defaultAction() == action)
            return b;
    }
    return nullptr;
}

void expectRow(const WindowRig& rig, const Row& row, const char* state)
{
    // The checks below are EXPECT and not ASSERT, so one run reports all parts of the row that
    // differ, and the trace names the state they belong to.
    SCOPED_TRACE(state);
    EXPECT_EQ(rig.window.signText(), QString::fromLatin1(row.sign));
    EXPECT_EQ(rig.window.recordAction()->text(), QString::fromLatin1(row.record));
    EXPECT_EQ(rig.window.recordAction()->isEnabled(), row.recordEnabled);
    EXPECT_EQ(rig.window.fileAction()->isEnabled(), row.fileEnabled);
    EXPECT_EQ(rig.window.stopAction()->isEnabled(), row.stopEnabled);
    EXPECT_EQ(rig.window.tickRunning(), row.ticking);
}

TEST(RecordWindowTest, TheFormIsTheDesignedOne)
{
    WindowRig rig;
    chooseFormat(0, 0, 1, 5); // the first run's rows
    // The rig's constructor has already run Startup, so SetControls is called to bring the rows
    // just chosen into the controls.
    rig.window.SetControls();
    // Qt uses [*] in a title as the place for its unsaved-changes mark; it is taken out so that
    // only the words are compared.
    EXPECT_EQ(rig.window.windowTitle().remove(QStringLiteral("[*]")), "Audio Record");
    EXPECT_EQ(rig.window.width(), 400);
    EXPECT_EQ(rig.window.minimumSize(), rig.window.maximumSize()) << "not resizable";
    EXPECT_EQ(rig.window.messageText(),
        "First, click the 'Record File' button to select a file.\nThen select a 'Recording Method', etc., and click "
        "Record when ready.");
    EXPECT_EQ(rig.window.sampleRateList()->Caption(), "44.100");
    EXPECT_EQ(rig.window.compressorList()->Caption(), "None");
    EXPECT_EQ(rig.window.fileTypeList()->Caption(), "No Conversion");
    // Rows without an encoder here are shown disabled, with the reason.
    const QList<QAction*> types = rig.window.fileTypeList()->menu()->actions();
    EXPECT_FALSE(types.at(2)->isEnabled());
    EXPECT_EQ(types.at(2)->toolTip(), "not available on this system");
    EXPECT_TRUE(types.at(7)->isEnabled());
    EXPECT_FALSE(rig.window.compressorList()->menu()->actions().at(4)->isEnabled());
    EXPECT_EQ(rig.window.elapsedTime()->accessibleName(), "Elapsed Recording Time");
    EXPECT_EQ(rig.window.elapsedTime()->shownText(), "00:00:00");
    rig.shot("record-window-no-file");
}

TEST(RecordWindowTest, TheStateTableHoldsOnTheRealWindowForBothMethods)
{
    for (int method : { 0, 1 }) {
        SCOPED_TRACE(method);
        // A new rig for each method, since the first row expects a window without a file and the
        // pass ends with one recorded.
        WindowRig rig;
        rig.window.methodButton(method)->click();
        expectRow(rig, { "Stopped", "Record", false, true, false, false }, "no file");

        // The name has no extension because the method supplies it: Night becomes Night.mid for
        // method 0 and Night.wav for method 1.
        rig.choice = rig.path(QStringLiteral("Night"));
        rig.window.fileAction()->trigger();
        ASSERT_EQ(rig.dialogs.size(), 1u);
        EXPECT_EQ(rig.dialogs[0].title, "Save Audio File");
        const QString file = rig.path(method == 0 ? QStringLiteral("Night.mid") : QStringLiteral("Night.wav"));
        EXPECT_EQ(rig.window.messageText(), QStringLiteral("Record File: '") + file + u'\'');
        expectRow(rig, { "Stopped", "Record", true, true, true, false }, "ready");
        rig.shot(method == 0 ? "record-window-ready-midi" : "record-window-ready-digital");

        // Return goes to the window itself, not to a button, and must still start the recording.
        QTest::keyClick(&rig.window, Qt::Key_Return);
        expectRow(rig, { "Recording", "Pause", true, false, true, true }, "recording");
        EXPECT_FALSE(rig.window.methodButton(0)->isEnabled() || rig.window.methodButton(1)->isEnabled());
        rig.playFor(1);
        // The blank is a single space, not an empty string. Ticks alternate: the first after the
        // start blanks the sign and the second brings the word back.
        EXPECT_EQ(rig.window.signText(), " ") << "the sign blinks";
        rig.playFor(1);
        EXPECT_EQ(rig.window.signText(), "Recording");
        rig.shot(method == 0 ? "record-window-recording-midi" : "record-window-recording-digital");

        rig.window.recordAction()->trigger();
        expectRow(rig, { "Paused", "Resume", true, false, true, false }, "paused");
        rig.shot("record-window-paused");
        // One second passes while paused, without a display tick. Virtual time therefore ends at
        // 5, but the elapsed time must read 4: two seconds before the pause and two after it.
        rig.renderTo(++rig.now);
        rig.window.recordAction()->trigger();
        rig.playFor(2);
        EXPECT_EQ(rig.window.elapsedTime()->shownText(), "00:00:04") << "paused time is not counted";

        // A stop by hand changes the message to File Recorded and turns Record off until another
        // file is chosen. The timer's stop and the closing of the window, tested further down,
        // leave the message alone.
        rig.window.stopAction()->trigger();
        expectRow(rig, { "Stopped", "Record", false, true, false, false }, "stopped");
        EXPECT_EQ(rig.window.messageText(), QStringLiteral("File Recorded: '") + file + u'\'');
        EXPECT_TRUE(rig.window.methodButton(0)->isEnabled() && rig.window.methodButton(1)->isEnabled());
        EXPECT_GT(rig.prefsWrites, 0);
        if (method == 0) {
            QFile midi(file);
            ASSERT_TRUE(midi.open(QIODevice::ReadOnly));
            EXPECT_TRUE(midi.readAll().startsWith(QByteArray::fromHex("4d546864000000060001000301f4")));
        } else {
            const ReadBack wav(file);
            ASSERT_TRUE(wav.opened);
            EXPECT_EQ(wav.info.samplerate, 44100);
            EXPECT_GT(wav.rms, 0.001) << "not silent";
            // Expects 4 x 44100 = 176400 frames, give or take 4410, which is a tenth of a second.
            // Had the paused second been captured too, the 44100 extra frames would fail this.
            EXPECT_NEAR(double(wav.frames), 4.0 * 44100, 44100 * 0.1) << "four seconds recorded";
        }
        rig.shot("record-window-stopped");
        EXPECT_TRUE(rig.asker.questions.empty());
    }
}

// The save dialog offers the files the recording will be first (by the
// method, and for digital audio by the file type), and every file after.
// What a screen reader hears is what the window shows: the sign's state,
// also through the blink's blank, and the elapsed time as text.
TEST(RecordWindowTest, ScreenReadersHearTheStateAndTheElapsedTime)
{
    WindowRig rig;
    QLabel* sign = nullptr;
    // The sign's label is found by the text it shows. This is done on a fresh rig, before a
    // recording changes or blanks that text.
    for (QLabel* label : rig.window.findChildren<QLabel*>()) {
        if (label->text() == rig.window.signText())
            sign = label;
    }
    ASSERT_NE(sign, nullptr);
    QAccessibleInterface* state = QAccessible::queryAccessibleInterface(sign);
    QAccessibleInterface* clock = QAccessible::queryAccessibleInterface(rig.window.elapsedTime());
    ASSERT_NE(state, nullptr);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->role(), QAccessible::StaticText) << "a role AT-SPI reads";
    QAccessibleTextInterface* time = clock->textInterface();
    ASSERT_NE(time, nullptr);
    // Both lambdas ask the interface again on each call, so the checks below hear the state of
    // that moment and not a copy from the start.
    const auto heard = [&] { return state->text(QAccessible::Name); };
    const auto timeRead = [&] { return time->text(0, time->characterCount()); };
    EXPECT_EQ(heard(), "Recording state: Stopped");
    EXPECT_EQ(timeRead(), "00:00:00");

    rig.choice = rig.path(QStringLiteral("Night.mid"));
    rig.window.fileAction()->trigger();
    rig.window.recordAction()->trigger();
    EXPECT_EQ(heard(), "Recording state: Recording");
    rig.playFor(1);
    // The visible text is now one space while the accessible name keeps the state. A name taken
    // straight from the label's text would lose the word at each blank.
    ASSERT_EQ(rig.window.signText(), " ");
    EXPECT_EQ(heard(), "Recording state: Recording") << "through the blink's blank";
    EXPECT_EQ(timeRead(), "00:00:01");
    // The time is offered twice, as text and as the accessible value, and the two must agree.
    EXPECT_EQ(clock->text(QAccessible::Value), "00:00:01");
    rig.playFor(1);
    EXPECT_EQ(heard(), "Recording state: Recording");
    EXPECT_EQ(timeRead(), "00:00:02");

    rig.window.recordAction()->trigger();
    EXPECT_EQ(heard(), "Recording state: Paused");
    rig.window.stopAction()->trigger();
    EXPECT_EQ(heard(), "Recording state: Stopped");
    EXPECT_EQ(timeRead(), rig.window.elapsedTime()->shownText());
}

// The keyboard alone records: Tab reaches the toolbar's buttons and every
// control of the form, the digital settings' pop-ups too, and Space presses
// the buttons as a click does.
TEST(RecordWindowTest, TheKeyboardAloneChoosesAFileRecordsAndStops)
{
    WindowRig rig;
    // The digital method keeps the options group enabled, so that its pop-ups can be Tab stops;
    // disabled widgets are skipped by Tab.
    rig.window.methodButton(1)->click();
    rig.window.activateWindow();
    // Keys are sent to the application's focus widget, and there is none unless the window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.window));
    QWidget* file = buttonOf(rig.window, rig.window.fileAction());
    ASSERT_NE(file, nullptr);
    const auto key = [](int code) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(code)); };
    // One round of Tab from the file button.
    const auto round = [&] {
        // The round ends at the first widget met twice, or after 40 steps if none repeats. In a
        // closed ring that widget is the file button; if Tab got caught in a smaller loop, the
        // round would end elsewhere and the check below would fail.
        QList<QWidget*> reached;
        file->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 40 && !reached.contains(QApplication::focusWidget()); ++i) {
            reached << QApplication::focusWidget();
            key(Qt::Key_Tab);
        }
        EXPECT_EQ(QApplication::focusWidget(), file) << "back at the first";
        return reached;
    };
    const QList<QWidget*> before = round();
    for (QWidget* w :
        std::initializer_list<QWidget*> { rig.window.sampleRateList(), rig.window.compressorList(),
            rig.window.fileTypeList(), rig.window.timerCheck(), rig.window.lengthControl()->time(0) })
        EXPECT_TRUE(before.contains(w)) << qPrintable(w->accessibleName());
    // Each pair of radio buttons is one stop, at its chosen button.
    for (int i = 0; i < 2; ++i) {
        // The count is 1 for the checked button of a pair and 0 for the other, which the arrow
        // keys reach instead of Tab.
        for (QRadioButton* b : { rig.window.methodButton(i), rig.window.bitSizeButton(i) })
            EXPECT_EQ(before.count(b), b->isChecked() ? 1 : 0) << qPrintable(b->accessibleName());
    }
    EXPECT_FALSE(before.contains(buttonOf(rig.window, rig.window.recordAction()))) << "no file yet: Record is off";

    rig.choice = rig.path(QStringLiteral("Night"));
    file->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    ASSERT_EQ(rig.dialogs.size(), 1u);
    expectRow(rig, { "Stopped", "Record", true, true, true, false }, "ready");
    const QList<QWidget*> ready = round();
    // Checks order as well as reach: file, Record, Stop. The round leaves the focus on the file
    // button, so the single Tab that follows lands on Record.
    EXPECT_EQ(ready.mid(0, 3),
        (QList<QWidget*> { file, buttonOf(rig.window, rig.window.recordAction()),
            buttonOf(rig.window, rig.window.stopAction()) }));
    key(Qt::Key_Tab);
    key(Qt::Key_Space);
    expectRow(rig, { "Recording", "Pause", true, false, true, true }, "recording");
    // Record stays enabled as Pause and keeps the focus, so one more Tab goes on to Stop.
    key(Qt::Key_Tab);
    key(Qt::Key_Space);
    expectRow(rig, { "Stopped", "Record", false, true, false, false }, "stopped");
}

TEST(RecordWindowTest, TheSaveDialogOffersTheRecordingsFileTypeFirst)
{
    // The filter named in first must be both the first one offered and the one selected when the
    // dialog opens.
    struct Case {
        int method;
        int filetype;
        const char* first;
    };
    // The method outranks the file type: type 7 offers MIDI files under method 0 and FLAC files
    // under method 1.
    const Case cases[] = {
        { 0, 7, "MIDI Files (*.mid)" },
        { 1, 0, "WAVE Files (*.wav)" }, // "No Conversion" keeps the capture's WAV
        { 1, 1, "AIFF Files (*.aiff)" },
        { 1, 4, "Sun Audio Files (*.snd)" },
        { 1, 6, "WAVE Files (*.wav)" },
        { 1, 7, "FLAC Files (*.flac)" },
        { 1, 8, "Ogg Vorbis Files (*.ogg)" },
        { 1, 9, "MP3 Files (*.mp3)" },
    };
    WindowRig rig;
    // Without the rig's replacement the window opens a real file dialog, whose filters are read
    // while it shows.
    rig.window.saveDialog = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        chooseFormat(c.filetype, 0, 1, 5);
        rig.window.methodButton(c.method)->click();
        QStringList offered;
        QString selected;
        whileFileDialogShows([&] { rig.window.fileAction()->trigger(); },
            [&](QFileDialog& dialog) {
                offered = dialog.nameFilters();
                selected = dialog.selectedNameFilter();
            });
        // Joining the list checks its order and its length at once: for file type 1 it must be
        // exactly "AIFF Files (*.aiff) | All Files (*)".
        EXPECT_EQ(
            offered.join(QStringLiteral(" | ")).toStdString(), std::string(c.first) + " | All Files (*)");
        EXPECT_EQ(selected.toStdString(), c.first);
    }
}

TEST(RecordWindowTest, TheRecordingTimerStopsAtItsLength)
{
    WindowRig rig;
    rig.window.timerCheck()->click();
    EXPECT_TRUE(rig.engine.mood().recording.RecordTimerEnabled);
    // The length is in seconds and is set on the engine's own settings. At 3, recording is still
    // on after playFor(2), and the third second turns it off.
    rig.engine.mood().recording.RecordLength = 3;
    rig.choice = rig.path(QStringLiteral("Night.mid"));
    rig.window.fileAction()->trigger();
    rig.window.recordAction()->trigger();
    rig.playFor(2);
    EXPECT_TRUE(rig.engine.mood().recording.RecOn);
    // Taken during the recording, so that requests made while the file was chosen or the recording
    // started do not count; only the timer's stop lies between this and the check.
    const int prefsWrites = rig.prefsWrites;
    rig.playFor(1);
    EXPECT_FALSE(rig.engine.mood().recording.RecOn);
    EXPECT_TRUE(QFileInfo::exists(rig.path(QStringLiteral("Night.mid"))));
    EXPECT_EQ(rig.window.messageText(), "Record File: '" + rig.path(QStringLiteral("Night.mid")) + u'\'')
        << "the timer's stop leaves the message as it was";
    EXPECT_EQ(rig.prefsWrites, prefsWrites) << "and the preferences file";
    EXPECT_EQ(rig.window.signText(), "Stopped");
}

TEST(RecordWindowTest, ClosingDuringARecordingAsksAndKeepsTheFile)
{
    WindowRig rig;
    rig.choice = rig.path(QStringLiteral("Night.mid"));
    rig.window.fileAction()->trigger();
    rig.window.recordAction()->trigger();
    rig.playFor(1);
    // The answer is a button number: 2 leaves the window open and the recording running, 1 below
    // lets the close go through.
    rig.asker.answerWith([](const Question&) { return 2; }); // Cancel
    rig.window.close();
    ASSERT_EQ(rig.asker.questions.size(), 1u);
    EXPECT_EQ(rig.asker.questions[0].message, "Are you sure?\nYour recording will end (but will be saved)");
    EXPECT_EQ(rig.asker.questions[0].explanation, "This can NOT be undone!");
    EXPECT_EQ(rig.asker.questions[0].defaultCaption, "Close Window");
    EXPECT_TRUE(rig.window.isVisible());
    EXPECT_TRUE(rig.engine.mood().recording.RecOn);
    rig.asker.answerWith([](const Question&) { return 1; });
    // Taken after the refused close, so the comparison covers just the close that ends the
    // recording.
    const int prefsWrites = rig.prefsWrites;
    rig.window.close();
    EXPECT_FALSE(rig.window.isVisible());
    EXPECT_FALSE(rig.engine.mood().recording.RecOn);
    EXPECT_EQ(rig.prefsWrites, prefsWrites) << "the end of the recording writes no preferences";
    EXPECT_FALSE(RecordWindowSettings::ShowRecordWindow);
    EXPECT_TRUE(QFileInfo::exists(rig.path(QStringLiteral("Night.mid"))));
    EXPECT_EQ(rig.window.messageText(), "Record File: '" + rig.path(QStringLiteral("Night.mid")) + u'\'')
        << "closing leaves the message as it was";
}

TEST(RecordWindowTest, BadInputGivesThePartsMessages)
{
    WindowRig rig;
    // A plain file stands where the path needs a folder, so nothing can be saved under it. This
    // needs no change of permissions, which a privileged user could bypass.
    QFile notAFolder(rig.path(QStringLiteral("locked")));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    rig.choice = rig.path(QStringLiteral("locked/Night.mid"));
    rig.window.fileAction()->trigger();
    ASSERT_EQ(rig.asker.questions.size(), 1u);
    EXPECT_EQ(rig.asker.questions[0].message, "Can't save to this folder (it's write protected):");
    EXPECT_EQ(rig.asker.questions[0].defaultCaption, "Oops!");

    rig.choice = rig.path(QStringLiteral("Dawn"));
    rig.window.fileAction()->trigger();
    // The folder is made after the choice was accepted: Dawn has become Dawn.mid by then, and a
    // folder of that name cannot be opened for writing. Made earlier, it could interfere with the
    // choosing, and the failure meant here is the one at Record.
    ASSERT_TRUE(QDir(rig.dir.path()).mkdir(QStringLiteral("Dawn.mid")));
    rig.window.recordAction()->trigger();
    ASSERT_EQ(rig.asker.questions.size(), 2u);
    EXPECT_EQ(rig.asker.questions[1].message, "Can't open file");
    EXPECT_EQ(rig.asker.questions[1].defaultCaption, "grumble");
    // The failed start drops nothing: the file is still chosen and Record can be pressed again.
    expectRow(rig, { "Stopped", "Record", true, true, true, false }, "still ready");
}

TEST(RecordWindowTest, TheCompressorDecidesTheSampleSizes)
{
    WindowRig rig;
    rig.window.methodButton(1)->click();
    // The file type is chosen before the compressor because the type limits which compressors are
    // enabled, as the FLAC step below shows.
    rig.window.fileTypeList()->setMenuValue(6); // WAVE
    rig.window.compressorList()->setMenuValue(1); // IMA 4:1 takes 16 bits only
    EXPECT_FALSE(rig.window.bitSizeButton(0)->isEnabled());
    // The compressor does more than disable the 8 bit button: the choice must end on 16 bit, so
    // that a disabled size is not the checked one.
    EXPECT_TRUE(rig.window.bitSizeButton(1)->isChecked());
    rig.window.compressorList()->setMenuValue(0);
    EXPECT_TRUE(rig.window.bitSizeButton(0)->isEnabled() && rig.window.bitSizeButton(1)->isEnabled());
    rig.window.fileTypeList()->setMenuValue(7); // FLAC refuses float
    EXPECT_FALSE(rig.window.compressorList()->menu()->actions().at(8)->isEnabled());
    // Going to MIDI disables the digital options as a group but must not reset them; type 7 from
    // the step above is still stored.
    rig.window.methodButton(0)->click();
    EXPECT_FALSE(rig.window.optionsGroup()->isEnabled());
    EXPECT_EQ(RecordingSettings::AudioFiletypeIndex, 7) << "the digital values stay";
}

TEST(RecordWindowTest, EachOptionChangeIsOneUndoRecordThatPutsTheOldValueBack)
{
    // One option and its way through undo: how to change it on the window, how to read it back,
    // and the menu text its record must give.
    struct Case {
        const char* undoText;
        std::function<void(RecordWindow&)> change;
        std::function<int(const RecordingControl&)> value; // the setting the change moves
    };
    const Case cases[] = {
        { "Undo Recording Method Radio Button", [](RecordWindow& w) { w.methodButton(0)->click(); },
            [](const RecordingControl& r) { return r.method(); } },
        { "Undo Bit Size Radio Button", [](RecordWindow& w) { w.bitSizeButton(0)->click(); },
            [](const RecordingControl&) { return RecordingSettings::AudioBitsizeIndex; } },
        { "Undo Sample Rate Selection", [](RecordWindow& w) { w.sampleRateList()->setMenuValue(0); },
            [](const RecordingControl&) { return RecordingSettings::AudioSampleRateIndex; } },
        { "Undo Compression Type Selection", [](RecordWindow& w) { w.compressorList()->setMenuValue(1); },
            [](const RecordingControl&) { return RecordingSettings::AudioCompressorIndex; } },
        { "Undo Audio File Type Selection", [](RecordWindow& w) { w.fileTypeList()->setMenuValue(1); },
            [](const RecordingControl&) { return RecordingSettings::AudioFiletypeIndex; } },
        { "Undo Timer On Checkbox", [](RecordWindow& w) { w.timerCheck()->click(); },
            [](const RecordingControl& r) { return int(r.timerEnabled()); } },
        { "Undo Record Time Change",
            [](RecordWindow& w) {
                // The text reads day/hour:min:sec, so five minutes become 5 x 60 = 300 seconds. An
                // ASSERT in here leaves the lambda only; the checks after the change still run.
                ASSERT_TRUE(w.lengthControl()->setAccessibleValue(QStringLiteral("00/00:05:00")));
            },
            [](const RecordingControl& r) { return r.recordLength(); } },
    };
    // Overwritten on each pass, so the check after the loop sees just the last case. A case added
    // after the typed time would break it.
    int lastLength = -1; // the length the last case (the typed time) left
    for (const Case& c : cases) {
        SCOPED_TRACE(c.undoText);
        WindowRig rig;
        // Start values that the changes must move away from: method 1 because the case clicks
        // button 0, the timer off because its case clicks it on, and length 0 because its case
        // types 300.
        rig.engine.mood().recording.theRecordMethod = 1;
        rig.engine.mood().recording.RecordTimerEnabled = false;
        rig.engine.mood().recording.RecordLength = 0;
        rig.window.SetControls();
        EXPECT_EQ(rig.window.uMgr()->undoMenuText(), "Can't Undo") << "setting the window up records nothing";
        // Undo must return to this value and redo to the one read after the change. The two are
        // first shown to differ, as otherwise both checks would pass with nothing done.
        const int before = c.value(rig.control);
        c.change(rig.window);
        EXPECT_NE(c.value(rig.control), before);
        EXPECT_EQ(rig.window.uMgr()->undoMenuText(), c.undoText);
        const int after = c.value(rig.control);
        rig.window.EditUndoAction();
        EXPECT_EQ(c.value(rig.control), before);
        rig.window.EditRedoAction();
        EXPECT_EQ(c.value(rig.control), after);
        lastLength = rig.engine.mood().recording.RecordLength;
    }
    EXPECT_EQ(lastLength, 300) << "the duration typed, not the clock time it ends at";
}

// A slot over a recording attached to a rig's engine and recorder.
struct SlotRig {
    // Runs after all members are built, so the slot already exists when the recording is attached.
    // The members stand in the order they need each other: rig, control, recording, slot.
    SlotRig() { recording.attach(&control, &rig.recorder); }
    Rig rig;
    RecordingControl control { rig.engine.mood(), rig.engine.player(), rig.recorder };
    Recording recording;
    RecordWindowSlot slot { recording };
};

TEST(RecordWindowSlotTest, AClosedWindowGoesAndTheNextShowMakesANewOne)
{
    SlotRig slotRig;
    RecordWindowSlot& slot = slotRig.slot;
    slot.audioRecording();
    // A QPointer turns null by itself when its window is deleted, which is how the wait below can
    // watch for it.
    QPointer<RecordWindow> first = slot.window();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->isVisible());
    first->close();
    EXPECT_FALSE(RecordWindowSettings::ShowRecordWindow);
    // Closing hides the window, but the deletion may come later from the event loop, so the test
    // lets events run for up to five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&first] { return first.isNull(); }, 5000)) << "deleted once closed";
    EXPECT_EQ(slot.window(), nullptr);

    slot.audioRecording();
    ASSERT_NE(slot.window(), nullptr);
    EXPECT_TRUE(slot.window()->isVisible());
    slot.window()->close();
}

// The window has no menu bar: the shared items whose keys act on it reach
// every window the slot makes, the one made after a close too.
TEST(RecordWindowSlotTest, EveryNewWindowHasTheSharedItems)
{
    SlotRig slotRig;
    RecordWindowSlot& slot = slotRig.slot;
    QAction undo(QStringLiteral("Undo"));
    QAction record(QStringLiteral("Record Audio..."));
    // Set once, before a window exists. The slot has to remember the items, since both windows
    // made below must carry them.
    slot.setMenuItems({ &undo, &record });
    for (int made = 0; made < 2; ++made) {
        slot.audioRecording();
        QPointer<RecordWindow> window = slot.window();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->actions().contains(&undo)) << made;
        EXPECT_TRUE(window->actions().contains(&record)) << made;
        window->close();
        // Waits until the closed window is gone, so that the second pass meets a new window and
        // not the first one shown again.
        ASSERT_TRUE(QTest::qWaitFor([&window] { return window.isNull(); }, 5000));
    }
}

// No icon theme, as under Xvfb and on many small desktops.
struct NoIconTheme {
    NoIconTheme()
    {
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        QIcon::setFallbackThemeName(QStringLiteral("no-such-theme"));
    }
    ~NoIconTheme()
    {
        QIcon::setThemeName(theme);
        QIcon::setFallbackThemeName(fallback);
    }
    // Member initializers run before the constructor's body, so these two hold the names from
    // before the change, and the destructor puts them back.
    QString theme = QIcon::themeName();
    QString fallback = QIcon::fallbackThemeName();
};

// What a person sees on a toolbar button: how many pixels of it are plainly
// red, and whether they make a disc (a record key) rather than a triangle
// (a play key) or a square: their box is square and they fill about a
// quarter circle's share of it (a triangle fills half, a square all).
struct RedShape {
    int pixels = 0;
    bool disc = false;
};

RedShape redShapeOn(QWidget* button)
{
    const QImage shot = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    RedShape shape;
    // The box starts inside out, so the first red pixel sets all four sides.
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Plainly red means a red of at least 110 that is at least twice the green and twice
            // the blue. (200, 90, 80) counts; (200, 120, 80) does not, as 200 is below 240.
            if (c.red() < 110 || c.red() < 2 * c.green() || c.red() < 2 * c.blue())
                continue;
            ++shape.pixels;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    // With no red pixel the box is still inside out, and its sides multiplied would overflow an
    // int; the shape goes back as 0 pixels and no disc.
    if (shape.pixels == 0)
        return shape;
    // The edges are pixel positions and both belong to the box, hence the 1: columns 4 to 23 are
    // 20 wide.
    const int w = right - left + 1, h = bottom - top + 1;
    const double fill = double(shape.pixels) / (w * h);
    // A circle fills pi/4 of its box, about 0.785: some 314 of the 400 pixels in a 20 by 20 box.
    // The limits leave room for rough edges, and the sides may differ by 2 pixels.
    shape.disc = std::abs(w - h) <= 2 && fill > 0.6 && fill < 0.9;
    return shape;
}

// The folder the record button is read from, for one test; beside the
// program again after it.
struct RecordButtonFolder {
    explicit RecordButtonFolder(const QString& folder) { RecordButtonPicture::setFolder(folder); }
    ~RecordButtonFolder() { RecordButtonPicture::setFolder({}); }
    // A copy's destructor would reset the folder while the first object still needs it, so copying
    // is ruled out.
    RecordButtonFolder(const RecordButtonFolder&) = delete;
    RecordButtonFolder& operator=(const RecordButtonFolder&) = delete;
};

QImage shippedRecordButton()
{
    // An unreadable file gives a null image, which callers check first. The format is the same as
    // in iconImage, so that the two can be compared pixel by pixel.
    return QImage(besideTestProgram(GW_RECORD_PICTURES) + QLatin1Char('/')
        + QLatin1String(RecordButtonPicture::kFileName))
        .convertToFormat(QImage::Format_ARGB32);
}

QImage iconImage(const QAction* action, QSize size)
{
    // Callers ask for the shipped picture's own size, so that scaling does not make equal pictures
    // differ.
    return action->icon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// With no icon theme the Record button shows the red record key the
// program is installed with (here, the one the build drew beside it), not
// a play triangle, and nothing is said about it.
TEST(RecordWindowTest, RecordShowsTheInstalledRecordButtonWithoutAnIconTheme)
{
    const NoIconTheme noTheme;
    const RecordButtonFolder besideTheProgram { QString() };
    testing::internal::CaptureStderr();
    // The theme and the folder are set before the window is built, and the capture surrounds the
    // building, so a complaint about the picture at that point would be caught.
    WindowRig rig;
    const std::string err = testing::internal::GetCapturedStderr();
    // Looks for one word instead of an empty output, so that unrelated messages from the platform
    // do not fail the test.
    EXPECT_EQ(err.find("picture"), std::string::npos) << err;
    rig.choice = rig.path(QStringLiteral("Night"));
    rig.window.fileAction()->trigger();
    // Qt draws a disabled button's icon greyed, which would spoil the count of red pixels, so a
    // file is chosen first to enable Record.
    ASSERT_TRUE(rig.window.recordAction()->isEnabled());
    QToolButton* record = buttonOf(rig.window, rig.window.recordAction());
    ASSERT_NE(record, nullptr);
    const RedShape shape = redShapeOn(record);
    EXPECT_GT(shape.pixels, 100);
    EXPECT_TRUE(shape.disc);
    const QImage shipped = shippedRecordButton();
    ASSERT_FALSE(shipped.isNull()) << "the build draws " << RecordButtonPicture::kFileName;
    EXPECT_TRUE(iconImage(rig.window.recordAction(), shipped.size()) == shipped) << "not the installed picture";
    rig.shot("record-window-record-button");
}

// A missing or damaged picture: the window opens with a plain red record
// key in its place, and one warning names the file, however often the
// window is opened after.
TEST(RecordWindowSlotTest, AMissingOrDamagedRecordButtonIsDrawnPlainWithOneWarning)
{
    const NoIconTheme noTheme;
    const QImage shipped = shippedRecordButton();
    ASSERT_FALSE(shipped.isNull());
    enum class Fault { Missing, Empty, NotAPicture, CutShort, FarTooLarge };
    for (const Fault fault : { Fault::Missing, Fault::Empty, Fault::NotAPicture, Fault::CutShort, Fault::FarTooLarge }) {
        SCOPED_TRACE(int(fault));
        QTemporaryDir dir;
        const QString damaged = QDir(dir.path()).filePath(QLatin1String(RecordButtonPicture::kFileName));
        if (fault != Fault::Missing) {
            ASSERT_TRUE(QFile::copy(besideTestProgram(GW_RECORD_PICTURES) + QLatin1Char('/')
                    + QLatin1String(RecordButtonPicture::kFileName),
                damaged));
            QFile file(damaged);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // Read before the file is emptied, because CutShort writes the first half back. Empty
            // has no branch of its own: the file just stays at zero bytes.
            const QByteArray whole = file.readAll();
            file.resize(0);
            if (fault == Fault::NotAPicture)
                file.write("not a picture");
            else if (fault == Fault::CutShort)
                file.write(whole.left(whole.size() / 2));
            else if (fault == Fault::FarTooLarge)
                file.write(OversizedPictures::tiff(40000, 40000));
        }
        // The block above has closed the file, so the damaged bytes are written out before a
        // window reads them. This stands before the slot, so the folder is reset only after the
        // slot is gone.
        const RecordButtonFolder folder(dir.path());

        SlotRig slotRig;
        RecordWindowSlot& slot = slotRig.slot;
        testing::internal::CaptureStderr();
        // The capture spans both openings, so a single line at the end means that the second
        // opening added no warning.
        for (int opening = 0; opening < 2; ++opening) {
            SCOPED_TRACE(opening);
            slot.audioRecording();
            QPointer<RecordWindow> window = slot.window();
            ASSERT_TRUE(window);
            // This rig does not replace the dialog as WindowRig does, and each opening makes a new
            // window, so the answer is set every time.
            window->saveDialog = [&](const RecordingView::SaveDialog&) {
                return std::optional<QString>(slotRig.rig.path(QStringLiteral("Night")));
            };
            window->fileAction()->trigger();
            ASSERT_TRUE(window->recordAction()->isEnabled());
            QToolButton* record = buttonOf(*window, window->recordAction());
            ASSERT_NE(record, nullptr);
            const RedShape shape = redShapeOn(record);
            EXPECT_GT(shape.pixels, 100);
            EXPECT_TRUE(shape.disc);
            // The shape checks alone would also pass for the shipped picture; this shows that the
            // button carries something else.
            EXPECT_FALSE(iconImage(window->recordAction(), shipped.size()) == shipped) << "a drawing in its place";
            window->close();
            ASSERT_TRUE(QTest::qWaitFor([&window] { return window.isNull(); }, 5000));
        }
        // One line, ours: not the decoder's complaint as well.
        const std::vector<std::string> warnings = capturedStderrLines();
        // Has to be an ASSERT, since the lines below read the first entry, which an empty list
        // does not have.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(RecordButtonPicture::kFileName), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("record button picture"), std::string::npos) << warnings[0];
    }
}

} // namespace
