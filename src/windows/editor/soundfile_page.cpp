// The mood editor's soundfile page: the soundfiles folder's files with the
// edited mood's ticked, the highlighted soundfile's settings, the list's
// commands and the soundfiles' sound motion.
#include "windows/editor/soundfile_page.h"

#include "controls/drawn/background_canvas.h"
#include "controls/drawn/button_canvas.h"
#include "controls/listbox/drag_image.h"
#include "controls/widgets/text_canvas.h"
#include "core/glimwaver_core.h"
#include "core/mood_editing.h"
#include "model/mood_column.h"
#include "platform/files/open_dialog_multi.h"
#include "platform/files/program_file_dialog.h"
#include "services/appearance.h"
#include "services/asker.h"
#include "services/desktop/focus_helpers.h"
#include "services/error_reporter.h"
#include "services/file_chooser.h"
#include "services/file_helpers.h"
#include "state/window_settings.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/editor/edit_moods_window.h"
#include "windows/editor/editor_design.h"
#include "windows/editor/editor_form.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <tuple>

namespace {

// The tick sign appears in the heading of column 0, in the caption of the clear button and in the
// hint for an unticked soundfile, so the three texts share one character.
const QChar kCheck(0x2713);
// On this page the limit only feeds texts, the list's tooltip and the heading with the counts.
// Taking it from SoundfileEditing keeps those texts in step with the model.
constexpr int kMaxSoundfiles = SoundfileEditing::kMaxEntries;
// One whole number holds both a soundfile's volume and its mute state: below 101 it sounds, from
// 101 up it is muted and the volume is the value less 101. A volume of 40 is stored as 141 while
// muted, and a volume of 0 as 101, so even silence keeps the two states apart. This works only
// while volumes themselves stay below 101.
constexpr int kMuted = 101;

// These are the slots of SoundfileData. The same numbers go to m_sf.applyLive and pick the slot
// that UpdateMoodSoundfileData stores, so they can't be renumbered here alone.
enum Setting { MinPause = 0, MaxPause = 1, Volume = 2, PanSetting = 3, MinPlay = 4, MaxPlay = 5, FadeTime = 6, Mode = 7 };

// The page's push buttons: rounded, shaded, taking the focus from Tab only,
// so a click leaves it in the list; offsetY moves the caption (the signs
// stand a pixel higher).
ButtonCanvas* pushButton(QWidget* page, const QString& caption, int captionSize, const QString& tip, int offsetY = 0)
{
    auto* b = new ButtonCanvas(page);
    b->ButtonType = 0;
    b->btnType = 5;
    b->btnShape = 1;
    b->RectButtonRadius = 4;
    b->addShadow = true;
    b->addBorder = false;
    b->Bold = false;
    b->textLabelOffsetY = offsetY;
    b->ShadeAmount = 0.45;
    b->TextLabel = caption;
    b->TextLabelFontSize = captionSize;
    b->setToolTip(tip);
    // The tip doubles as the accessible name because captions such as "+" and "-" say little when
    // read aloud.
    b->setAccessibleName(tip);
    return b;
}

UndoableButtonCanvas* lamp(QWidget* page, int textSize, const QString& tip, const QString& name)
{
    auto* b = new UndoableButtonCanvas(page);
    // The shared lamp design is applied first, so that the radius, weight and text size set after
    // it are the ones that last.
    EditorDesign::designLamp(b);
    b->RectButtonRadius = 4;
    b->Bold = true;
    b->TextFontSize = textSize;
    b->setToolTip(tip);
    b->setAccessibleName(name);
    return b;
}

UndoableSuperSlider* pageSlider(QWidget* page, const QString& label, int minimum, int maximum, double scale)
{
    auto* s = new UndoableSuperSlider(page);
    EditorDesign::designSlider(s, label, minimum, maximum, scale);
    return s;
}

UndoableRotaryKnob* pageKnob(QWidget* page, const QString& label, double minimum, double maximum, double step,
    double displayMult, bool showValue)
{
    auto* k = new UndoableRotaryKnob(page);
    EditorDesign::designKnob(k, label, maximum, step, displayMult, 11, showValue);
    // designKnob takes a maximum but no minimum, so the lower end is set on the model afterwards.
    // The pan knob depends on this for its range from -100 to 100.
    k->model().Min = minimum;
    return k;
}

QLabel* pageLabel(QWidget* page, const QString& text, Qt::Alignment align, int pixels, bool multiline)
{
    auto* l = new QLabel(page);
    l->setFont(EditorDesign::pixelFont(pixels));
    l->setText(text);
    l->setWordWrap(multiline);
    // Callers pass only the horizontal alignment; the vertical part is chosen here. Text of
    // several lines starts at the top, a single line is centred in its height.
    l->setAlignment(align | (multiline ? Qt::AlignTop : Qt::AlignVCenter));
    return l;
}

} // namespace

// No controls are made here. The member pointers are filled one at a time by build, so stack,
// open, wire and load can run only after build has been called for the page's whole set of
// controls.
SoundfilePage::SoundfilePage(EditMoodsWindow& window, GlimWaverCore& core, QWidget* page)
    : EditorPage(window, core, page)
    , m_sf(core.soundfileEditing())
{
}

// ---- Form -------------------------------------------------------------------------

namespace {

// The frames of the page: the two shaded bands, and the bordered boxes of
// the all-moods switch and of play, fade and pause (captioned).
backgroundcanvas* shadedBand(QWidget* page)
{
    auto* b = new backgroundcanvas(page);
    b->ShadingAmount = 0.15;
    b->AutoShade = true;
    b->UseFillColor = false;
    return b;
}

backgroundcanvas* framedBox(QWidget* page)
{
    auto* b = new backgroundcanvas(page);
    b->ShadingAmount = 0.25;
    b->AutoShade = false;
    b->BorderWidth = 2;
    b->CornerRadius = 4;
    return b;
}

// The captions under the motion sliders, left to right.
QLabel* sweepCaption(QWidget* page, const char* const (&texts)[3], size_t i, bool multiline)
{
    const Qt::Alignment aligns[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight };
    QLabel* l = pageLabel(page, QString::fromLatin1(texts[i]), aligns[i], 9, multiline);
    // The multiline flag is wanted here only for its top alignment. Wrapping is switched off again
    // so that a caption such as "back-\n& forth" breaks at its own newline and nowhere else,
    // however narrow the label is.
    l->setWordWrap(false);
    return l;
}

// A time slider of the highlighted soundfile: 0..240 seconds in steps of 2.
UndoableSuperSlider* timeSlider(QWidget* page, bool minimum)
{
    // The slider itself runs over 120 steps and the scale of 2 makes 240 seconds of them, while
    // the digits below it are given in seconds already. A change of range has to be made in both
    // calls.
    auto* s = pageSlider(page, minimum ? QStringLiteral("Minimum (sec)") : QStringLiteral("Maximum (sec)"), 0, 120, 2);
    EditorDesign::digits(s, 0, 240, 60, 20);
    s->model().showValue = true;
    return s;
}

// The page's controls by family: each makes the control of element i and
// keeps it in its member.
using Build = QWidget* (*)(SoundfilePage& p, QWidget* page, size_t i);

// The table is built once, on first use. Its entries are lambdas without captures, because only
// those convert to the plain function pointer Build; whatever they need comes in through the page,
// the parent widget and the index. A new family of controls needs an entry here before build can
// make it.
const std::map<std::string_view, Build>& soundfileFamilies()
{
    using P = SoundfilePage;
    static const std::map<std::string_view, Build> table {
        { "SoundfileBackground",
            [](P& p, QWidget* page, size_t i) -> QWidget* {
                return p.SoundfileBackground[i] = shadedBand(page);
            } },
        { "SelectedSoundfilesBackground",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                p.SelectedSoundfilesBackground = framedBox(page);
                p.SelectedSoundfilesBackground->Bold = true;
                return p.SelectedSoundfilesBackground;
            } },
        { "PlayFadePauseBackground",
            [](P& p, QWidget* page, size_t i) -> QWidget* {
                // The index decides the caption: box 0 is play, 1 is fade and 2 is pause. The
                // form's indexes have to keep that order, or the boxes would be captioned for the
                // wrong sliders.
                const char* captions[] = { "Play Time", "Fade Time", "Pause Time" };
                backgroundcanvas* b = p.PlayFadePauseBackground[i] = framedBox(page);
                b->Label = QString::fromLatin1(captions[i]);
                b->LabelY = 15;
                b->LabelSize = 12;
                return b;
            } },
        { "SelectedSoundfilesLabel",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                QLabel* l = p.SelectedSoundfilesLabel = pageLabel(page,
                    QStringLiteral("Changes to Soundfile settings will affect:"), Qt::AlignRight, 12, true);
                l->setToolTip(QStringLiteral(
                    "After selecting \"All Moods,\" any change to a control here will make the "
                    "change for ALL Moods (this can't be undone)"));
                return l;
            } },
        { "SoundfileSelectLabel",
            [](P& p, QWidget* page, size_t i) -> QWidget* {
                // Index 0 stands for the edited mood and 1 for all moods, as with the buttons of
                // SoundfileUseSelect that these labels belong to.
                QLabel* l = p.SoundfileSelectLabel[i]
                    = pageLabel(page, i == 0 ? QStringLiteral("This Mood") : QStringLiteral("All Moods"),
                        Qt::AlignRight, 10, false);
                l->setToolTip(i == 0
                        ? QStringLiteral(
                            "Changes to Soundfile selection and settings affect the Mood that's being edited")
                        : QStringLiteral("Changes to Soundfile selection and settings affect ALL Moods (this "
                                         "can't be undone)"));
                return l;
            } },
        { "SoundfileMotionTimeLabel",
            [](P& p, QWidget* page, size_t i) -> QWidget* {
                const char* const texts[] = { "faster", "(sec)", "slower" };
                return p.SoundfileMotionTimeLabel[i] = sweepCaption(page, texts, i, false);
            } },
        { "SoundfileMotionLabel",
            [](P& p, QWidget* page, size_t i) -> QWidget* {
                const char* const texts[] = { "back-\n& forth", "ran-\ndom", "echo" };
                return p.SoundfileMotionLabel[i] = sweepCaption(page, texts, i, true);
            } },
        { "FadePlayPauseLabel",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                QLabel* l = p.FadePlayPauseLabel
                    = pageLabel(page, QStringLiteral("Play, Fade, Pause"), Qt::AlignRight, 12, false);
                l->setToolTip(QStringLiteral("Click to toggle Play, Fade, Pause"));
                return l;
            } },
        { "SoundFileListbox",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                auto* l = new UndoableListboxPlus(page);
                // Several rows can be highlighted at once, which serves deletion through
                // highlightedSoundfileRows. The settings controls work on the one row that
                // ListIndex gives.
                l->setSelectionType(Listbox::SelectionMultiple);
                l->setHasHeading(true);
                l->setColumnCount(5);
                l->setColumnWidths(QStringLiteral("5%, 60%, 14%, 12%, *"));
                // Column 0 carries the ticks. CellCheck, setCellCheck and userToggleCheck address
                // it by this number, and the CellAction handler reacts to no other column.
                l->setColumnType(0, 2);
                for (int k = 0; k < 5; ++k)
                    l->setColumnAlignment(k, 2);
                l->setHeading(0, QString(kCheck) + QStringLiteral(" "));
                // This heading is only a start: SetSoundfileChange replaces it with one that
                // counts the soundfiles and the selected ones.
                l->setHeading(1, QStringLiteral("Soundfiles"));
                l->setHeading(2, QStringLiteral("Seconds"));
                l->setHeading(3, QStringLiteral("Format"));
                l->setHeading(4, QStringLiteral("Bits"));
                l->doubleClickFirst = true;
                l->UndoChangeEvent = true;
                l->UndoKeys = true;
                // A mood can use many soundfiles, so ticking one row must not untick the others.
                l->OneCheckboxPerColumn = false;
                l->setAcceptDrops(true);
                l->setToolTip(QStringLiteral(
                    "Check the checkbox or double-click to select a soundfile. You can select up to %1")
                                  .arg(kMaxSoundfiles));
                l->setAccessibleName(QStringLiteral("Soundfiles"));
                return p.SoundFileListbox = l;
            } },
        { "SoundfileVolKnob",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                // The knob runs from 0 to 50 with a display factor of 2, so a full turn reads as
                // 100 percent.
                UndoableRotaryKnob* k = p.SoundfileVolKnob
                    = pageKnob(page, QStringLiteral("Rel Vol"), 0, 50, 2, 2, true);
                k->model().units = QStringLiteral("%");
                k->setToolTip(
                    QStringLiteral("The volume relative to the Mood's other soundfiles (when \"Play, Fade, "
                                   "Pause\" is on, the volume it plays at)"));
                k->setAccessibleName(QStringLiteral("Soundfile Rel Vol"));
                return k;
            } },
        { "SoundfilePanKnob",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                // Pan is the one knob here with a range on both sides of zero: 0 is the centre,
                // and the sign tells the side.
                UndoableRotaryKnob* k = p.SoundfilePanKnob
                    = pageKnob(page, QStringLiteral("Pan"), -100, 100, 1, 1, false);
                k->model().numTicks = 3;
                k->model().knobText = QStringLiteral("L      R");
                k->model().panCentre = 0;
                k->setToolTip(QStringLiteral("The soundfile's position in the sound field"));
                k->setAccessibleName(QStringLiteral("Soundfile Pan"));
                return k;
            } },
        { "SoundfileFadeButton",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                return p.SoundfileFadeButton = lamp(page, 9, QStringLiteral("Click to toggle Play, Fade, Pause"),
                           QStringLiteral("Play, Fade, Pause"));
            } },
        { "SoundfileMuteButton",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                // The lamp's on state means sounding, not muted: it is lit while the stored volume
                // is below kMuted. The accessible name starts out to match, and the button's
                // Action handler changes it with the state.
                return p.SoundfileMuteButton
                    = lamp(page, 10, QStringLiteral("Mute"), QStringLiteral("Soundfile sounding (un-muted)"));
            } },
        { "SoundfileSweepButton",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                return p.SoundfileSweepButton = lamp(page, 10, QStringLiteral("Click to toggle soundfile sound motion"),
                           QStringLiteral("Soundfile sound motion"));
            } },
        { "SoundfileUseSelect",
            [](P& p, QWidget* page, size_t i) -> QWidget* {
                auto* b = new UndoableButtonCanvas(page);
                b->ButtonType = 2;
                b->btnType = 6;
                b->btnShape = 0;
                b->RectButtonRadius = 8;
                b->TextColor = Qt::black;
                b->ButtonColor = Qt::white;
                b->addBorder = true;
                b->borderThickness = 0;
                b->addShadow = true;
                b->Bold = true;
                b->TextLabelFontSize = 12;
                b->TextFontSize = 10;
                b->ShadeAmount = 0.45;
                b->TextLabel = i == 0 ? QString() : QStringLiteral("Are for All Moods");
                b->setAccessibleName(i == 0 ? QStringLiteral("Soundfile changes affect This Mood")
                                            : QStringLiteral("Soundfile changes affect All Moods"));
                return p.SoundfileUseSelect[i] = b;
            } },
        { "AddSoundfilesButtonCanvas",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                return p.AddSoundfilesButtonCanvas
                    = pushButton(page, QStringLiteral("+"), 21, QStringLiteral("Add Soundfile(s)"), -1);
            } },
        { "RemoveSoundfilesButtonCanvas",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                return p.RemoveSoundfilesButtonCanvas
                    = pushButton(page, QStringLiteral("-"), 24, QStringLiteral("Delete Soundfiles(s)"), -1);
            } },
        { "AddSoundfileFolderButton",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                return p.AddSoundfileFolderButton = pushButton(page, QStringLiteral("+ Folder"), 12,
                           QStringLiteral("Select and add a folder of soundfiles (drag & drop works too)"));
            } },
        { "RemoveMissingSFrefs",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                return p.RemoveMissingSFrefs = pushButton(page, QStringLiteral("Remove File Refs"), 12,
                           QStringLiteral("Remove references, in all Moods, to deleted soundfiles"));
            } },
        { "NoFileButton",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                return p.NoFileButton
                    = pushButton(page, QStringLiteral("Clear"), 12, QStringLiteral("Uncheck all soundfiles"));
            } },
        { "SoundfileInfoCanvas",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                auto* t = new TextCanvas(page);
                t->shadeAmount = 0.1;
                t->AutoShade = true;
                t->hasBorder = true;
                t->borderThickness = 1;
                t->borderColor = Qt::black;
                t->ovalWidth = 4;
                t->ovalHeight = 4;
                t->Bold = true;
                t->TextSize = 0;
                // The canvas only shows the text that SetSoundfileChange gives it, so Tab passes
                // it by.
                t->setFocusPolicy(Qt::NoFocus);
                t->setAccessibleName(QStringLiteral("Soundfile information"));
                return p.SoundfileInfoCanvas = t;
            } },
        { "SoundfileSweepTimeSuperSlider",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                // The range of 1 to 60 has to agree with the limits load puts on the stored
                // period.
                auto* s = pageSlider(page, QStringLiteral("Sound Motion Period"), 1, 60, 1);
                EditorDesign::digits(s, 1, 60, 20, 5);
                s->model().showValue = true;
                s->model().units = QStringLiteral("sec");
                s->SetStartValue(10);
                return p.SoundfileSweepTimeSuperSlider = s;
            } },
        { "SoundfileSweepModeSuperSlider",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                // The three positions match the captions under the slider: 0 is back and forth, 1
                // is random and 2 is echo. Load limits the stored type to the same 0 to 2.
                auto* s = pageSlider(page, QStringLiteral("Motion Type"), 0, 2, 1);
                EditorDesign::digits(s, 0, 2, 0, 1);
                s->model().DigitSize = 10;
                return p.SoundfileSweepModeSuperSlider = s;
            } },
        { "SoundfileFadeTimeSuperSlider",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                auto* s = pageSlider(page, QStringLiteral("(sec)"), 0, 60, 1);
                // The slider draws no label of its own, as the box around it is already captioned
                // "Fade Time".
                s->model().HasLabel = false;
                EditorDesign::digits(s, 0, 60, 15, 5);
                s->model().showValue = true;
                s->SetStartValue(30);
                return p.SoundfileFadeTimeSuperSlider = s;
            } },
        { "SoundfileMinPlaySuperSlider",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                return p.SoundfileMinPlaySuperSlider = timeSlider(page, true);
            } },
        { "SoundfileMaxPlaySuperSlider",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                return p.SoundfileMaxPlaySuperSlider = timeSlider(page, false);
            } },
        { "SoundfileMinPauseSuperSlider",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                return p.SoundfileMinPauseSuperSlider = timeSlider(page, true);
            } },
        { "SoundfileMaxPauseSuperSlider",
            [](P& p, QWidget* page, size_t) -> QWidget* {
                return p.SoundfileMaxPauseSuperSlider = timeSlider(page, false);
            } },
    };
    return table;
}

} // namespace

// Makes the control the form asks for by looking its family up in the table, and returns it while
// the table's function keeps it in the page's member. The family has to be a key of the table,
// which the assertion checks in debug builds. A negative index, as for a control that stands
// alone, counts as 0. The functions use the index unchecked, so it must fit the family's member
// array.
QWidget* SoundfilePage::build(const EditorForm::Control& c)
{
    const auto family = soundfileFamilies().find(std::string_view(c.family));
    Q_ASSERT(family != soundfileFamilies().end());
    return family->second(*this, m_page, size_t(std::max(c.index, 0)));
}

void SoundfilePage::stack()
{
    // The bands and frames lie behind the controls on them; the captions
    // under the motion sliders and the fade lamp lie above theirs.
    for (backgroundcanvas* b : PlayFadePauseBackground)
        b->lower();
    // Each lower() puts a widget beneath all its siblings, so the last one lowered ends up
    // deepest. The framed boxes go first and the shaded bands last, which leaves the bands behind
    // the boxes. The other way round, the bands would cover them.
    SelectedSoundfilesBackground->lower();
    for (backgroundcanvas* b : SoundfileBackground)
        b->lower();
    for (QLabel* l : SoundfileMotionTimeLabel)
        l->raise();
    for (QLabel* l : SoundfileMotionLabel)
        l->raise();
    SoundfileFadeButton->raise();
    for (UndoableButtonCanvas* b : SoundfileUseSelect)
        b->raise();
}

// Finishes the controls once build has made them all: captions, units and accessible names that
// the table leaves out or sets only provisionally. It loads nothing from a mood; that is left to
// load.
void SoundfilePage::open()
{
    // This text is used again as the caption of the confirming button in NoFileButton_Action, so
    // the sheet repeats the words the user clicked.
    NoFileButton->TextLabel = QStringLiteral("Clear All ") + kCheck;
    NoFileButton->setAccessibleName(NoFileButton->TextLabel);
    SoundfileVolKnob->model().units = QStringLiteral("%");
    SoundfileVolKnob->Open();
    SoundfilePanKnob->Open();
    SoundfileMuteButton->ButtonType = 1;
    SoundfileMuteButton->setToolTip(QStringLiteral("Click to mute/un-mute this Soundfile"));
    for (UndoableSuperSlider* s : { SoundfileMinPauseSuperSlider, SoundfileMaxPauseSuperSlider,
             SoundfileMinPlaySuperSlider, SoundfileMaxPlaySuperSlider, SoundfileFadeTimeSuperSlider,
             SoundfileSweepTimeSuperSlider })
        s->model().units = QStringLiteral(" sec");
    // The play and pause sliders share the visible labels "Minimum (sec)" and "Maximum (sec)", and
    // only the frames around them tell the pairs apart. The accessible names therefore spell out
    // which time each slider sets.
    const std::pair<UndoableSuperSlider*, const char*> names[] = {
        { SoundfileMinPauseSuperSlider, "Pause Time Minimum (sec)" },
        { SoundfileMaxPauseSuperSlider, "Pause Time Maximum (sec)" },
        { SoundfileMinPlaySuperSlider, "Play Time Minimum (sec)" },
        { SoundfileMaxPlaySuperSlider, "Play Time Maximum (sec)" },
        { SoundfileFadeTimeSuperSlider, "Fade Time (sec)" },
        { SoundfileSweepTimeSuperSlider, "Soundfile Sound Motion Period" },
        { SoundfileSweepModeSuperSlider, "Soundfile Motion Type" },
    };
    for (const auto& [s, name] : names) {
        s->setAccessibleName(QString::fromLatin1(name));
        s->TrackSetup();
    }
    EditorDesign::nameMotionTypes(SoundfileSweepModeSuperSlider);
    // Captions 0 and 2, "faster" and "slower", name the two ends of the track. Caption 1 is the
    // unit in the middle and is left out.
    SoundfileSweepTimeSuperSlider->setAccessibleEnds(
        SoundfileMotionTimeLabel[0], SoundfileMotionTimeLabel[2]);
    SoundfileSweepTimeSuperSlider->setToolTip(QStringLiteral("The period of the soundfiles' sound motion"));
    SoundfileSweepModeSuperSlider->setToolTip(QStringLiteral("How the soundfiles' sound moves"));
    for (UndoableButtonCanvas* b : SoundfileUseSelect)
        b->ButtonType = 2;
    // The time sliders wait for a highlighted soundfile.
    for (UndoableSuperSlider* s : { SoundfileMinPauseSuperSlider, SoundfileMaxPauseSuperSlider,
             SoundfileMinPlaySuperSlider, SoundfileMaxPlaySuperSlider, SoundfileFadeTimeSuperSlider })
        s->setEnabled(false);
}

// ---- Handlers ----------------------------------------------------------------------

void SoundfilePage::wire()
{
    UndoableListboxPlus* list = SoundFileListbox;
    // A click on a tick ends in UpdateSoundfileListbox, as do a double-click and Return. That
    // method lets the model decide whether the row is listed and then sets the tick from the
    // answer, so the cell's own state is not what counts.
    list->events.CellAction = [this](int row, int column) {
        if (column == 0)
            UpdateSoundfileListbox(row);
    };
    list->events.DoubleClick = [this] { UpdateSoundfileListbox(SoundFileListbox->ListIndex()); };
    list->events.KeyDown = [this](const QString& key) {
        // Return arrives as a carriage return and Enter as character 3. With no row highlighted
        // ListIndex is -1, which UpdateSoundfileListbox ignores.
        if (key == QStringLiteral("\r") || key == QString(QChar(3))) {
            UpdateSoundfileListbox(SoundFileListbox->ListIndex());
            return true;
        }
        const int row = SoundFileListbox->ListIndex();
        // Option-Space ticks the soundfile: Alt+Space, or Ctrl+Space where
        // the desktop takes Alt+Space for itself (as in the Moods List).
        const bool optionSpace = (key == QString(QChar(160)) || key == QLatin1String(" "))
            && (SoundFileListbox->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
        if (optionSpace && row >= 0) {
            SoundFileListbox->userToggleCheck(row, 0);
            return true;
        }
        return false;
    };
    // Moving the highlight only loads the new row's settings into the controls; nothing is written
    // to the mood.
    list->events.Change = [this] { SetSoundfileChange(); };
    // Clicking a heading must not sort the list. Row r of the listbox is row r of m_sf, and calls
    // such as entryOfRow, toggle and deleteRows are given the listbox's row numbers. If the rows
    // changed places, a tick or a deletion would reach another file. CompareRows below serves the
    // same end by calling any two rows equal.
    list->events.HeaderPressed = [](int) { return true; };
    list->events.CompareRows = [](int, int, int, int& result) {
        result = 0;
        return true;
    };
    list->events.DragEnter = [](DragItem& drag, Qt::DropAction) { return drag.hasFiles(); };
    list->events.DragOver = [](int, int, DragItem& drag, Qt::DropAction) { return drag.hasFiles(); };
    // The place of the drop doesn't matter, and no row is added here. The list is refilled by the
    // SoundfilesChanged handler at the end of wire.
    list->events.DropObject = [this](DragItem& drag, Qt::DropAction) {
        ErrorReporter::Guarded([&] { m_core.moods().importDroppedFiles(drag.files()); });
    };
    list->events.ConstructContextualMenu = [this](QMenu& menu, int, int) {
        menu.addAction(QStringLiteral("Help"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("Add soundfile(s)"));
        menu.addAction(QStringLiteral("Add all soundfiles in a folder"));
        // Deletion is offered only with a row highlighted, and the removal of references below
        // only while its button is enabled, which SetupSoundfilesData decides from hasMissing.
        if (SoundFileListbox->ListIndex() >= 0)
            menu.addAction(QStringLiteral("Delete highlighted soundfile(s)"));
        menu.addSeparator();
        if (RemoveMissingSFrefs->isEnabled())
            menu.addAction(QStringLiteral("Remove references to missing soundfiles"));
        return true;
    };
    list->events.ContextualMenuAction = [this](QAction* chosen) {
        ErrorReporter::Guarded([&] {
            // The chosen item is recognised by its text in lower case, so "Add soundfile(s)" is
            // compared as "add soundfile(s)". A caption changed in ConstructContextualMenu has to
            // be changed here too, or the item does nothing. A null action gives an empty text,
            // which matches no command.
            const QString item = chosen ? chosen->text().toLower() : QString();
            if (item == QLatin1String("help"))
                showHelp(5);
            else if (item == QLatin1String("add soundfile(s)"))
                AddSoundfiles();
            else if (item == QLatin1String("add all soundfiles in a folder"))
                AddSoundfileFolder();
            else if (item == QLatin1String("delete highlighted soundfile(s)"))
                DeleteSoundfiles(highlightedSoundfileRows());
            else if (item == QLatin1String("remove references to missing soundfiles"))
                RemoveMissingSoundfiles(mood());
        });
        return true;
    };
    // A tick, a double-click, Return or Enter writes the list; the highlight does not.
    auto writesList = [](const UndoableActionPtr& a) {
        return a->menuText == QLatin1String("Checkbox") || a->menuText == QLatin1String("Selection")
            || a->menuText == QLatin1String("KeyPress");
    };
    // The same test goes to bindSoundfiles below, so the two divide the list's undo steps between
    // them. A step that only moves the highlight is recorded here, with no stored data attached;
    // one that writes the soundfile list belongs to the binding.
    connect(list, &UndoableListboxPlus::Modified, this, [this, writesList](const UndoableActionPtr& a) {
        if (!writesList(a))
            recordUndo(-1, a, QStringLiteral("Soundfile"));
    });
    bindSoundfiles(
        list, [] { return QStringLiteral("Soundfile"); }, writesList);

    // The list's buttons.
    connect(AddSoundfilesButtonCanvas, &ButtonCanvas::Action, this, [this] { AddSoundfiles(); });
    connect(AddSoundfileFolderButton, &ButtonCanvas::Action, this, [this] { AddSoundfileFolder(); });
    connect(RemoveSoundfilesButtonCanvas, &ButtonCanvas::Action, this, [this] {
        // The list takes the focus first, so the Delete command can never
        // reach the main window's moods.
        SoundFileListbox->setFocus(Qt::OtherFocusReason);
        // clear() acts only when the list has the focus and this page is in front. Without the
        // line above, a click on the button would leave the focus elsewhere and clear() would
        // return false.
        clear();
    });
    connect(RemoveMissingSFrefs, &ButtonCanvas::Action, this, [this] { RemoveMissingSoundfiles(mood()); });
    connect(NoFileButton, &ButtonCanvas::Action, this, [this] { NoFileButton_Action(); });

    // The settings of the highlighted soundfile.
    auto pair = [this](UndoableSuperSlider* s, UndoableSuperSlider* other, bool isMin, int index, int partner,
                    bool undoingStoresOnly) {
        // The handler outlives this call, so it copies the two slider pointers, the indexes and
        // the flags. Captured by reference they would be gone by the time the slider moves.
        connect(s, &SuperSlider::ValueChanged, this, [=, this] {
            ErrorReporter::Guarded([&] {
                if (!s->userChanged()) {
                    SoundfileData[size_t(index)] = s->value();
                    return;
                }
                // For the play sliders an undo stops at noting the value: no limit, no live change
                // and no storing. The pause sliders are wired without this exit and go on as for a
                // user's move.
                if (undoingStoresOnly && m_window.uMgr()->undoing()) {
                    SoundfileData[size_t(index)] = s->value();
                    return;
                }
                // The limit comes before the value is read again, since it may pull the thumb
                // back. With a maximum of 60, a minimum dragged to 80 returns to 60, and 60 is
                // what gets stored.
                limitPair(s, other, isMin);
                SoundfileData[size_t(index)] = s->value();
                // Both halves of the pair go to the live sound, while only the moved one is stored
                // below. SoundDataIndex is -1 when the highlighted row isn't ticked, and then
                // there is nothing to apply to.
                if (m_sf.live(mood()) && SoundDataIndex >= 0) {
                    m_sf.applyLive(SoundDataIndex, index, SoundfileData[size_t(index)]);
                    m_sf.applyLive(SoundDataIndex, partner, SoundfileData[size_t(partner)]);
                }
                UpdateMoodSoundfileData(index);
            });
        });
    };
    pair(SoundfileMinPauseSuperSlider, SoundfileMaxPauseSuperSlider, true, MinPause, MaxPause, false);
    pair(SoundfileMaxPauseSuperSlider, SoundfileMinPauseSuperSlider, false, MaxPause, MinPause, false);
    pair(SoundfileMinPlaySuperSlider, SoundfileMaxPlaySuperSlider, true, MinPlay, MaxPlay, true);
    pair(SoundfileMaxPlaySuperSlider, SoundfileMinPlaySuperSlider, false, MaxPlay, MinPlay, true);
    for (UndoableSuperSlider* s : { SoundfileMinPauseSuperSlider, SoundfileMaxPauseSuperSlider,
             SoundfileMinPlaySuperSlider, SoundfileMaxPlaySuperSlider }) {
        // The alert mark of a held thumb goes with the mouse.
        connect(s, &SuperSlider::MouseUp, this, [s](int, int) {
            s->model().knobAlert = false;
            s->update();
        });
    }
    // The fade time has no partner to be limited by. The value is noted however it changed, but
    // stored only when the user moved the slider.
    connect(SoundfileFadeTimeSuperSlider, &SuperSlider::ValueChanged, this, [this] {
        ErrorReporter::Guarded([&] {
            SoundfileData[FadeTime] = SoundfileFadeTimeSuperSlider->value();
            if (SoundfileFadeTimeSuperSlider->userChanged())
                soundfileSettingChanged(FadeTime, SoundfileData[FadeTime]);
        });
    });
    connect(SoundfileFadeButton, &ButtonCanvas::Action, this, [this] {
        ErrorReporter::Guarded([&] {
            SoundfileData[Mode] = SoundfileFadeButton->Value() ? 1 : 0;
            // SetSoundfileChange sets this button too. Leaving here keeps that from storing the
            // mode again and from calling back into SetSoundfileChange.
            if (!SoundfileFadeButton->userClicked)
                return;
            // The mode must be stored before SetSoundfileChange runs, because that method reads
            // the settings back from m_sf into SoundfileData. In the other order the old mode
            // would return and the click would be lost.
            soundfileSettingChanged(Mode, SoundfileData[Mode]);
            // The time sliders follow the mode.
            SetSoundfileChange();
        });
    });
    connect(SoundfileVolKnob, &RotaryKnob::ValueChanged, this, [this] {
        ErrorReporter::Guarded([&] {
            // Changes made by the program are not even noted, unlike those of the other controls.
            // A muted soundfile shows 0 on the knob while SoundfileData holds its volume plus 101,
            // and copying the knob would wipe out the volume to return to.
            if (!SoundfileVolKnob->userChanged())
                return;
            SoundfileData[Volume] = int(SoundfileVolKnob->Value());
            soundfileSettingChanged(Volume, SoundfileData[Volume]);
        });
    });
    // Switches between the sounding and the muted form of the volume. Muting 40 stores 141 and
    // turns the knob to 0; un-muting takes 101 off again and puts 40 back on the knob. A value
    // already in the right form is kept, so the handler can also run when SetSoundfileChange sets
    // the lamp: a stored 141 stays 141 and isn't raised a second time.
    connect(SoundfileMuteButton, &ButtonCanvas::Action, this, [this] {
        ErrorReporter::Guarded([&] {
            const int a = SoundfileData[Volume];
            const bool sounding = SoundfileMuteButton->Value();
            int stored = a;
            if (sounding) {
                stored = a >= kMuted ? a - kMuted : a;
                SoundfileVolKnob->SetValueNoUndo(stored);
            } else {
                stored = a < kMuted ? a + kMuted : a;
                SoundfileVolKnob->SetValueNoUndo(0);
            }
            SoundfileData[Volume] = stored;
            SoundfileMuteButton->setAccessibleName(
                sounding ? QStringLiteral("Soundfile sounding (un-muted)") : QStringLiteral("Soundfile muted"));
            // Only a click stores the volume. Showing another row sets the lamp as well, and that
            // must not write to the mood.
            if (SoundfileMuteButton->userClicked)
                soundfileSettingChanged(Volume, stored);
            // A muted soundfile's knob stays off, so the knob and the lamp agree.
            SoundfileVolKnob->setEnabled(sounding && SoundfileMuteButton->isEnabled());
        });
    });
    connect(SoundfilePanKnob, &RotaryKnob::ValueChanged, this, [this] {
        ErrorReporter::Guarded([&] {
            // trunc cuts towards zero, so both sides of the centre are treated alike: 12.7 becomes
            // 12 and -12.7 becomes -12.
            SoundfileData[PanSetting] = int(std::trunc(SoundfilePanKnob->Value()));
            if (SoundfilePanKnob->userChanged())
                soundfileSettingChanged(PanSetting, SoundfileData[PanSetting]);
        });
    });

    // The highlighted soundfile's settings are stored in its entry of the
    // list; the sound motion's in the mood's row (every mood's with the
    // all-moods switch on).
    const std::pair<UndoableSuperSlider*, const char*> settingSliders[] = {
        { SoundfileMinPauseSuperSlider, "Min Pause" },
        { SoundfileMaxPauseSuperSlider, "Max Pause" },
        { SoundfileMinPlaySuperSlider, "Min Play" },
        { SoundfileMaxPlaySuperSlider, "Max Play" },
        { SoundfileFadeTimeSuperSlider, "(sec)" },
    };
    for (const auto& [s, what] : settingSliders)
        bindSoundfiles(s, [what = QString::fromLatin1(what)] { return what; });
    for (UndoableRotaryKnob* k : { SoundfileVolKnob, SoundfilePanKnob })
        bindSoundfiles(k, [k] { return k->model().Label; });
    bindSoundfiles(SoundfileFadeButton, [] { return QStringLiteral("Soundfile Fade Enable"); });
    bindSoundfiles(SoundfileMuteButton, [] { return QStringLiteral("Mute"); });
    const std::tuple<UndoableSuperSlider*, const char*, int> motionSliders[] = {
        { SoundfileSweepModeSuperSlider, "Soundfile Motion Type", SoundfileMotionType },
        { SoundfileSweepTimeSuperSlider, "Soundfile Motion Period", SoundfileMotionPeriod },
    };
    // This is a function and not a stored bool because the all-moods switch can change after
    // wiring; the answer has to be the one that holds when it is asked for.
    auto allMoods = [this] { return m_sf.changeAll(); };
    for (const auto& [s, what, column] : motionSliders)
        bindCells(
            s, -1, { column }, [what = QString::fromLatin1(what)] { return what; }, allMoods);
    bindCells(
        SoundfileSweepButton, -1, { SoundfileMotionEnable },
        [] { return QStringLiteral("Soundfile Motion Enable"); }, allMoods);

    // The all-moods switch: a pair of radio buttons, one Tab stop.
    GlobalMethods::SetChoiceGroup({ SoundfileUseSelect[0], SoundfileUseSelect[1] });
    for (int k = 0; k < 2; ++k) {
        UndoableButtonCanvas* b = SoundfileUseSelect[size_t(k)];
        UndoableButtonCanvas* other = SoundfileUseSelect[size_t(1 - k)];
        // Each button sets the other to its opposite, which makes the two a choice of one. Should
        // that run the other's handler in turn, it hands this button the value it already has, so
        // the pair settles.
        connect(b, &ButtonCanvas::Action, this, [this, b, other] {
            other->setValue(!b->Value());
            // Only a click changes the model's switch; load sets the button to show it. The value
            // is read from button 1 whichever of the two was clicked, since that is the one
            // meaning all moods.
            if (b->userClicked)
                m_sf.setChangeAll(SoundfileUseSelect[1]->Value());
        });
        connect(b, &UndoableButtonCanvas::Modified, this, [this, b](const UndoableActionPtr& a) {
            recordUndo(-1, a, QStringLiteral("Assign Soundfiles ") + b->TextLabel);
        });
    }

    // The soundfiles' sound motion.
    connect(SoundfileSweepButton, &ButtonCanvas::Action, this, [this] {
        ErrorReporter::Guarded([&] {
            // There is no test for a click here. Load sets this button from the mood, and the
            // sliders and captions have to be enabled or greyed then too.
            const bool on = SoundfileSweepButton->Value();
            m_sf.setMotion(mood(), SoundfileMotionEnable, on ? 1 : 0);
            SoundfileSweepModeSuperSlider->setEnabled(on);
            SoundfileSweepTimeSuperSlider->setEnabled(on);
            for (QLabel* l : SoundfileMotionTimeLabel)
                l->setEnabled(on);
            for (QLabel* l : SoundfileMotionLabel)
                l->setEnabled(on);
        });
    });
    connect(SoundfileSweepModeSuperSlider, &SuperSlider::ValueChanged, this,
        [this] { m_sf.setMotion(mood(), SoundfileMotionType, SoundfileSweepModeSuperSlider->value()); });
    connect(SoundfileSweepTimeSuperSlider, &SuperSlider::ValueChanged, this,
        [this] { m_sf.setMotion(mood(), SoundfileMotionPeriod, SoundfileSweepTimeSuperSlider->value()); });

    // A new folder scan (added or deleted files, a changed preference)
    // refills an open editor's list.
    connect(&m_core.engineEvents(), &EngineEvents::SoundfilesChanged, this, [this](int) {
        // A closed editor shows no list, so the scan is ignored. Otherwise the order below
        // matters: the rows are made anew first, because SetupSoundfilesList then ticks and
        // highlights rows by number and needs them in place.
        if (!m_edit.editorOpen())
            return;
        SetupSoundfilesListbox();
        SaveSoundfileSettings();
        SetupSoundfilesList();
    });
}

// Keeps a minimum from passing its maximum by stopping the moved slider at the other's value; the
// other slider is not pushed along. A maximum of 40 moved to 20 against a minimum of 30 comes to
// rest at 30 with the alert mark on. Equal values are allowed and don't raise the mark. The mark
// goes at the next move that doesn't cross, or when the mouse is released.
void SoundfilePage::limitPair(UndoableSuperSlider* moved, UndoableSuperSlider* other, bool movedIsMinimum)
{
    const int v = moved->value();
    const int o = other->value();
    const bool crossed = movedIsMinimum ? v > o : v < o;
    moved->model().knobAlert = crossed;
    if (crossed)
        moved->SetStartValue(o);
    moved->update();
}

// The shared path for a user's change to a setting without a partner: first to the live sound, if
// there is one, then to the mood. The caller must have put the value into SoundfileData already,
// because UpdateMoodSoundfileData takes it from there and not from the argument.
void SoundfilePage::soundfileSettingChanged(int index, int value)
{
    if (m_sf.live(mood()) && SoundDataIndex >= 0)
        m_sf.applyLive(SoundDataIndex, index, value);
    UpdateMoodSoundfileData(index);
}

// ---- The list ----------------------------------------------------------------------

void SoundfilePage::SetupSoundfilesListbox()
{
    ErrorReporter::Guarded([&] {
        UndoableListboxPlus* list = SoundFileListbox;
        // Painting is held back while the list is emptied and refilled, so the half-filled states
        // don't show.
        list->setUpdatesEnabled(false);
        list->DeleteAllRows();
        // Rows are added in m_sf's order, which is what makes a listbox row number valid for m_sf.
        // The name in column 1 may lack its extension, depending on the appearance setting, so it
        // is text for display; files are addressed by row.
        for (int r = 0; r < m_sf.rowCount(); ++r) {
            // Names are shown as text, so control characters in them show as
            // nothing worse than boxes.
            const int row = list->AddRow(QStringList { QStringLiteral(" "),
                GlobalMethods::NoFileExtension(m_sf.rowText(r, 0), Appearance::HideFileExt), m_sf.rowText(r, 1),
                m_sf.rowText(r, 2), m_sf.rowText(r, 3) });
            list->setCellAlignment(row, 0, 3);
            list->setCellAlignment(row, 1, 1);
            list->setCellAlignment(row, 2, 3);
        }
        list->setUpdatesEnabled(true);
    });
}

void SoundfilePage::SetupSoundfilesData()
{
    ErrorReporter::Guarded([&] {
        // The mapping has to come first. soundfileRow and entryOfRow take no mood, so they answer
        // for the mood mapped here, and after a change to its entries the old answers no longer
        // fit.
        m_sf.map(mood());
        UndoableListboxPlus* list = SoundFileListbox;
        if (m_sf.rowCount() > 0) {
            // The ticks are worked out apart from the list and then compared with it, so only
            // cells that differ are touched. Entries 0 and 1 at rows 4 and 2 tick those two rows,
            // and a ticked row with no entry left is cleared.
            std::vector<bool> checked(size_t(list->RowCount()), false);
            for (int e = 0; e < m_sf.entryCount(mood()); ++e) {
                // An entry whose file isn't in the list can't be shown as a tick. The range test
                // passes it over, and the entry itself stays in the mood.
                const int r = m_sf.soundfileRow(e);
                if (r >= 0 && r < int(checked.size()))
                    checked[size_t(r)] = true;
            }
            for (int r = 0; r < list->RowCount(); ++r)
                if (list->CellCheck(r, 0) != checked[size_t(r)])
                    list->setCellCheck(r, 0, checked[size_t(r)]);
        }
        list->update();
        RemoveMissingSFrefs->setIsEnabled(m_sf.hasMissing());
    });
}

void SoundfilePage::SetupSoundfilesList()
{
    ErrorReporter::Guarded([&] {
        SetupSoundfilesData();
        // The row to highlight is the one remembered for the mood, if the list still has it.
        // Failing that it is the topmost ticked row: entries at rows 7, 3 and -1 give 7, then 3,
        // and the -1 is skipped. With nothing ticked it is row 0, and in an empty list -1 for no
        // row.
        int r = m_sf.currentRow(mood());
        if (r < 0 || r >= SoundFileListbox->RowCount()) {
            r = -1;
            for (int e = 0; e < m_sf.entryCount(mood()); ++e) {
                const int row = m_sf.soundfileRow(e);
                if (row >= 0 && (r < 0 || row < r))
                    r = row;
            }
            if (r < 0)
                r = SoundFileListbox->RowCount() > 0 ? 0 : -1;
        }
        // The list's undo state is set up afresh before and after the program moves the highlight,
        // so the move isn't taken for a step of the user's.
        SoundFileListbox->InitListboxUndo();
        if (r >= 0)
            SoundFileListbox->setRowInMiddle(r);
        else
            SoundFileListbox->setListIndex(-1);
        // Called outright and not left to the Change event, since another mood may highlight the
        // same row number and the controls still have to show that mood's settings.
        SetSoundfileChange();
        SoundFileListbox->InitListboxUndo();
    });
}

void SoundfilePage::SaveSoundfileSettings()
{
    ErrorReporter::Guarded([&] { m_sf.rememberSettings(); });
}

// Puts the row's soundfile into the mood's list or takes it out, for a tick, a double-click,
// Return or Enter. The order is to change the model, show its answer, map the entries again, load
// the settings, and last start the sound if the mood is live.
void SoundfilePage::UpdateSoundfileListbox(int row)
{
    ErrorReporter::Guarded([&] {
        // A double-click or Return passes ListIndex, which is -1 with nothing highlighted.
        if (row < 0 || row >= SoundFileListbox->RowCount())
            return;
        if (!m_sf.rowFileExists(row)) {
            // The file went behind our back: the scan refills the list.
            m_sf.rescan();
            return;
        }
        // The model answers whether the row is listed now, and the tick is set from that. If it
        // leaves the soundfile out, a tick just made by the click is taken off again.
        const bool listed = m_sf.toggle(mood(), row);
        soundfilesWritten();
        SoundFileListbox->setCellCheck(row, 0, listed);
        SetupSoundfilesData();
        if (SoundFileListbox->ListIndex() != row)
            SoundFileListbox->HiliteRow(row);
        // This has to run before the live start, as it renews SoundDataIndex and SoundfileData for
        // the row. After an untick the index is -1, so nothing is started.
        SetSoundfileChange();
        if (m_sf.live(mood()) && SoundDataIndex >= 0)
            m_sf.startLive(SoundDataIndex, SoundfileData);
    });
}

// Brings the page into line with the highlighted row: its place in the mood's list, its settings
// on the controls, which controls are enabled, the heading's counts and the info text. It stores
// no settings. The handlers for ticking, clearing and the mode call it after their own changes, so
// it must read the model afresh each time.
void SoundfilePage::SetSoundfileChange()
{
    ErrorReporter::Guarded([&] {
        const int r = SoundFileListbox->ListIndex();
        QString info = QStringLiteral("No File Selected");
        bool timing = false;
        bool listed = false;
        if (r < 0) {
            // With both indexes at -1 the setting handlers neither reach a live sound nor store
            // anything.
            SoundListIndex = -1;
            SoundDataIndex = -1;
        } else {
            m_sf.setCurrentRow(mood(), r);
            // Two indexes describe the row. SoundListIndex is its entry in the mood's list and is
            // used for storing; SoundDataIndex belongs to the sound object and is used for live
            // changes. Both are -1 for a row that isn't ticked.
            SoundListIndex = m_sf.entryOfRow(r);
            SoundDataIndex = SoundListIndex < 0 ? -1 : std::max(0, m_sf.soundObjIndex(SoundListIndex));
            m_sf.settingsOf(mood(), SoundListIndex, r, SoundfileData);
            listed = SoundListIndex >= 0;
            timing = SoundfileData[Mode] == 1 && listed;
            m_loading = true;
            // These count as changes by the program, so the handlers don't store them. They may
            // still copy a slider's value back into SoundfileData, which can then hold the
            // slider's rounded figure in place of the stored one; UpdateMoodSoundfileData allows
            // for that.
            SoundfileMinPauseSuperSlider->SetValueNoUndo(SoundfileData[MinPause]);
            SoundfileMaxPauseSuperSlider->SetValueNoUndo(SoundfileData[MaxPause]);
            SoundfileMinPlaySuperSlider->SetValueNoUndo(SoundfileData[MinPlay]);
            SoundfileMaxPlaySuperSlider->SetValueNoUndo(SoundfileData[MaxPlay]);
            SoundfileFadeTimeSuperSlider->SetValueNoUndo(SoundfileData[FadeTime]);
            EditorDesign::setButtonNoUndo(SoundfileFadeButton, SoundfileData[Mode] == 1);
            // The volume knob is not set in this block. The mute button's Action handler puts the
            // volume on it, or 0 for a muted soundfile.
            EditorDesign::setButtonNoUndo(SoundfileMuteButton, SoundfileData[Volume] < kMuted);
            SoundfilePanKnob->SetValueNoUndo(SoundfileData[PanSetting]);
            m_loading = false;
            const QString name = SoundFileListbox->Cell(r, 1);
            info = listed ? QStringLiteral("Settings for \"") + name + QStringLiteral("\"")
                          : QString(kCheck) + QStringLiteral(" \"") + name + QStringLiteral("\" to select");
        }
        SoundFileListbox->setHeading(1,
            QStringLiteral("%1 Soundfiles (%2 Selected; Max is %3)")
                .arg(m_sf.rowCount())
                .arg(m_sf.selectedCount())
                .arg(kMaxSoundfiles));
        // The time sliders need a ticked row with Play, Fade, Pause on; mute, pan and the mode
        // button need only the tick. The volume knob also needs the soundfile to sound.
        for (UndoableSuperSlider* s : { SoundfileMinPauseSuperSlider, SoundfileMaxPauseSuperSlider,
                 SoundfileMinPlaySuperSlider, SoundfileMaxPlaySuperSlider, SoundfileFadeTimeSuperSlider })
            s->setEnabled(timing);
        SoundfileMuteButton->setIsEnabled(listed);
        SoundfilePanKnob->setEnabled(listed);
        SoundfileFadeButton->setIsEnabled(listed);
        SoundfileVolKnob->setEnabled(listed && SoundfileMuteButton->Value());
        // Deleting concerns the file and not the mood's use of it, so a highlighted row is enough,
        // ticked or not.
        RemoveSoundfilesButtonCanvas->setIsEnabled(r >= 0);
        SoundfileInfoCanvas->setText(info);
        SoundfileInfoCanvas->setAccessibleDescription(info);
    });
}

void SoundfilePage::UpdateMoodSoundfileData(int index)
{
    ErrorReporter::Guarded([&] {
        // An unticked row has no entry to store into, and an index outside the settings would miss
        // the array.
        if (SoundListIndex < 0 || index < 0 || index >= SoundfileEditing::kSettings)
            return;
        // The entry's other settings stay as stored: the sliders hold
        // rounded values, and writing them would move settings the user
        // never touched.
        SoundfileEditing::Settings stored = SoundfileData;
        m_sf.settingsOf(mood(), SoundListIndex, std::max(SoundFileListbox->ListIndex(), 0), stored);
        // Only this slot comes from the controls. After a pan change, slot 3 is new and the others
        // go back just as settingsOf read them.
        stored[size_t(index)] = SoundfileData[size_t(index)];
        m_sf.storeSettings(mood(), SoundListIndex, stored);
        soundfilesWritten();
    });
}

// Shows a mood's sound motion and soundfiles. The stored motion type is limited to 0 to 2 and the
// period to 1 to 60, the ranges of the two sliders. The list's rows must have been made by
// SetupSoundfilesListbox beforehand, because this only ticks and highlights them.
void SoundfilePage::load(int mood)
{
    EditorDesign::setButtonNoUndo(SoundfileSweepButton, m_edit.value(mood, SoundfileMotionEnable) == 1);
    SoundfileSweepModeSuperSlider->SetStartValue(m_edit.wholeLimited(mood, SoundfileMotionType, 0, 2));
    SoundfileSweepTimeSuperSlider->SetStartValue(m_edit.wholeLimited(mood, SoundfileMotionPeriod, 1, 60));
    // Setting the all-moods button is enough, since its Action handler gives the other button the
    // opposite value.
    EditorDesign::setButtonNoUndo(SoundfileUseSelect[1], m_sf.changeAll());
    SetupSoundfilesList();
}

// Collects the highlighted rows, not the ticked ones, from top to bottom. The result is empty when
// nothing is highlighted, which DeleteSoundfiles answers with a beep.
std::vector<int> SoundfilePage::highlightedSoundfileRows() const
{
    std::vector<int> rows;
    for (int r = 0; r < SoundFileListbox->RowCount(); ++r)
        if (SoundFileListbox->Selected(r))
            rows.push_back(r);
    return rows;
}

// ---- Commands ----------------------------------------------------------------------

void SoundfilePage::AddSoundfiles()
{
    ErrorReporter::Guarded([&] {
        FileRequest request;
        request.kind = FileRequest::Kind::OpenSeveral;
        request.files = FileKind::Soundfiles;
        request.title = QStringLiteral("Soundfiles");
        request.prompt = QStringLiteral("Select the soundfile(s) to add");
        request.actionCaption = QStringLiteral("Add");
        request.cancelCaption = QStringLiteral("Cancel");
        request.nameFilters = { QStringLiteral(
            "Soundfiles (*.mp3 *.aif *.aiff *.aifc *.caf *.wav *.wave *.flac *.ogg *.oga *.opus *.au *.snd)") };
        request.window = &m_window;
        // An empty choice, as after a cancel, imports nothing. New rows appear through the
        // SoundfilesChanged handler, not from here.
        const QStringList chosen = Choose::files(request);
        if (!chosen.isEmpty())
            m_core.moods().importFiles(chosen);
    });
}

void SoundfilePage::AddSoundfileFolder()
{
    ErrorReporter::Guarded([&] {
        QString folder;
        // When chooseFolder is set it takes the dialog's place and its answer is used as it comes,
        // so the import below can run without a dialog on screen.
        if (chooseFolder) {
            folder = chooseFolder();
        } else {
            ProgramFileDialog dialog(&m_window, QStringLiteral("Select a folder to copy soundfiles from"),
                OpenDialogMulti::FolderFor(FileKind::Soundfiles));
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly, true);
            if (dialog.exec() == QDialog::Accepted)
                folder = dialog.selectedFiles().value(0);
        }
        OpenDialogMulti::ChoseFrom(FileKind::Soundfiles, folder);
        // A cancelled dialog hands on one empty item, which takes nothing and beeps.
        m_core.moods().importFiles(QStringList { folder });
    });
}

// Answers the Delete command for this page. False means the command wasn't meant for the list,
// because another page is in front or the focus is elsewhere. True means it was dealt with here,
// even if the user then declined or nothing was highlighted.
bool SoundfilePage::clear()
{
    if (m_window.PagePanel1->currentIndex() != 2 || !SoundFileListbox->hasFocus())
        return false;
    DeleteSoundfiles(highlightedSoundfileRows());
    return true;
}

void SoundfilePage::DeleteSoundfiles(const std::vector<int>& rows)
{
    ErrorReporter::Guarded([&] {
        if (rows.empty()) {
            QApplication::beep();
            return;
        }
        // A single file is asked about by name, several by their number.
        const QString question = rows.size() == 1
            ? QStringLiteral("Are you SURE you want to DELETE\n\"") + SoundFileListbox->Cell(rows.front(), 1)
                + QStringLiteral("\" ?")
            : QStringLiteral("Are You SURE you want to DELETE the %1 highlighted Soundfiles?").arg(rows.size());
        // Only the answer 1, the Delete button, goes on; any other leaves the files alone.
        if (Ask::Sheet(
                question, QStringLiteral("This can NOT be undone!"), QStringLiteral("Delete"), Ask::kAskCaution, &m_window)
            != 1)
            return;
        // The rows are numbers in m_sf's present order, so they hold only until the folder is
        // scanned again. What comes back are the soundfiles that could not be deleted, and they
        // are listed for the user.
        const QStringList stayed = m_sf.deleteRows(mood(), rows);
        if (!stayed.isEmpty())
            Ask::Sheet(
                QStringLiteral("These soundfiles could not be deleted, and the Moods still use them:\n")
                    + stayed.join(QLatin1Char('\n')),
                QString(), QString(), Ask::kCautionOk, &m_window);
    });
}

void SoundfilePage::RemoveMissingSoundfiles(int mood)
{
    ErrorReporter::Guarded([&] {
        const QString question
            = QStringLiteral("Are you SURE you want to REMOVE references, in all Moods, to soundfiles used in the Mood \"")
            + m_core.moods().name(mood) + QStringLiteral("\" that are missing from the Soundfiles folder?");
        if (Ask::Sheet(
                question, QStringLiteral("This can NOT be undone!"), QStringLiteral("Remove"), Ask::kAskCaution, &m_window)
            != 1)
            return;
        // The mood picks which missing soundfiles are meant, and the references to them go from
        // all moods, as the question says. Entries may have moved up afterwards, so the mapping is
        // renewed before SetSoundfileChange looks up the highlighted row's entry.
        m_sf.removeMissing(mood);
        SetupSoundfilesData();
        SetSoundfileChange();
    });
}

void SoundfilePage::NoFileButton_Action()
{
    ErrorReporter::Guarded([&] {
        // The question names the reach of the command from the same switch the user sets on the
        // page, so it has to be read before asking.
        const QString question = QStringLiteral("Are You Sure you want to stop using ALL the checked soundfiles for ")
            + (m_sf.changeAll() ? QStringLiteral("all Moods?") : QStringLiteral("this Mood?"));
        if (Ask::Sheet(
                question, QStringLiteral("This can NOT be undone!"), NoFileButton->TextLabel, Ask::kAskCaution, &m_window)
            != 1)
            return;
        m_sf.clear(mood());
        // The ticks are taken off at once, and SetupSoundfilesData then sets them by what the
        // model really holds. SetSoundfileChange comes last, so the highlighted row loses its
        // entry indexes and its controls are disabled.
        for (int r = 0; r < SoundFileListbox->RowCount(); ++r)
            SoundFileListbox->setCellCheck(r, 0, false);
        SetupSoundfilesData();
        SetSoundfileChange();
    });
}
