// The mood editor's instrument page: its form rows, the Open settings of its
// controls, its handlers and loading a mood into it.
#include "windows/editor/instrument_page.h"

#include "controls/drawn/background_canvas.h"
#include "controls/drawn/button_canvas.h"
#include "controls/widgets/list_button.h"
#include "controls/widgets/text_canvas.h"
#include "controls/widgets/told_changes.h"
#include "core/glimwaver_core.h"
#include "core/mood_editing.h"
#include "model/mood_column.h"
#include "services/desktop/focus_helpers.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/editor/edit_moods_window.h"
#include "windows/editor/editor_design.h"
#include "windows/editor/editor_form.h"
#include "windows/editor/shared_page.h"
#include "windows/editor/timing_mode_button.h"

#include <QLabel>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

namespace {

// Pop-up list buttons read to screen readers as the combo boxes they behave
// like: a value chosen from a list.
template <class Base> class ComboListButton : public Base {
public:
    using Base::Base;
    QAccessible::Role accessibleRole() const override { return QAccessible::ComboBox; }
};

using EditorDesign::designKnob;
using EditorDesign::designLabel;
using EditorDesign::designLamp;
using EditorDesign::designSlider;
using EditorDesign::digits;
using EditorDesign::setButtonNoUndo;

// The pop-ups' captions ("Chromatic Percussion", "Gaussian Random") are
// designed for a narrower system font than Linux desktops have: a condensed
// face a pixel smaller shows them whole instead of shortened.
void designListButton(ListButton* b)
{
    b->HasMenu = true;
    b->ShowIcon = true;
    b->TextLabelFontSize = 9;
    b->Bold = false;
    QFont f = b->font();
    f.setStretch(QFont::Condensed);
    b->setFont(f);
}

using SliderRow = std::array<UndoableSuperSlider*, 3> InstrumentPage::*;

// A slider family of the page: its designed caption, range and scale, and
// the digits under its track.
struct ColumnSlider {
    // A pointer to a member array, so that one table entry serves the three instrument columns:
    // build stores the new slider in (this->*row)[index].
    SliderRow row;
    const char* label;
    int minimum, maximum;
    double scale;
    int digitStart, digitEnd, digitSpacing, tickSpacing;
    const char* units; // nullptr: none designed
    bool showValue;
};

const std::map<std::string_view, ColumnSlider>& columnSliders()
{
    using P = InstrumentPage;
    // Built once, on the first call. The keys are views of string literals, which live as long as
    // the program, so the map needs no copies of the names.
    static const std::map<std::string_view, ColumnSlider> families {
        { "NoteTimeSuperSlider",
            { &P::NoteTimeSuperSlider, "timing (sec)", 0, 100, 1, 0, 10, 10, 2, nullptr, true } },
        { "TimeVarSuperSlider",
            { &P::TimeVarSuperSlider, "Timing Variation", 0, 10, 5, 0, 100, 20, 10, "%", true } },
        { "MaxNotesSuperSlider",
            { &P::MaxNotesSuperSlider, "Max Notes", 1, 16, 1, 1, 16, 2, 1, nullptr, true } },
        { "OctaveSuperSlider",
            { &P::OctaveSuperSlider, "Base Octave", 0, 9, 1, 0, 9, 2, 1, nullptr, true } },
        { "OctaveRangeSuperSlider",
            { &P::OctaveRangeSuperSlider, "Octave Range", 1, 8, 1, 1, 8, 2, 1, nullptr, true } },
        { "VolSwellAmountSuperSlider",
            { &P::VolSwellAmountSuperSlider, "volume dim", 0, 10, 5, 0, 100, 20, 10, nullptr, false } },
        { "VolSwellPeriodSuperSlider",
            { &P::VolSwellPeriodSuperSlider, "Period", 0, 60, 1, 0, 60, 20, 10, nullptr, false } },
        { "ModDepthSuperSlider",
            { &P::ModDepthSuperSlider, "Depth", 0, 20, 5, 0, 100, 20, 10, nullptr, false } },
        { "ModPeriodSuperSlider",
            { &P::ModPeriodSuperSlider, "Period", 0, 60, 1, 0, 60, 20, 10, nullptr, false } },
        { "PitchBendAmountSuperSlider",
            { &P::PitchBendAmountSuperSlider, "Pitch", -12, 12, 1, -12, 12, 6, 3, nullptr, true } },
        { "PitchBendPeriodSuperSlider",
            { &P::PitchBendPeriodSuperSlider, "Period", 0, 60, 1, 0, 60, 20, 10, nullptr, true } },
    };
    return families;
}

// The page's labels: designed text and alignment.
struct ColumnLabel {
    // Each entry sets one of the two pointers and leaves the other null; build tests row2 first. A
    // row2 family takes its text and alignment from build, so those two fields have no effect for
    // it.
    std::array<QLabel*, 3> InstrumentPage::*row3;
    std::array<QLabel*, 2> InstrumentPage::*row2;
    const char* text;
    Qt::Alignment align;
};

const std::map<std::string_view, ColumnLabel>& columnLabels()
{
    using P = InstrumentPage;
    static const std::map<std::string_view, ColumnLabel> families {
        { "TimingModeLabel", { nullptr, &P::TimingModeLabel, nullptr, Qt::AlignLeft } },
        { "NotePlayText", { &P::NotePlayText, nullptr, "10000", Qt::AlignLeft } },
        { "NotePauseText", { &P::NotePauseText, nullptr, "10000", Qt::AlignLeft } },
        { "TimingMethodLabel", { &P::TimingMethodLabel, nullptr, " Timing", Qt::AlignLeft } },
        { "SelectMethodLabel", { &P::SelectMethodLabel, nullptr, " Notes", Qt::AlignLeft } },
    };
    return families;
}

using MenuRow = std::array<UndoableListButton*, 3> InstrumentPage::*;

const std::map<std::string_view, MenuRow>& columnMenus()
{
    using P = InstrumentPage;
    static const std::map<std::string_view, MenuRow> families {
        { "InstSelectButton", &P::InstSelectButton },
        { "NotePlay", &P::NotePlay },
        { "NotePause", &P::NotePause },
        { "TimingSelectMethodButton", &P::TimingSelectMethodButton },
        { "NoteSelectMethodButton", &P::NoteSelectMethodButton },
        { "notePatternSelectButton", &P::notePatternSelectButton },
    };
    return families;
}

using StepButtonRow = std::array<ButtonCanvas*, 3> InstrumentPage::*;

const std::map<std::string_view, StepButtonRow>& stepButtons()
{
    using P = InstrumentPage;
    // build tells the direction from the start of the name: a family beginning with "Back" gets
    // one arrow type, the others the opposite one. An entry added here has to keep to that naming.
    static const std::map<std::string_view, StepButtonRow> families {
        { "BackInstGroupButtonCanvas", &P::BackInstGroupButtonCanvas },
        { "ForwardInstGroupButtonCanvas", &P::ForwardInstGroupButtonCanvas },
        { "BackInstButtonCanvas", &P::BackInstButtonCanvas },
        { "ForwardInstButtonCanvas", &P::ForwardInstButtonCanvas },
    };
    return families;
}

// The page's knobs: caption, range, scale and ticks.
struct ColumnKnob {
    std::array<UndoableRotaryKnob*, 3> InstrumentPage::*row;
    const char* label;
    double maximum, scale, displayMult;
    int ticks;
    bool showValue;
    const char* units;
};

const std::map<std::string_view, ColumnKnob>& columnKnobs()
{
    using P = InstrumentPage;
    static const std::map<std::string_view, ColumnKnob> families {
        { "InstVolKnob", { &P::InstVolKnob, "Rel Vol", 200, 0.5, 2, 11, true, "%" } },
        { "VolVarKnob", { &P::VolVarKnob, "Vol Var", 100, 1, 1, 11, true, "%" } },
        { "InstPanKnob", { &P::InstPanKnob, "Pan", 127, 1, 1, 3, false, nullptr } },
    };
    return families;
}

} // namespace

// No control exists yet after construction. build makes them one at a time and keeps each in a
// member, so open, which uses them without a null check, must wait until the last one is built.
// open also fills the menus, and load limits stored choices to the menus' last rows, so a mood
// should be loaded after open. wire needs the built controls too, and reads the octave slider's
// range.
InstrumentPage::InstrumentPage(EditMoodsWindow& window, GlimWaverCore& core, QWidget* page)
    : EditorPage(window, core, page)
{
}

// ---- Form --------------------------------------------------------------------

QWidget* InstrumentPage::build(const EditorForm::Control& c)
{
    // The family name decides what is made: first the tables are searched, then the names with a
    // set-up of their own are compared. A family that belongs in a table must be entered there, or
    // it falls through to the background panel at the end.
    const std::string_view family(c.family);
    // A negative index would turn into a huge number as size_t, so it is raised to 0 and the
    // control goes into the first slot.
    const size_t i = size_t(std::max(c.index, 0));
    QWidget* page = m_page;
    if (const auto s = columnSliders().find(family); s != columnSliders().end()) {
        const ColumnSlider& f = s->second;
        // The page is the parent and so owns the widget, as Qt deletes children with their parent.
        // The pointers kept in the member arrays own nothing.
        auto* slider = new UndoableSuperSlider(page);
        // The first column's captions and digits are designed apart.
        const bool first = c.index == 0;
        // Comparing the member pointers tells the family without spelling its name a second time.
        const bool maxNotes = f.row == &InstrumentPage::MaxNotesSuperSlider;
        const bool noteTime = f.row == &InstrumentPage::NoteTimeSuperSlider;
        designSlider(slider,
            maxNotes && !first ? QStringLiteral("Max # of Notes") : QString::fromLatin1(f.label), f.minimum,
            f.maximum, f.scale);
        // The note time slider is the one family whose digits differ by column: the first has a
        // digit spacing of 10 and a tick spacing of 2, the other two have 2 and 1.
        // SetNoteTimeSlider replaces both when it rebuilds the sliders for a unit.
        digits(slider, f.digitStart, f.digitEnd, noteTime && !first ? 2 : f.digitSpacing,
            noteTime && !first ? 1 : f.tickSpacing);
        if (f.units != nullptr)
            slider->model().units = QString::fromLatin1(f.units);
        // A false in the table does not switch the value off; it leaves the model as designSlider
        // made it.
        if (f.showValue)
            slider->model().showValue = true;
        (this->*f.row)[i] = slider;
        return slider;
    }
    if (const auto k = columnKnobs().find(family); k != columnKnobs().end()) {
        const ColumnKnob& f = k->second;
        auto* knob = new UndoableRotaryKnob(page);
        designKnob(
            knob, QString::fromLatin1(f.label), f.maximum, f.scale, f.displayMult, f.ticks, f.showValue);
        if (f.units != nullptr)
            knob->model().units = QString::fromLatin1(f.units);
        (this->*f.row)[i] = knob;
        return knob;
    }
    if (const auto l = columnLabels().find(family); l != columnLabels().end()) {
        const ColumnLabel& f = l->second;
        auto* label = new QLabel(page);
        // This family has two labels instead of three, so its index must be 0 or 1: 0 is the
        // right-aligned "Note", 1 the left-aligned "Time".
        if (f.row2 != nullptr) {
            designLabel(label, c.index == 0 ? QStringLiteral("Note") : QStringLiteral("Time"),
                c.index == 0 ? Qt::AlignRight : Qt::AlignLeft);
            (this->*f.row2)[i] = label;
        } else {
            designLabel(label, QString::fromLatin1(f.text), f.align);
            (this->*f.row3)[i] = label;
        }
        return label;
    }
    if (const auto b = columnMenus().find(family); b != columnMenus().end()) {
        auto* button = new ComboListButton<UndoableListButton>(page);
        designListButton(button);
        (this->*b->second)[i] = button;
        return button;
    }
    if (const auto b = stepButtons().find(family); b != stepButtons().end()) {
        auto* button = new ButtonCanvas(page);
        button->btnType = family.starts_with("Back") ? 3 : 2;
        button->btnShape = 0;
        button->ShadeAmount = 0.45;
        button->addShadow = true;
        button->addBorder = false;
        button->ButtonType = 0;
        (this->*b->second)[i] = button;
        return button;
    }
    if (family == "InstGroupButton") {
        auto* button = new ComboListButton<ListButton>(page);
        designListButton(button);
        InstGroupButton[i] = button;
        return button;
    }
    if (family == "InstLabel") {
        auto* t = new TextCanvas(page);
        t->TextSize = 0;
        t->Bold = false;
        t->AutoShade = true;
        t->shadeAmount = 0.1;
        t->setFocusPolicy(Qt::NoFocus);
        // A placeholder for the first column. UpdateInstSelectButton replaces the text of each
        // column's label with the number and name of the chosen instrument.
        if (c.index == 0)
            t->setText(QStringLiteral("Instrument 1"));
        InstLabel[i] = t;
        return t;
    }
    if (family == "UseBPMbutton") {
        // The button keeps its index because the handlers in wire ask for it: 0 is BPM and 1 is
        // seconds, and the two are set as opposites of each other.
        auto* button = new TimingModeButton(c.index, page);
        button->ButtonType = 2;
        button->btnType = 5;
        button->btnShape = 1;
        button->RectButtonRadius = 0;
        button->TextFontSize = 10;
        button->TextLabelFontSize = 10;
        button->addBorder = true;
        button->addShadow = false;
        button->Bold = false;
        button->TextLabel = c.index == 0 ? QStringLiteral("BPM") : QStringLiteral("Sec");
        UseBPMbutton[i] = button;
        return button;
    }
    if (family == "InstMuteButton") {
        auto* button = new UndoableButtonCanvas(page);
        designLamp(button);
        InstMuteButton[i] = button;
        return button;
    }
    // The shaded panel behind the page's controls.
    Q_ASSERT(family == "InstSelectBackground");
    auto* background = new backgroundcanvas(page);
    background->AutoShade = true;
    background->ShadingAmount = 0.15;
    background->UseFillColor = false;
    InstSelectBackground = background;
    return background;
}

// Gathers the sliders of column k for the closing step of open. A new slider family has to be
// added here, with the array size raised here and in the declaration, or it gets neither its
// accessible name nor its track set up.
std::array<UndoableSuperSlider*, 11> InstrumentPage::sliders(size_t k) const
{
    return { NoteTimeSuperSlider[k], TimeVarSuperSlider[k], MaxNotesSuperSlider[k], OctaveSuperSlider[k],
        OctaveRangeSuperSlider[k], VolSwellAmountSuperSlider[k], VolSwellPeriodSuperSlider[k],
        ModDepthSuperSlider[k], ModPeriodSuperSlider[k], PitchBendAmountSuperSlider[k],
        PitchBendPeriodSuperSlider[k] };
}

// The settings the controls' Open handlers make: final labels, units,
// ranges, help texts and menus.
void InstrumentPage::open()
{
    // The lists do not depend on the column, so they are fetched once and shared by the three
    // menus of each kind.
    const QStringList groups = MoodEditing::instrumentGroups();
    const QStringList names = MoodEditing::instrumentNames();
    for (int i = 0; i < 3; ++i) {
        const size_t k = size_t(i);
        // The same captions occur in three columns, so each accessible name starts with the
        // column's number. Counting starts at 1 for the reader: index 0 gives "Instrument 1 ",
        // with the space that parts it from the caption.
        const QString column = QStringLiteral("Instrument %1 ").arg(i + 1);

        TextCanvas* label = InstLabel[k];
        label->TextSize = 12;
        label->hasBorder = true;
        label->borderColor = Qt::black;
        label->borderThickness = 1;
        label->ovalWidth = 4;
        label->ovalHeight = 4;
        label->AutoShade = true;
        label->shadeAmount = 0.1;
        label->setToolTip(QStringLiteral(
            "Each column has controls for a specific musical instrument, designated by 1, 2, or 3"));

        BackInstGroupButtonCanvas[k]->setToolTip(QStringLiteral("Go back one Group"));
        ForwardInstGroupButtonCanvas[k]->setToolTip(QStringLiteral("Go forward one Group"));
        BackInstButtonCanvas[k]->setToolTip(QStringLiteral("Go back one Instrument"));
        ForwardInstButtonCanvas[k]->setToolTip(QStringLiteral("Go forward one Instrument"));
        BackInstGroupButtonCanvas[k]->setAccessibleName(column + QStringLiteral("Go back one Group"));
        ForwardInstGroupButtonCanvas[k]->setAccessibleName(column + QStringLiteral("Go forward one Group"));
        BackInstButtonCanvas[k]->setAccessibleName(column + QStringLiteral("Go back one Instrument"));
        ForwardInstButtonCanvas[k]->setAccessibleName(column + QStringLiteral("Go forward one Instrument"));

        // SetUp gives the menu its rows and starts it at row 0; the row that belongs to the mood
        // comes later, from load.
        InstGroupButton[k]->SetUp(groups, 0);
        InstGroupButton[k]->setToolTip(
            QStringLiteral("Lists groups of similar instruments (click to show a list)"));
        InstGroupButton[k]->setAccessibleName(column + QStringLiteral("Group"));
        InstSelectButton[k]->SetUp(names, 0);
        InstSelectButton[k]->setToolTip(
            QStringLiteral("Lists instruments, starting with the current Group (click to show a list)"));
        InstSelectButton[k]->setAccessibleName(column + QStringLiteral("Instrument"));

        InstVolKnob[k]->model().Label = QStringLiteral("Rel Vol");
        InstVolKnob[k]->model().units = QStringLiteral("%");
        InstVolKnob[k]->setToolTip(QStringLiteral("The volume relative to the other instruments"));
        InstVolKnob[k]->setAccessibleName(column + QStringLiteral("Rel Vol"));
        VolVarKnob[k]->model().units = QStringLiteral("%");
        VolVarKnob[k]->setToolTip(QStringLiteral("The amount of random change in the volume of each note"));
        VolVarKnob[k]->setAccessibleName(column + QStringLiteral("Vol Var"));
        InstPanKnob[k]->model().knobText = QStringLiteral("L      R");
        // A MIDI pan: 0 all the way left, 127 all the way right.
        InstPanKnob[k]->model().panCentre = 64;
        InstPanKnob[k]->setToolTip(QStringLiteral("The instrument's position in the sound field"));
        InstPanKnob[k]->setAccessibleName(column + QStringLiteral("Pan"));
        for (UndoableRotaryKnob* knob : { InstVolKnob[k], VolVarKnob[k], InstPanKnob[k] })
            knob->Open();
        InstMuteButton[k]->ButtonType = 1;
        InstMuteButton[k]->setToolTip(QStringLiteral("Mute/un-mute this instrument"));
        InstMuteButton[k]->setAccessibleName(column + QStringLiteral("sounding (un-muted)"));

        NotePlay[k]->setToolTip(QStringLiteral("Play multiplier (click to change)"));
        NotePlay[k]->setAccessibleName(column + QStringLiteral("Note Multiplier"));
        NotePause[k]->setToolTip(QStringLiteral("Pause multiplier (click to change)"));
        NotePause[k]->setAccessibleName(column + QStringLiteral("Note Rest Multiplier"));
        NotePlayText[k]->setToolTip(QStringLiteral("Average note play time"));
        NotePauseText[k]->setToolTip(QStringLiteral("Average note pause time"));
        TimingSelectMethodButton[k]->SetUp(MoodEditing::timingMethods(), 0);
        TimingSelectMethodButton[k]->setToolTip(QStringLiteral("The note timing method (click to change)"));
        TimingSelectMethodButton[k]->setAccessibleName(column + QStringLiteral("Timing Method"));
        NoteSelectMethodButton[k]->SetUp(MoodEditing::noteSelectMethods(), 0);
        NoteSelectMethodButton[k]->setToolTip(
            QStringLiteral("How notes are selected from the current musical scale"));
        NoteSelectMethodButton[k]->setAccessibleName(column + QStringLiteral("Note Method"));
        notePatternSelectButton[k]->SetUp(MoodEditing::notePatternNames(), 0);
        notePatternSelectButton[k]->setAccessibleName(column + QStringLiteral("Note Pattern"));

        // The table designed this slider for 0 to 10. With its scale of 5, a maximum of 20 is what
        // reaches the last digit: 20 x 5 = 100.
        UndoableSuperSlider* tv = TimeVarSuperSlider[k];
        tv->model().Minimum = 0;
        tv->model().Maximum = 20;
        tv->model().units = QStringLiteral("%");
        tv->model().Label = QStringLiteral("Timing Variation %");
        digits(tv, 0, 100, 20, 10);
        // A starting value that stands until load puts the mood's own cell in its place.
        tv->SetValue(1);
        tv->setToolTip(QStringLiteral("The amount of random change in the note and rest times"));

        UndoableSuperSlider* mn = MaxNotesSuperSlider[k];
        mn->model().units = QStringLiteral(" notes");
        mn->model().Label = QStringLiteral("Number of Notes (max)");
        digits(mn, 1, 16, 2, 1);
        mn->setToolTip(QStringLiteral("The maximum number of notes played by this instrument (no more than "
                                      "16 for all three combined)"));

        // No unit is set here, since the paint handler connected in wire writes the ordinal ending
        // into it according to the value.
        OctaveSuperSlider[k]->setToolTip(QStringLiteral("The base (lowest) octave this instrument uses"));
        OctaveRangeSuperSlider[k]->model().units.clear();
        OctaveRangeSuperSlider[k]->setToolTip(
            QStringLiteral("The range of octaves this instrument uses, starting from the base (lowest)"));

        // Shared by the two percentage sliders for volume and modulation. Twenty steps with a
        // scale factor of 5 cover the digits 0 to 100, so step 3 stands for 15%. m refers to the
        // slider's own model, so the settings take effect without being written back.
        auto depth = [](UndoableSuperSlider* s, const QString& caption, const QString& tip) {
            SliderModel& m = s->model();
            m.Minimum = 0;
            m.Maximum = 20;
            m.valueScaleFactor = 5;
            digits(s, 0, 100, 50, 10);
            m.units = QStringLiteral("%");
            m.showValue = true;
            m.Label = caption;
            s->SetValue(1);
            s->setToolTip(tip);
        };
        // Sets no range or digits: the three period families keep the 0 to 60 that the table gave
        // them, which with a scale factor of 1 reads directly as seconds.
        auto period = [](UndoableSuperSlider* s, const QString& caption, const QString& tip) {
            SliderModel& m = s->model();
            m.valueScaleFactor = 1;
            m.units = QStringLiteral(" sec");
            m.showValue = true;
            m.Label = caption;
            s->setToolTip(tip);
        };
        depth(VolSwellAmountSuperSlider[k], QStringLiteral("Diminuendo %"),
            QStringLiteral("The change in this instrument's volume (diminuendo) over the period"));
        period(VolSwellPeriodSuperSlider[k], QStringLiteral("Dim Period sec"),
            QStringLiteral("The period over which this instrument's volume changes"));
        depth(ModDepthSuperSlider[k], QStringLiteral("Modulation %"),
            QStringLiteral(
                "The amount of modulation (or 'warble') in this instrument's volume over the period"));
        period(ModPeriodSuperSlider[k], QStringLiteral("Mod Period sec"),
            QStringLiteral(
                "The period over which this instrument's modulation (or 'warble') in volume changes"));
        // The range stays the table's -12 to 12, an octave down or up in semitones. The value may
        // be negative here, unlike those of the depth and period sliders.
        PitchBendAmountSuperSlider[k]->model().units.clear();
        PitchBendAmountSuperSlider[k]->model().showValue = true;
        PitchBendAmountSuperSlider[k]->model().Label = QStringLiteral("Pitch Bend");
        PitchBendAmountSuperSlider[k]->setToolTip(
            QStringLiteral("The semitone change in this instrument's pitch over the period"));
        period(PitchBendPeriodSuperSlider[k], QStringLiteral("Bend Period sec"),
            QStringLiteral("The period in seconds over which the pitch of this instrument changes"));

        // This has to come after the settings above: the accessible name copies the label as it
        // stands now, and the track is set up from the range and digits just changed.
        // SetNoteTimeSlider gives the note time slider another label later and therefore renews
        // both itself.
        for (UndoableSuperSlider* s : sliders(k)) {
            s->setAccessibleName(column + s->model().Label);
            s->TrackSetup();
        }
    }
    for (TimingModeButton* b : UseBPMbutton) {
        b->ButtonType = 2;
        b->setToolTip(QStringLiteral("Toggles between note timing using seconds and BPM (Beats Per Minute)"));
        // Needs the caption that build gave the button, so the pair is read as "Timing Mode BPM"
        // and "Timing Mode Sec".
        b->setAccessibleName(QStringLiteral("Timing Mode ") + b->TextLabel);
    }
    // One Tab stop, the arrows choosing within it, as a pair of radio buttons.
    GlobalMethods::SetChoiceGroup({ UseBPMbutton[0], UseBPMbutton[1] });
    // The note menus are built for the unit in use.
    isBPM = !m_edit.useBPM();
    // isBPM now holds the opposite of the core's unit because SetNoteText returns at once when the
    // two agree. Nothing here sets it right: it stays opposite until SetNoteTimeSlider runs, so
    // that the first such call, with the unit unchanged, also rebuilds the sliders.
    for (int i = 0; i < 3; ++i) {
        SetNoteText(NotePlay[size_t(i)]);
        SetNoteText(NotePause[size_t(i)]);
    }
}

// ---- Handlers -------------------------------------------------------------------

void InstrumentPage::wire()
{
    // Connects the handlers of each column and binds the controls to the cells they write. A
    // binding has to list every column its handler writes, or undo would put back just a part of
    // the change.
    for (int i = 0; i < 3; ++i) {
        const size_t k = size_t(i);
        // Group and instrument.
        connect(InstGroupButton[k], &ListButton::Action, this, [this, i] {
            ErrorReporter::Guarded(
                [&] { SetupInstSelectButton(i, InstGroupButton[size_t(i)]->MenuValue()); });
        });
        // The two menus share the work: the group handler stores nothing and just moves the
        // instrument menu, while this one writes the program and brings the label and the group
        // button into line.
        connect(InstSelectButton[k], &ListButton::Action, this, [this, i] {
            ErrorReporter::Guarded(
                [&] { UpdateInstSelectButton(i, InstSelectButton[size_t(i)]->MenuValue()); });
        });
        // The three instruments' cells of one setting lie side by side, so a base column plus i is
        // the cell of instrument i. Undo loads the whole mood again here, since this one cell
        // shows in both the instrument and the group menu.
        bindCells(InstSelectButton[k], i, { Instrument + i }, QStringLiteral("Instrument"));
        // Moves a menu by one row and wraps at both ends. In a list of 128 rows, row 127 plus 1
        // gives 128, which is past the end and becomes 0; row 0 minus 1 gives -1, which becomes
        // 127.
        auto step = [](ListButton* menu, int direction) {
            const int m = menu->MenuValue();
            const int c = menu->ListCount();
            int next = m + direction;
            if (next > c - 1)
                next = 0;
            else if (next < 0)
                next = c - 1;
            menu->setMenuValue(next);
        };
        // The keys stay at the step button: the group or instrument it
        // chose is told by its name, as its pop-up shows it.
        const auto stepTold = [step](ListButton* menu, int by) {
            // The step comes first because the caption told afterwards must be that of the new
            // row.
            step(menu, by);
            ControlAccessibility::tellNews(menu->Caption());
        };
        connect(ForwardInstGroupButtonCanvas[k], &ButtonCanvas::Action, this,
            [this, k, stepTold] { stepTold(InstGroupButton[k], +1); });
        connect(BackInstGroupButtonCanvas[k], &ButtonCanvas::Action, this,
            [this, k, stepTold] { stepTold(InstGroupButton[k], -1); });
        connect(ForwardInstButtonCanvas[k], &ButtonCanvas::Action, this,
            [this, k, stepTold] { stepTold(InstSelectButton[k], +1); });
        connect(BackInstButtonCanvas[k], &ButtonCanvas::Action, this,
            [this, k, stepTold] { stepTold(InstSelectButton[k], -1); });

        // Level.
        connect(InstVolKnob[k], &RotaryKnob::ValueChanged, this, [this, i, k] {
            // The cell is written whoever changed the knob, but applyInstrumentVolume follows just
            // for a change by the user. Writing comes first, so that the core applies the new
            // value.
            m_edit.setValue(mood(), RelativeVolume + i, InstVolKnob[k]->Value());
            if (InstVolKnob[k]->userChanged())
                m_edit.applyInstrumentVolume(mood(), i);
        });
        connect(InstMuteButton[k], &ButtonCanvas::Action, this, [this, i] { InstMuteButton_Action(i); });
        connect(VolVarKnob[k], &RotaryKnob::ValueChanged, this, [this, i, k] {
            ErrorReporter::Guarded([&] {
                m_edit.setValue(mood(), VolumeVariation + i, VolVarKnob[k]->Value());
                if (VolVarKnob[k]->userChanged())
                    m_edit.applyVolumeVariation(mood(), i, VolVarKnob[k]->Value());
            });
        });
        // Follows the pattern of the volume knob, except that applyPans takes no instrument: a
        // change in one column has the pans applied for the mood as a whole.
        connect(InstPanKnob[k], &RotaryKnob::ValueChanged, this, [this, i, k] {
            m_edit.setValue(mood(), Pan + i, InstPanKnob[k]->Value());
            if (InstPanKnob[k]->userChanged())
                m_edit.applyPans(mood());
        });
        const std::pair<UndoableRotaryKnob*, int> knobs[] = { { InstVolKnob[k], RelativeVolume },
            { VolVarKnob[k], VolumeVariation }, { InstPanKnob[k], Pan } };
        // The name of the undo entry is read from the model when the change happens, so it follows
        // a label changed in the meantime. The structured binding is copied into the lambda, which
        // outlives this loop.
        for (const auto& [knob, base] : knobs)
            bindCell(knob, i, base + i, [knob = knob] { return knob->model().Label; });
        // Muting has no cell of its own: it is the sign of the volume, so the button is bound to
        // the same column as the volume knob. Undo then loads the mood as well, which restores the
        // button, its accessible name and whether the knob is enabled.
        bindCells(InstMuteButton[k], i, { RelativeVolume + i }, QStringLiteral("Mute"));

        // Note lengths and timing.
        connect(NoteTimeSuperSlider[k], &SuperSlider::ValueChanged, this,
            [this, i] { ErrorReporter::Guarded([&] { NoteTimeSuperSlider_ValueChanged(i); }); });
        connect(NotePlay[k], &ListButton::Action, this,
            [this, i] { ErrorReporter::Guarded([&] { NotePlay_Action(i); }); });
        connect(NotePause[k], &ListButton::Action, this, [this, i] { NotePause_Action(i); });
        // NotePlay_Action writes the multiplier and the note time, so both are listed.
        // NotePause_Action writes just the rest time, hence the single column in the next binding.
        bindCells(NotePlay[k], i, { NoteMultiplier + i, NoteTime + i }, QStringLiteral("Note Multiplier"));
        bindCells(NotePause[k], i, { PauseTime + i }, QStringLiteral("Note Rest Multiplier"));
        // A menu without a chosen row may report a negative number, which is stored as 0, the
        // first method.
        connect(TimingSelectMethodButton[k], &ListButton::Action, this, [this, i, k] {
            ErrorReporter::Guarded([&] {
                m_edit.setValue(
                    mood(), TimingMethod + i, std::max(0, TimingSelectMethodButton[k]->MenuValue()));
            });
        });
        bindCells(TimingSelectMethodButton[k], i, { TimingMethod + i }, QStringLiteral("Timing Method"));
        connect(TimeVarSuperSlider[k], &SuperSlider::ValueChanged, this, [this, i, k] {
            ErrorReporter::Guarded([&] {
                // Returns before storing, unlike the volume and pan knobs: a value set by the code
                // leaves the cell and the pause and sustain settings alone.
                if (!TimeVarSuperSlider[k]->userChanged())
                    return;
                m_edit.setValue(mood(), TimingVariation + i, TimeVarSuperSlider[k]->value());
                m_edit.applyPauseSustain(mood());
            });
        });
        connect(MaxNotesSuperSlider[k], &SuperSlider::ValueChanged, this,
            [this, i] { ErrorReporter::Guarded([&] { MaxNotesSuperSlider_ValueChanged(i); }); });

        // Note choice.
        connect(NoteSelectMethodButton[k], &ListButton::Action, this,
            [this, i] { ErrorReporter::Guarded([&] { NoteSelectMethodButton_Action(i); }); });
        bindCells(NoteSelectMethodButton[k], i, { NoteMethod + i }, QStringLiteral("Note Method"));
        // A negative row means no choice and leaves the cell as it is; a row past the end is
        // stored as the last one, so the cell stays within the menu.
        connect(notePatternSelectButton[k], &ListButton::Action, this, [this, i, k] {
            const int row = notePatternSelectButton[k]->MenuValue();
            if (row >= 0)
                m_edit.setValue(
                    mood(), NotePattern + i, std::min(row, notePatternSelectButton[k]->ListCount() - 1));
        });
        bindCells(notePatternSelectButton[k], i, { NotePattern + i }, QStringLiteral("Note Pattern"));

        // Octaves and effects: stored on the user's changes (a load sets
        // them without an event); the engine reads them at every note or tick.
        const std::pair<UndoableSuperSlider*, int> stored[] = { { OctaveSuperSlider[k], BaseOctave },
            { OctaveRangeSuperSlider[k], OctaveRange }, { VolSwellAmountSuperSlider[k], VolumeSwellAmount },
            { VolSwellPeriodSuperSlider[k], VolumeSwellPeriod }, { ModDepthSuperSlider[k], ModulationDepth },
            { ModPeriodSuperSlider[k], ModulationPeriod }, { PitchBendAmountSuperSlider[k], PitchBendAmount },
            { PitchBendPeriodSuperSlider[k], PitchBendPeriod } };
        for (const auto& [slider, base] : stored) {
            // slider and base are captured by value because the array they come from is local to
            // this pass and is gone by the time the handler runs.
            connect(slider, &SuperSlider::ValueChanged, this, [this, i, slider = slider, base = base] {
                ErrorReporter::Guarded([&] {
                    if (slider->userChanged())
                        m_edit.setValue(mood(), base + i, slider->value());
                });
            });
        }
        // The whole-note value sets the note and rest lengths; a note count
        // may take notes from the other instruments.
        const std::pair<UndoableSuperSlider*, std::vector<int>> lengths[]
            = { { NoteTimeSuperSlider[k], { NoteTime + i, PauseTime + i } },
                  { MaxNotesSuperSlider[k], { MaxNotes, MaxNotes + 1, MaxNotes + 2 } } };
        // The note count lists the same three columns whichever instrument is changed, so that one
        // undo entry gives back the notes taken from the others. The note time lists just its own
        // instrument's two cells.
        for (const auto& [s, columns] : lengths)
            bindCells(s, i, columns, std::function<QString()>([s = s] { return s->model().Label; }));
        // Kept out of the stored list because its handler has to apply pause and sustain after
        // storing; undo shows the cell just like the sliders of that list.
        bindCell(TimeVarSuperSlider[k], i, TimingVariation + i,
            [s = TimeVarSuperSlider[k]] { return s->model().Label; });
        for (const auto& [slider, base] : stored)
            bindCell(slider, i, base + i, [s = slider] { return s->model().Label; });
        // The base octave shows its ordinal: 0th, 1st, 2nd, 3rd, 4th ... 9th.
        // Screen readers hear the same ordinals, whichever paint comes first.
        const auto ordinal = [](int v) {
            // Enough for the slider's range of 0 to 9. A range reaching 21 would have to look at
            // the last digit, as 21 takes "st" again.
            return v == 1 ? QStringLiteral("st")
                : v == 2  ? QStringLiteral("nd")
                : v == 3  ? QStringLiteral("rd")
                          : QStringLiteral("th");
        };
        UndoableSuperSlider* octave = OctaveSuperSlider[k];
        QStringList ordinals;
        // One name for each value from the minimum up, so the list must be built after the range
        // is set. A later change of the range would need a new list.
        for (int v = octave->model().Minimum; v <= octave->model().Maximum; ++v)
            ordinals << QString::number(v) + ordinal(v);
        octave->setAccessibleValueNames(ordinals);
        // The ending is set on painting and not on ValueChanged, because a load sets the slider
        // without that event and would leave the old ending beside the new number.
        connect(octave, &SuperSlider::Paint, this,
            [octave, ordinal](QPainter*) { octave->model().units = ordinal(octave->value()); });
    }
    for (TimingModeButton* b : UseBPMbutton) {
        connect(b, &ButtonCanvas::Action, this, [this, b] { UseBPMbutton_Action(b->index()); });
        connect(b, &UndoableButtonCanvas::Modified, this, [this, b](const UndoableActionPtr&) {
            // Recorded with the unit before and after, which Undo switches back to.
            const bool before = m_edit.useBPM();
            // Works out the new unit, true for BPM, from whichever button was pressed. The BPM
            // button switched on gives true == true, so BPM; the Sec button switched on gives
            // false == true, so seconds; the Sec button switched off gives false == false, so BPM
            // again.
            const bool after = (b->index() == 0) == b->Value();
            auto change = std::make_shared<ChangeAction>(b, 0, QVariant(before), QVariant(after));
            change->menuText = QStringLiteral("Button");
            // Recorded with -1, since the unit applies to the three instruments together and not
            // to one of them.
            recordUndo(-1, change, QStringLiteral("Timing Mode ") + b->TextLabel);
        });
    }
}

// Turns the click into the sign of the instrument's volume: positive while it sounds, negative
// while it is muted. The size is kept, so un-muting finds the earlier volume again.
void InstrumentPage::InstMuteButton_Action(int i)
{
    const size_t k = size_t(i);
    UndoableButtonCanvas* mute = InstMuteButton[k];
    // A value set by the code, as load does, ends here; otherwise showing a mood could change its
    // volume.
    if (!mute->userClicked)
        return;
    const double stored = m_edit.value(mood(), RelativeVolume + i);
    // The absolute value makes the result independent of the sign stored so far: from 80 or -80,
    // muting gives -80 and un-muting gives 80. A cell that holds no number counts as 0.
    const double magnitude = std::isnan(stored) ? 0.0 : std::fabs(stored);
    const double v = mute->Value() ? magnitude : -magnitude;
    // No cell is written in this function; storing the signed volume is left to the knob's
    // ValueChanged handler. The knob can be turned just while the instrument sounds.
    InstVolKnob[k]->SetValueNoUndo(GlobalMethods::truncated(v));
    InstVolKnob[k]->setEnabled(mute->Value());
    mute->setAccessibleName(QStringLiteral("Instrument %1 ").arg(i + 1)
        + (mute->Value() ? QStringLiteral("sounding (un-muted)") : QStringLiteral("muted")));
}

void InstrumentPage::MaxNotesSuperSlider_ValueChanged(int i)
{
    UndoableSuperSlider* s = MaxNotesSuperSlider[size_t(i)];
    const int v = s->value();
    // Stores the count as asked for, then lets setMaxNotes decide for a user's change. A count set
    // by the code stops at the check below, which keeps the corrections further down from starting
    // another round.
    m_edit.setValue(mood(), MaxNotes + i, v);
    if (!s->userChanged())
        return;
    // Returns the count the core really allows. If 10 was asked for and 4 comes back, the slider
    // is moved to 4.
    const int stored = m_edit.setMaxNotes(mood(), i, v);
    if (stored != v)
        s->SetValue(stored);
    // The others may have given way (counts from a mood file only).
    for (int k = 0; k < 3; ++k)
        if (k != i)
            MaxNotesSuperSlider[size_t(k)]->SetValue(m_edit.wholeLimited(mood(), MaxNotes + k, 1, 16));
}

void InstrumentPage::NotePlay_Action(int i)
{
    // Turns the menu row into a power of two, the reverse of the rows SetNoteText adds: row 8 is
    // power 0, or x1, and row 11 is power 3, or x8. Row 0 is the special power -8. A row of -1
    // would give -9 and is raised to -8.
    const int e = std::clamp(NotePlay[size_t(i)]->MenuValue() - 8, -8, 9);
    // The power is set in the core first because UpdateNoteTime reads it from there. The note time
    // is worked out from the new power and the column's unchanged base timing, and is stored
    // before pause and sustain are applied.
    m_edit.setNotePlayPwr(i, e);
    m_edit.setValue(mood(), NoteMultiplier + i, e);
    m_edit.setValue(mood(), NoteTime + i, m_edit.noteTime(e, m_edit.noteTiming(i)));
    m_edit.applyPauseSustain(mood());
    UpdateNoteTime(mood(), i);
}

void InstrumentPage::NotePause_Action(int i)
{
    // The same row arithmetic as for notes. The power itself goes just to the core and not to a
    // cell: what this handler writes to the mood is the rest time worked out from it.
    const int e = std::clamp(NotePause[size_t(i)]->MenuValue() - 8, -8, 9);
    m_edit.setNotePausePwr(i, e);
    m_edit.setValue(mood(), PauseTime + i, m_edit.noteTime(e, m_edit.noteTiming(i)));
    m_edit.applyPauseSustain(mood());
    UpdateNoteTime(mood(), i);
}

void InstrumentPage::NoteTimeSuperSlider_ValueChanged(int i)
{
    UndoableSuperSlider* s = NoteTimeSuperSlider[size_t(i)];
    const int base = s->value();
    // The core's base timing follows the slider even when the code moves it; the note and rest
    // times in the mood are rewritten just for a user's change.
    m_edit.setNoteTiming(i, base);
    if (!s->userChanged())
        return;
    // Rest and note start from the same base, each with its own power, so moving the slider keeps
    // the proportion chosen in the two menus. Both cells must be written before the texts are
    // renewed and the times applied.
    m_edit.setValue(mood(), PauseTime + i, m_edit.noteTime(m_edit.notePausePwr(i), base));
    m_edit.setValue(mood(), NoteTime + i, m_edit.noteTime(m_edit.notePlayPwr(i), base));
    UpdateNoteTime(mood(), i);
    m_edit.applyPauseSustain(mood());
}

void InstrumentPage::UseBPMbutton_Action(int k)
{
    // Sets the partner, 1 - k, to the opposite of the button pressed. After this the BPM button
    // alone tells the unit, whichever of the two was clicked: switching Sec on switches BPM off,
    // and the next line passes on false.
    UseBPMbutton[size_t(1 - k)]->setValue(!UseBPMbutton[size_t(k)]->Value());
    m_edit.setNoteTimeBPM(mood(), UseBPMbutton[0]->Value());
    // Has to follow the change of unit in the core, as it compares that unit with isBPM to see
    // whether the sliders and note menus need rebuilding.
    SetNoteTimeSlider();
    // Both buttons are set once more from the unit the core holds now, so they agree with it even
    // if it did not take the one asked for.
    UseBPMbutton[0]->setValue(m_edit.useBPM());
    UseBPMbutton[1]->setValue(!m_edit.useBPM());
}

void InstrumentPage::NoteSelectMethodButton_Action(int i)
{
    UndoableListButton* b = NoteSelectMethodButton[size_t(i)];
    // A negative row becomes 0 and one past the end becomes the last. An empty list would give -1
    // as its last row, which the inner max raises to 0 so that the limits stay in order.
    const int row = std::clamp(b->MenuValue(), 0, std::max(0, b->ListCount() - 1));
    // The cell holds the converted row, not the row itself. load passes the cell through the same
    // function to find the row, so the conversion has to be its own inverse for a choice to come
    // back as it was made.
    m_edit.setValue(mood(), NoteMethod + i, MoodEditing::noteSelectConvert(row));
    b->setCaption(b->List(row));
    // Both this and the question whether a pattern is used concern the method just stored, so they
    // come after the write.
    m_edit.restartNoteSelection(mood());
    notePatternSelectButton[size_t(i)]->setEnabled(m_edit.usesPattern(mood(), i));
}

// ---- Instrument choice and note lengths ------------------------------------------

void InstrumentPage::SetupInstSelectButton(int i, int group)
{
    // Programs count from 1 and stand in groups of 8. Program 20 gives (20 - 1) / 8 = 2, the third
    // group.
    const int p = m_edit.program(mood(), i);
    const int c = (p - 1) / 8;
    const int g = group < 0 ? c : group;
    // The group that already holds the program keeps it, so program 20 stays at row 19 when group
    // 2 is chosen; another group starts at its first instrument, group 5 at row 40. A negative
    // group counts as the current one. This also keeps a group button that merely follows the
    // instrument from moving it.
    InstSelectButton[size_t(i)]->setMenuValue(g == c ? p - 1 : 8 * g);
}

void InstrumentPage::UpdateInstSelectButton(int i, int menuValue)
{
    // Row 0 is program 1. The clamp keeps to 1 to 128, so a row of -1, with nothing chosen,
    // becomes program 1.
    const int p = std::clamp(menuValue + 1, 1, 128);
    const int g = (p - 1) / 8;
    m_edit.setProgram(mood(), i, p);
    // value() gives an empty string for a position outside the list, so a missing name leaves just
    // the number.
    const QString t = QStringLiteral("#%1: ").arg(i + 1) + MoodEditing::instrumentNames().value(p - 1);
    InstLabel[size_t(i)]->setText(t);
    InstLabel[size_t(i)]->setAccessibleName(t);
    // The shared page shows the same name on its own button, so it must be built before an
    // instrument is chosen here.
    m_window.sharedPage->SelectInstPatternButton[size_t(i)]->TextLabel = t;
    // Follows the instrument across the edge of a group: going from program 8 to 9 moves it from
    // group 0 to 1. It comes after setProgram because SetupInstSelectButton compares the group
    // with the stored program.
    InstGroupButton[size_t(i)]->SetValue(g);
}

// Rebuilds one multiplier menu when the unit has changed since the last build. The button says by
// its place in NotePlay or NotePause which kind of rows it needs and which column's power it
// shows.
void InstrumentPage::SetNoteText(UndoableListButton* button)
{
    if (isBPM == m_edit.useBPM())
        return;
    const auto play = std::find(NotePlay.begin(), NotePlay.end(), button);
    const bool isPlay = play != NotePlay.end();
    // A button found in neither array gives the distance to the end, 3, and is turned away by the
    // range check below.
    const int i = isPlay ? int(play - NotePlay.begin())
                         : int(std::find(NotePause.begin(), NotePause.end(), button) - NotePause.begin());
    if (i < 0 || i > 2)
        return;
    button->DeleteAllRows();
    // Row 0 is power -8, which is no real fraction: for notes it reads "max", for rests "x0".
    button->AddRow(isPlay ? QStringLiteral("max") : QStringLiteral("x0"));
    // Adds rows 1 to 17. Power -7 shifts 1 by 7 and reads x1/128, power 0 reads x1 and power 9
    // reads x512. With row 0 that makes 18 rows, matching the powers -8 to 9 that the handlers
    // accept.
    for (int e = -7; e <= 9; ++e)
        button->AddRow(e < 0 ? QStringLiteral("x1/%1").arg(1 << -e) : QStringLiteral("x%1").arg(1 << e));
    // The old rows are gone, so the choice is set again from the core's power: power 0 returns to
    // row 8.
    button->SetValue((isPlay ? m_edit.notePlayPwr(i) : m_edit.notePausePwr(i)) + 8);
}

// Shows the note and rest lengths under the menus. The parameter hides the mood() method, so the
// cells come from the mood passed in, while the powers are those the core holds now for the
// column.
void InstrumentPage::UpdateNoteTime(int mood, int i)
{
    ErrorReporter::Guarded([&] {
        // The special power -8 is shown as 0 whatever the cell holds. Otherwise the cell counts
        // milliseconds: 1500 / 1000.0 gives 1.5 seconds.
        const int note = m_edit.notePlayPwr(i) == -8 ? 0 : m_edit.whole(mood, NoteTime + i);
        const int rest = m_edit.notePausePwr(i) == -8 ? 0 : m_edit.whole(mood, PauseTime + i);
        NotePlayText[size_t(i)]->setText(
            QStringLiteral("= ") + GlobalMethods::format2(note / 1000.0) + QStringLiteral(" sec/note"));
        NotePauseText[size_t(i)]->setText(
            QStringLiteral("= ") + GlobalMethods::format2(rest / 1000.0) + QStringLiteral(" sec/rest"));
    });
}

void InstrumentPage::SetNoteTimeSlider()
{
    ErrorReporter::Guarded([&] {
        const bool bpm = m_edit.useBPM();
        // Changing the range, captions and menus is needed just when the unit differs from the one
        // they were built for; otherwise the sliders merely take up the core's timing.
        const bool rebuild = isBPM != bpm;
        for (int i = 0; i < 3; ++i) {
            UndoableSuperSlider* s = NoteTimeSuperSlider[size_t(i)];
            if (rebuild) {
                SliderModel& m = s->model();
                // BPM runs from 1 to 120 and is shown as it is. Seconds are held in tenths, 0 to
                // 100 with a display factor of 0.1, so a value of 35 reads as 3.5 and the track's
                // digits end at 10.
                m.Minimum = bpm ? 1 : 0;
                m.Maximum = bpm ? 120 : 100;
                digits(s, bpm ? 1 : 0, bpm ? 120 : 10, bpm ? 30 : 2, bpm ? 10 : 1);
                m.displayScaleFactor = bpm ? 1.0 : 0.1;
                s->TrackSetup();
                // The range must fit the new unit before the value is set. The timing is asked
                // from the core, which has already changed to that unit.
                s->SetValueNoUndo(m_edit.noteTiming(i));
                const QString w1 = bpm ? QStringLiteral("Tempo") : QStringLiteral("Time");
                const QString w2 = bpm ? QStringLiteral("BPM") : QStringLiteral("sec");
                s->setToolTip(w1 + QStringLiteral(" in ") + w2 + QStringLiteral(" for a single whole note"));
                m.Label = w1 + QStringLiteral(" (") + w2 + QStringLiteral(" / whole note)");
                m.units = QStringLiteral(" ") + w2;
                // The label now names the other unit, so the accessible name given by open would
                // be out of date.
                s->setAccessibleName(QStringLiteral("Instrument %1 ").arg(i + 1) + m.Label);
                s->update();
                // Works just while isBPM still holds the old unit, since SetNoteText compares it
                // with the core's.
                SetNoteText(NotePlay[size_t(i)]);
                SetNoteText(NotePause[size_t(i)]);
            } else {
                s->SetValue(m_edit.noteTiming(i));
                s->update();
            }
            // Done with or without a rebuild: the note and rest times are worked out again from
            // the base timing, so that cells and texts match the unit in use.
            m_edit.setValue(
                mood(), PauseTime + i, m_edit.noteTime(m_edit.notePausePwr(i), m_edit.noteTiming(i)));
            m_edit.setValue(
                mood(), NoteTime + i, m_edit.noteTime(m_edit.notePlayPwr(i), m_edit.noteTiming(i)));
            UpdateNoteTime(mood(), i);
        }
        // Set after the loop on purpose. Changed inside it, the unit would seem up to date from
        // the second column on, and the menus there would keep their old rows.
        isBPM = bpm;
    });
}

// ---- Loading a mood -----------------------------------------------------------

void InstrumentPage::load(int m)
{
    // Shows the cells of mood m in the three columns, mostly through setters that record no undo
    // entry, since loading is not a change by the user.
    for (int i = 0; i < 3; ++i) {
        const size_t k = size_t(i);
        // Programs count from 1, rows and groups from 0: program 20 shows as group 2 and row 19.
        const int p = m_edit.program(m, i);
        InstGroupButton[k]->SetValue((p - 1) / 8);
        InstSelectButton[k]->SetValueNoUndo(p - 1);
        OctaveSuperSlider[k]->SetStartValue(m_edit.whole(m, BaseOctave + i));
        // A cell outside the slider's range of 1 to 8 is brought to the nearest end before it is
        // shown.
        OctaveRangeSuperSlider[k]->SetStartValue(m_edit.wholeLimited(m, OctaveRange + i, 1, 8));
        InstPanKnob[k]->SetValueNoUndo(m_edit.whole(m, Pan + i));
        const double volume = m_edit.value(m, RelativeVolume + i);
        // Written as "not below zero" so that a cell holding no number counts as sounding; volume
        // >= 0 would make it muted.
        const bool sounding = !(volume < 0);
        setButtonNoUndo(InstMuteButton[k], sounding);
        InstMuteButton[k]->setAccessibleName(QStringLiteral("Instrument %1 ").arg(i + 1)
            + (sounding ? QStringLiteral("sounding (un-muted)") : QStringLiteral("muted")));
        InstVolKnob[k]->SetValueNoUndo(m_edit.whole(m, RelativeVolume + i));
        InstVolKnob[k]->setEnabled(sounding);
        // Must come before the two menus are set, as it gives the core this mood's timing, from
        // which the powers are read.
        m_edit.loadNoteTiming(m, i);
        // Turns the power back into its row: -8 becomes row 0, 0 becomes row 8 and 9 becomes row
        // 17.
        NotePlay[k]->SetValueNoUndo(m_edit.notePlayPwr(i) + 8);
        NotePause[k]->SetValueNoUndo(m_edit.notePausePwr(i) + 8);
        // The last row of the menu, or 0 for an empty one, which keeps the upper limit from
        // falling below the lower.
        const int lastMethod = std::max(0, NoteSelectMethodButton[k]->ListCount() - 1);
        // Limited twice: the cell before the conversion, so that it gets a number in range, and
        // the result after it, so that the menu does too.
        NoteSelectMethodButton[k]->SetValueNoUndo(
            std::clamp(MoodEditing::noteSelectConvert(m_edit.wholeLimited(m, NoteMethod + i, 0, lastMethod)),
                0, lastMethod));
        const int lastTiming = std::max(0, TimingSelectMethodButton[k]->ListCount() - 1);
        TimingSelectMethodButton[k]->SetValueNoUndo(m_edit.wholeLimited(m, TimingMethod + i, 0, lastTiming));
        ModDepthSuperSlider[k]->SetStartValue(m_edit.whole(m, ModulationDepth + i));
        ModPeriodSuperSlider[k]->SetStartValue(m_edit.whole(m, ModulationPeriod + i));
        PitchBendAmountSuperSlider[k]->SetStartValue(m_edit.whole(m, PitchBendAmount + i));
        PitchBendPeriodSuperSlider[k]->SetStartValue(m_edit.whole(m, PitchBendPeriod + i));
        VolSwellAmountSuperSlider[k]->SetStartValue(m_edit.whole(m, VolumeSwellAmount + i));
        VolSwellPeriodSuperSlider[k]->SetStartValue(m_edit.whole(m, VolumeSwellPeriod + i));
        TimeVarSuperSlider[k]->SetStartValue(m_edit.whole(m, TimingVariation + i));
        VolVarKnob[k]->SetValueNoUndo(m_edit.whole(m, VolumeVariation + i));
        MaxNotesSuperSlider[k]->SetStartValue(GlobalMethods::rounded(m_edit.value(m, MaxNotes + i)));
        // A mood may name a pattern beyond those in the menu; the last row is shown for it.
        const int lastPattern = std::max(0, notePatternSelectButton[k]->ListCount() - 1);
        notePatternSelectButton[k]->SetValueNoUndo(m_edit.wholeLimited(m, NotePattern + i, 0, lastPattern));
    }
    // Stands outside the loop because the unit is one setting for the three columns.
    setButtonNoUndo(UseBPMbutton[0], m_edit.useBPM());
}
