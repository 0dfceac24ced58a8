#include "accessibility_walk.h"
#include "program_rig.h"
#include "program_windows.h"

#include "controls/sliders/rotary_knob.h"
#include "controls/sliders/super_slider.h"

#include <QAccessible>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Every slider and knob of every window is heard as it is drawn: its name is
// the caption it draws (after the words its window adds, "Instrument 1"),
// less the value the caption carries; that value is its value, the text a
// screen reader says of it; the words drawn at the ends of its scale follow
// its name ("Speed, Tranquil to Lively").

// A named namespace: the file's helpers must not meet a unity batch-mate's
// file-local names.
namespace SliderNames {

using namespace ProgramWindows;

// A slider or knob as it is drawn and as it is heard, in a fresh account.
struct Heard {
    const char* window;
    int page; // -1: the window has no pages
    const char* control; // the last step of its place in the window
    // The slider's caption; a knob's label above it and the text below it,
    // with " | " between; none: it draws no caption.
    const char* drawn;
    const char* name;
    const char* value;
};

void PrintTo(const Heard& c, std::ostream* os)
{
    *os << c.window << ", " << c.control;
}

const std::vector<Heard>& controls()
{
    static const std::vector<Heard> rows {
        // Drawn without a caption: named by its window.
        { "main window", -1, "VolumeSuperSlider", "", "Overall Volume", "50" },
        // Each instrument's column, named by its instrument; a pan knob draws
        // its ends, its value is its side in words.
        { "mood editor", 0, "InstPanKnob0", "Pan | L      R", "Instrument 1 Pan", "100 left" },
        { "mood editor", 0, "InstVolKnob0", "Rel Vol | 100%", "Instrument 1 Rel Vol", "100%" },
        { "mood editor", 0, "MaxNotesSuperSlider0", "Number of Notes (max)",
            "Instrument 1 Number of Notes (max)", "3 notes" },
        { "mood editor", 0, "ModDepthSuperSlider0", "Modulation %", "Instrument 1 Modulation %", "0%" },
        { "mood editor", 0, "ModPeriodSuperSlider0", "Mod Period sec", "Instrument 1 Mod Period sec",
            "5 sec" },
        { "mood editor", 0, "NoteTimeSuperSlider0", "Time (sec / whole note)",
            "Instrument 1 Time (sec / whole note)", "2 sec" },
        { "mood editor", 0, "OctaveRangeSuperSlider0", "Octave Range", "Instrument 1 Octave Range", "3" },
        { "mood editor", 0, "OctaveSuperSlider0", "Base Octave", "Instrument 1 Base Octave", "4th" },
        { "mood editor", 0, "PitchBendAmountSuperSlider0", "Pitch Bend", "Instrument 1 Pitch Bend", "0" },
        { "mood editor", 0, "PitchBendPeriodSuperSlider0", "Bend Period sec", "Instrument 1 Bend Period sec",
            "10 sec" },
        { "mood editor", 0, "TimeVarSuperSlider0", "Timing Variation %", "Instrument 1 Timing Variation %",
            "40%" },
        { "mood editor", 0, "VolSwellAmountSuperSlider0", "Diminuendo %", "Instrument 1 Diminuendo %", "0%" },
        { "mood editor", 0, "VolSwellPeriodSuperSlider0", "Dim Period sec", "Instrument 1 Dim Period sec",
            "20 sec" },
        { "mood editor", 0, "VolVarKnob0", "Vol Var | 10%", "Instrument 1 Vol Var", "10%" },
        { "mood editor", 0, "InstPanKnob1", "Pan | L      R", "Instrument 2 Pan", "centre" },
        { "mood editor", 0, "InstVolKnob1", "Rel Vol | 100%", "Instrument 2 Rel Vol", "100%" },
        { "mood editor", 0, "MaxNotesSuperSlider1", "Number of Notes (max)",
            "Instrument 2 Number of Notes (max)", "3 notes" },
        { "mood editor", 0, "ModDepthSuperSlider1", "Modulation %", "Instrument 2 Modulation %", "0%" },
        { "mood editor", 0, "ModPeriodSuperSlider1", "Mod Period sec", "Instrument 2 Mod Period sec",
            "5 sec" },
        { "mood editor", 0, "NoteTimeSuperSlider1", "Time (sec / whole note)",
            "Instrument 2 Time (sec / whole note)", "4 sec" },
        { "mood editor", 0, "OctaveRangeSuperSlider1", "Octave Range", "Instrument 2 Octave Range", "3" },
        { "mood editor", 0, "OctaveSuperSlider1", "Base Octave", "Instrument 2 Base Octave", "5th" },
        { "mood editor", 0, "PitchBendAmountSuperSlider1", "Pitch Bend", "Instrument 2 Pitch Bend", "0" },
        { "mood editor", 0, "PitchBendPeriodSuperSlider1", "Bend Period sec", "Instrument 2 Bend Period sec",
            "10 sec" },
        { "mood editor", 0, "TimeVarSuperSlider1", "Timing Variation %", "Instrument 2 Timing Variation %",
            "40%" },
        { "mood editor", 0, "VolSwellAmountSuperSlider1", "Diminuendo %", "Instrument 2 Diminuendo %", "0%" },
        { "mood editor", 0, "VolSwellPeriodSuperSlider1", "Dim Period sec", "Instrument 2 Dim Period sec",
            "20 sec" },
        { "mood editor", 0, "VolVarKnob1", "Vol Var | 10%", "Instrument 2 Vol Var", "10%" },
        { "mood editor", 0, "InstPanKnob2", "Pan | L      R", "Instrument 3 Pan", "100 right" },
        { "mood editor", 0, "InstVolKnob2", "Rel Vol | 100%", "Instrument 3 Rel Vol", "100%" },
        { "mood editor", 0, "MaxNotesSuperSlider2", "Number of Notes (max)",
            "Instrument 3 Number of Notes (max)", "3 notes" },
        { "mood editor", 0, "ModDepthSuperSlider2", "Modulation %", "Instrument 3 Modulation %", "0%" },
        { "mood editor", 0, "ModPeriodSuperSlider2", "Mod Period sec", "Instrument 3 Mod Period sec",
            "5 sec" },
        { "mood editor", 0, "NoteTimeSuperSlider2", "Time (sec / whole note)",
            "Instrument 3 Time (sec / whole note)", "3 sec" },
        { "mood editor", 0, "OctaveRangeSuperSlider2", "Octave Range", "Instrument 3 Octave Range", "3" },
        { "mood editor", 0, "OctaveSuperSlider2", "Base Octave", "Instrument 3 Base Octave", "4th" },
        { "mood editor", 0, "PitchBendAmountSuperSlider2", "Pitch Bend", "Instrument 3 Pitch Bend", "0" },
        { "mood editor", 0, "PitchBendPeriodSuperSlider2", "Bend Period sec", "Instrument 3 Bend Period sec",
            "10 sec" },
        { "mood editor", 0, "TimeVarSuperSlider2", "Timing Variation %", "Instrument 3 Timing Variation %",
            "40%" },
        { "mood editor", 0, "VolSwellAmountSuperSlider2", "Diminuendo %", "Instrument 3 Diminuendo %", "0%" },
        { "mood editor", 0, "VolSwellPeriodSuperSlider2", "Dim Period sec", "Instrument 3 Dim Period sec",
            "20 sec" },
        { "mood editor", 0, "VolVarKnob2", "Vol Var | 10%", "Instrument 3 Vol Var", "10%" },
        // The key read by the name drawn under it; the motion period by the
        // words at its track's ends, its unit "(sec)" between them.
        { "mood editor", 1, "KeyChangeAmountSuperSlider", "Random Key Step", "Random Key Step", "3" },
        { "mood editor", 1, "KeySuperSlider", "Musical Key (base)", "Musical Key (base)", "C" },
        { "mood editor", 1, "MoodSweepModeSuperSlider", "Motion Type", "Motion Type", "back & forth" },
        { "mood editor", 1, "MoodSweepTimeSuperSlider", "Sound Motion Period",
            "Sound Motion Period, faster to slower", "5 sec" },
        // Named inside the frame that captions them ("Fade Time", "Pause Time").
        { "mood editor", 2, "SoundfileFadeTimeSuperSlider", "(sec)", "Fade Time (sec)", "30 sec" },
        { "mood editor", 2, "SoundfileMaxPauseSuperSlider", "Maximum (sec)", "Pause Time Maximum (sec)",
            "30 sec" },
        { "mood editor", 2, "SoundfileMaxPlaySuperSlider", "Maximum (sec)", "Play Time Maximum (sec)",
            "30 sec" },
        { "mood editor", 2, "SoundfileMinPauseSuperSlider", "Minimum (sec)", "Pause Time Minimum (sec)",
            "10 sec" },
        { "mood editor", 2, "SoundfileMinPlaySuperSlider", "Minimum (sec)", "Play Time Minimum (sec)",
            "10 sec" },
        { "mood editor", 2, "SoundfilePanKnob", "Pan | L      R", "Soundfile Pan", "centre" },
        { "mood editor", 2, "SoundfileSweepModeSuperSlider", "Motion Type", "Soundfile Motion Type",
            "back & forth" },
        { "mood editor", 2, "SoundfileSweepTimeSuperSlider", "Sound Motion Period",
            "Soundfile Sound Motion Period, faster to slower", "5 sec" },
        { "mood editor", 2, "SoundfileVolKnob", "Rel Vol | 100%", "Soundfile Rel Vol", "100%" },
        { "preferences", 0, "FontSizeSuperslider", "Font Size", "Font Size", "11" },
        // Captions that carry their settings: the name drawn before it, the
        // value in its brackets.
        { "preferences", 0, "SaveDelaySuperSlider", "Save Changes Delay (60 sec)", "Save Changes Delay",
            "60 sec" },
        { "preferences", 0, "fadeDnMoodVolTimeSlider", "Volume Fade Down (5 sec)", "Volume Fade Down",
            "5 sec" },
        { "preferences", 0, "fadeUpMoodVolTimeSlider", "Volume Fade Up (5 sec)", "Volume Fade Up", "5 sec" },
        // Ends drawn as words under the track.
        { "preferences", 1, "WindowTransparencySuperSlider", "Window Opacity (100%)",
            "Window Opacity, Transparent to Opaque", "100%" },
        { "preferences", 2, "ChimeMotionSuperSlider", "Chime Motion Intensity",
            "Chime Motion Intensity, Horse Latitudes to Hurricane Alley", "4" },
        { "preferences", 2, "SoundfileMaxSizeSuperSlider", "Maximum Soundfile Size (No size limit)",
            "Maximum Soundfile Size", "No size limit" },
        { "preferences", 4, "sleepWakeFadeTime", "Sound Fade Time (seconds)", "Sound Fade Time (seconds)",
            "60 sec" },
        { "sleep timer", -1, "sleepWakeFadeTime", "Sound Fade Time (seconds)", "Sound Fade Time (seconds)",
            "60 sec" },
        { "mood play time", -1, "minMoodPlayTimeSlider", "Play For At Least (seconds)",
            "Play For At Least (seconds)", "0 sec" },
        { "volumes", -1, "VolumeSuperSlider0", "Overall Volume", "Overall Volume", "50" },
        { "volumes", -1, "VolumeSuperSlider1", "Instrument Volume", "Instrument Volume", "50" },
        { "volumes", -1, "VolumeSuperSlider2", "Soundfile Volume", "Soundfile Volume", "50" },
        { "volumes", -1, "VolumeSuperSlider3", "Instrument Tempo", "Instrument Tempo", "50" },
        { "mini controller", -1, "MasterSuperSlider", "Volume", "Overall Volume", "50" },
        { "create a mood", -1, "FeelingSuperSlider", "Feeling", "Feeling, Moody to Upbeat", "5" },
        { "create a mood", -1, "ImpressionSuperSlider", "Impression", "Impression, Mysterious to Mainstream",
            "5" },
        // The number drawn under the thumb; the ends in words.
        { "create a mood", -1, "SpeedSuperSlider", "Speed", "Speed, Tranquil to Lively", "5" },
        // A caption that is all value, named by the panel round it ("Play
        // Length (minutes)": the unit of the numbers along the track).
        { "mood timer", -1, "EventTimeSuperSlide", "05:00 (mm:ss)", "Play Length", "05:00 (mm:ss)" },
        // Velocity from Soft to Hard; the key by the name drawn under it.
        { "piano keyboard", -1, "UndoableSuperSlider#0", "Velocity", "Velocity, Soft to Hard", "64" },
        { "piano keyboard", -1, "UndoableSuperSlider#1", "Musical Key", "Musical Key", "C" },
        { "piano keyboard", -1, "UndoableSuperSlider#2", "Octave", "Octave", "5" },
    };
    return rows;
}

// What the control draws as text, as the table writes it.
QString drawnText(QWidget* w)
{
    if (auto* slider = qobject_cast<SuperSlider*>(w))
        return slider->model().HasLabel ? slider->model().Label : QString();
    auto* knob = qobject_cast<RotaryKnob*>(w);
    return knob->model().Label + QStringLiteral(" | ") + knob->Caption();
}

// What is left of a caption cut by hand: brackets round no word ("(%)",
// "()"), doubled or outer blanks, a comma or colon with nothing after it.
QString remnant(const QString& heard)
{
    static const QRegularExpression cut(QStringLiteral(R"(\([^\p{L}\p{N}]*\)|  |^\s|\s$|[,:]$)"));
    const QRegularExpressionMatch m = cut.match(heard);
    return m.hasMatch() ? m.captured() : QString();
}

// The caption's words that name the control: all of it, or what is drawn
// before the value it carries in brackets ("Window Opacity" of "Window
// Opacity (100%)"); none where the caption is the value.
QString namedBy(const QString& drawn, const QString& value)
{
    const QString carried = QStringLiteral(" (") + value + QLatin1Char(')');
    if (drawn == value)
        return {};
    if (drawn.endsWith(carried))
        return drawn.chopped(carried.size());
    return drawn.section(QStringLiteral(" | "), 0, 0);
}

class EverySliderOf : public ::testing::TestWithParam<WindowRow> { };

TEST_P(EverySliderOf, IsHeardAsDrawn)
{
    const WindowRow& row = GetParam();
    const AccessibilityWalk::ScreenReader reader;
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    QWidget* window = row.open(rig);
    ASSERT_NE(window, nullptr) << row.name;
    window->show();
    AccessibilityWalk::settle();
    std::vector<std::function<void(QWidget*)>> pages = row.pages;
    if (pages.empty())
        pages.push_back([](QWidget*) {});
    std::vector<const Heard*> expected;
    for (const Heard& c : controls())
        if (QLatin1String(c.window) == QLatin1String(row.name))
            expected.push_back(&c);
    std::vector<const Heard*> seen;
    for (size_t page = 0; page < pages.size(); ++page) {
        pages[page](window);
        AccessibilityWalk::settle();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if ((qobject_cast<SuperSlider*>(w) == nullptr && qobject_cast<RotaryKnob*>(w) == nullptr)
                || !w->isVisible())
                continue;
            const QString place = AccessibilityWalk::pathOf(w, window).section(QLatin1Char('/'), -1);
            const int shown = row.pages.empty() ? -1 : int(page);
            const auto c = std::find_if(expected.begin(), expected.end(),
                [&](const Heard* h) { return h->page == shown && QLatin1String(h->control) == place; });
            if (c == expected.end()) {
                ADD_FAILURE() << "no row for " << qPrintable(place) << " on page " << shown << ", drawn \""
                              << qPrintable(drawnText(w)) << '"';
                continue;
            }
            const Heard& h = **c;
            seen.push_back(&h);
            SCOPED_TRACE(h.control);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(iface, nullptr);
            const QString drawn = drawnText(w);
            const QString name = iface->text(QAccessible::Name);
            QAccessibleTextInterface* text = iface->textInterface();
            ASSERT_NE(text, nullptr);
            // What a screen reader says of a spin box: its text.
            const QString said = text->text(0, text->characterCount());
            EXPECT_EQ(drawn, QString::fromUtf8(h.drawn));
            EXPECT_EQ(name, QString::fromUtf8(h.name));
            EXPECT_EQ(said, QString::fromUtf8(h.value));
            EXPECT_EQ(iface->text(QAccessible::Value), said);
            EXPECT_EQ(iface->role(), QAccessible::SpinBox);
            EXPECT_EQ(remnant(name), QString()) << "in the name \"" << qPrintable(name) << '"';
            EXPECT_EQ(remnant(said), QString()) << "in the value \"" << qPrintable(said) << '"';
            // The name holds the caption's words, less the value it carries.
            EXPECT_TRUE(name.contains(namedBy(drawn, said)))
                << qPrintable(name) << " for " << qPrintable(drawn);
        }
    }
    for (const Heard* h : expected)
        EXPECT_NE(std::find(seen.begin(), seen.end(), h), seen.end()) << h->control << " not shown";
    EXPECT_TRUE(reader.warnings().isEmpty()) << qPrintable(reader.warnings().join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Windows, EverySliderOf, ::testing::ValuesIn(windows()), testName);

} // namespace SliderNames
