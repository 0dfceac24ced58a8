// The mood editor's shared page: its form rows, the key, key step and sound
// motion controls, the scales and note pattern lists and loading a mood into
// them. Editing the scales and patterns: shared_page_editing.cpp.
#include "windows/editor/shared_page.h"

#include "controls/drawn/background_canvas.h"
#include "controls/drawn/button_canvas.h"
#include "controls/drawn/divider_canvas.h"
#include "controls/listbox/listbox_plus.h"
#include "core/glimwaver_core.h"
#include "core/mood_editing.h"
#include "model/mood_column.h"
#include "platform/window_toggles.h"
#include "services/error_reporter.h"
#include "state/window_settings.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/editor/edit_moods_window.h"
#include "windows/editor/editor_design.h"
#include "windows/editor/editor_form.h"

#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <string_view>
#include <tuple>

namespace {

// The mark on the edited mood's scale in the scales list: a space and a
// heavy arrow.
const QString kScaleMark = QStringLiteral(" \u2794");

namespace ES = EditorWindowSettings;

using EditorDesign::designLabel;
using EditorDesign::designLamp;
using EditorDesign::designSlider;
using EditorDesign::digits;
using EditorDesign::setButtonNoUndo;

// A slider of the page: designed caption, range and digits.
struct SharedSlider {
    // The page's field that build fills with the finished slider, so one table row gives both the
    // look of a slider and the place it is stored.
    UndoableSuperSlider* SharedPage::*member;
    const char* label;
    int minimum, maximum;
    int digitSpacing, tickSpacing;
    bool showValue;
};

// Settings of the page's plain sliders by their family name in the form. The table is made on the
// first call and kept; its keys are views of string literals, which live as long as the program. A
// new slider of this sort needs a row here and a field in SharedPage, but no branch in build.
const std::map<std::string_view, SharedSlider>& sharedSliders()
{
    using P = SharedPage;
    static const std::map<std::string_view, SharedSlider> families {
        { "KeySuperSlider", { &P::KeySuperSlider, "Musical Key (base)", 0, 11, 0, 1, false } },
        { "KeyChangeAmountSuperSlider",
            { &P::KeyChangeAmountSuperSlider, "Random Key Step", 0, 6, 1, 1, false } },
        { "MoodSweepTimeSuperSlider",
            { &P::MoodSweepTimeSuperSlider, "Sound Motion Period", 1, 60, 20, 5, true } },
        { "MoodSweepModeSuperSlider", { &P::MoodSweepModeSuperSlider, "Motion Type", 0, 2, 0, 1, false } },
    };
    return families;
}

// The captions under the motion sliders, left to right.
QLabel* motionLabel(QWidget* page, const char* const (&texts)[3], size_t i, bool top)
{
    // The index picks the text and its alignment together, so it must be 0, 1 or 2: left end,
    // middle, right end of the slider.
    const Qt::Alignment aligns[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight };
    auto* l = new QLabel(page);
    designLabel(l, QString::fromLatin1(texts[i]), aligns[i]);
    // setAlignment replaces the whole alignment, so the horizontal part is given again. Aligned to
    // the top, the one-line "echo" stands level with the first line of its two-line neighbours.
    if (top)
        l->setAlignment(aligns[i] | Qt::AlignTop);
    return l;
}

} // namespace

SharedPage::SharedPage(EditMoodsWindow& window, GlimWaverCore& core, QWidget* page)
    : EditorPage(window, core, page)
{
}

// ---- Form --------------------------------------------------------------------

QWidget* SharedPage::build(const EditorForm::Control& c)
{
    // The tests run from the particular to the general: slider families by name, then kinds, with
    // the two undoable buttons picked out by name in between. Several branches end in an else that
    // takes whatever family is left, so a new family of an existing kind needs its own test before
    // that else.
    const std::string_view family(c.family);
    // A negative index, as of a control that is not one of a row, counts as 0. The limit comes
    // before the cast, since -1 cast to size_t would be a huge array index.
    const size_t i = size_t(std::max(c.index, 0));
    QWidget* page = m_page;
    if (const auto s = sharedSliders().find(family); s != sharedSliders().end()) {
        const SharedSlider& f = s->second;
        auto* slider = new UndoableSuperSlider(page);
        designSlider(slider, QString::fromLatin1(f.label), f.minimum, f.maximum, 1);
        digits(slider, f.minimum, f.maximum, f.digitSpacing, f.tickSpacing);
        if (f.showValue)
            slider->model().showValue = true;
        // Writes through the member pointer of the table row: for "KeySuperSlider" this sets the
        // page's KeySuperSlider.
        this->*f.member = slider;
        return slider;
    }
    if (c.kind == EditorForm::Kind::Label) {
        QLabel* l = nullptr;
        if (family == "KeysLabel") {
            l = KeysLabel = new StepNamesLabel(page);
            designLabel(l, QStringLiteral("C  C# D D# E   F  F# G G# A A#  B"), Qt::AlignHCenter);
        } else if (family == "RandomKeyStepLabel") {
            l = RandomKeyStepLabel = new QLabel(page);
            designLabel(l, QStringLiteral(" (semitones)"), Qt::AlignHCenter);
        } else if (family == "InstMotionTimeLabel") {
            const char* const texts[] = { "faster", "(sec)", "slower" };
            l = InstMotionTimeLabel[i] = motionLabel(page, texts, i, false);
        } else {
            // Takes each label family not named above, so the index must lie within the three
            // motion type captions.
            const char* const texts[] = { "back-\n& forth", "ran-\ndom", "echo" };
            l = InstMotionLabel[i] = motionLabel(page, texts, i, true);
        }
        // Designed for a narrower system font: condensed, so that the
        // names under a slider's steps stand clear of each other.
        QFont f = EditorDesign::pixelFont(9);
        f.setStretch(QFont::Condensed);
        l->setFont(f);
        return l;
    }
    if (c.kind == EditorForm::Kind::ButtonCanvas) {
        auto* b = new ButtonCanvas(page);
        const bool plus = family.starts_with("Add");
        const bool keyboard = family == "KeyboardButton";
        b->btnType = 5;
        b->btnShape = 1;
        b->RectButtonRadius = 4;
        b->ButtonType = 0;
        b->addShadow = true;
        b->addBorder = false;
        b->Bold = false;
        b->TextLabel = keyboard ? QStringLiteral("Show Keyboard")
            : plus              ? QStringLiteral("+")
                                : QStringLiteral("-");
        b->TextLabelFontSize = keyboard ? 12 : plus ? 21 : 24;
        b->textLabelOffsetY = keyboard ? 0 : -1;
        // The two arrays run in the same order, and names is one shorter on purpose: a family that
        // is not found gives the end position, 4, which is RemovePatternButtonCanvas.
        // "RemoveScaleButtonCanvas" is found at 2 and fills members[2]. A new button has to go
        // into both arrays at the same place, before the last member.
        ButtonCanvas* SharedPage::*const members[] = { &SharedPage::KeyboardButton,
            &SharedPage::AddScaleButtonCanvas, &SharedPage::RemoveScaleButtonCanvas,
            &SharedPage::AddPatternButtonCanvas, &SharedPage::RemovePatternButtonCanvas };
        const std::string_view names[] = { "KeyboardButton", "AddScaleButtonCanvas",
            "RemoveScaleButtonCanvas", "AddPatternButtonCanvas" };
        const auto at = std::find(std::begin(names), std::end(names), family);
        this->*members[at - std::begin(names)] = b;
        return b;
    }
    // Both panels look alike; a background that is not ScaleBackground is stored as the one behind
    // the pattern buttons.
    if (c.kind == EditorForm::Kind::Background) {
        auto* b = new backgroundcanvas(page);
        b->AutoShade = true;
        b->ShadingAmount = 0.15;
        b->UseFillColor = false;
        (family == "ScaleBackground" ? ScaleBackground : AddRemovePatternBackground) = b;
        return b;
    }
    if (family == "MoodsSweepButton") {
        auto* b = new UndoableButtonCanvas(page);
        designLamp(b);
        b->Bold = true;
        MoodsSweepButton = b;
        return b;
    }
    if (family == "SelectInstPatternButton") {
        auto* b = new UndoableButtonCanvas(page);
        b->ButtonType = 2;
        b->btnType = 5;
        b->btnShape = 1;
        b->addBorder = true;
        b->borderThickness = 1;
        b->TextLabelFontSize = 10;
        b->Bold = false;
        SelectInstPatternButton[i] = b;
        return b;
    }
    if (c.kind == EditorForm::Kind::Listbox) {
        auto* l = new UndoableListboxPlus(page);
        l->setSelectionType(Listbox::SelectionMultiple);
        l->setHasHeading(true);
        if (family == "ScalesListbox") {
            l->setColumnCount(3);
            l->setColumnWidths(QStringLiteral("5%, 35%, 60%"));
            l->setHeading(0, QStringLiteral(" "));
            l->setHeading(1, QStringLiteral("Scale Names"));
            l->setHeading(2, QStringLiteral("Musical Notes"));
            ScalesListbox = l;
        } else {
            l->setColumnCount(5);
            l->setColumnWidths(QStringLiteral("6%, 6%, 6%, 30%, 52%"));
            // Columns 0 to 2 stand for the three instruments, headed #1 to #3.
            // SetupNotePatternListbox checks the cell in column i on the row of the pattern that
            // instrument i uses, so this order must match the instrument numbers.
            for (int k = 0; k < 3; ++k) {
                l->setHeading(k, QStringLiteral("#%1").arg(k + 1));
                l->setColumnType(k, 2);
            }
            l->setHeading(3, QStringLiteral("Pattern Names"));
            l->setHeading(4, QStringLiteral("Note Selection Patterns"));
            NotePatternListbox = l;
        }
        return l;
    }
    // Only the divider should come this far. Q_ASSERT tests that in debug builds; elsewhere a
    // family that matched nothing above would become a divider too.
    Q_ASSERT(family == "ScalesPatternsDivider");
    auto* d = new DividerCanvas(page);
    d->HorizDrag = false;
    ScalesPatternsDivider = d;
    return d;
}

// Orders the page's widgets from back to front. It uses the controls build has stored, so it
// belongs after the whole form is built; a control created later would lie above the labels raised
// here.
void SharedPage::stack()
{
    // The shaded panels lie behind every control of their area.
    AddRemovePatternBackground->lower();
    // Each lower() goes beneath all siblings, so the panel lowered last ends up at the very back.
    ScaleBackground->lower();
    // The labels under the page's sliders reach a pixel or two below their
    // slider: they stay siblings above it, so no caption is cut.
    KeysLabel->raise();
    for (QLabel* l : InstMotionTimeLabel)
        l->raise();
    for (QLabel* l : InstMotionLabel)
        l->raise();
}

// Brings the lists, the divider and the keyboard button to their first state. The scales list is
// filled for the edited mood, then sized from the stored height, and the buttons that hang on the
// divider come after it.
void SharedPage::startup()
{
    SetupScalesListbox(-1);
    // The stored height goes through the divider, and what it returns is both stored again and
    // given to the list, so the setting and the list on screen agree from the start.
    ES::ScalesHeight = ScalesPatternsDivider->adjControl(ES::ScalesHeight, 0);
    ScalesListbox->resize(ScalesListbox->width(), ES::ScalesHeight);
    layoutScaleButtons();
    // Not quiet, so a keyboard window that the settings want shown is opened here as well.
    UpdateKeyboard(false);
}

int SharedPage::loadPatterns()
{
    // The pattern list highlights the lowest pattern a pattern-based
    // instrument of the mood uses, else the first.
    SetupNotePatternListbox();
    // A negative list index, meaning no highlighted row, comes back as row 0, so a caller can use
    // the result as a pattern number.
    return std::max(NotePatternListbox->ListIndex(), 0);
}

// Shows mood m in the page's controls. The buttons and sliders read m, but SetupScalesListbox
// reads mood(), so m has to be the edited mood for the page to agree with itself. patternRow is
// the pattern the three instrument buttons are shown for.
void SharedPage::load(int m, int patternRow)
{
    for (int i = 0; i < 3; ++i)
        setButtonNoUndo(SelectInstPatternButton[size_t(i)], m_edit.usesPatternThisPattern(m, i, patternRow));
    KeySuperSlider->SetStartValue(m_edit.whole(m, MoodColumn::MusicalKey));
    KeyChangeAmountSuperSlider->SetStartValue(m_edit.whole(m, MoodColumn::KeyChangeAmount));
    SetupScalesListbox(-1);
    // Only 1 switches the motion on; loading stores 1 or 0.
    const bool motion = m_edit.value(m, MoodColumn::InstrumentMotionEnable) == 1;
    setButtonNoUndo(MoodsSweepButton, motion);
    MoodSweepModeSuperSlider->SetStartValue(m_edit.whole(m, MoodColumn::InstrumentMotionType));
    MoodSweepTimeSuperSlider->SetStartValue(m_edit.whole(m, MoodColumn::InstrumentMotionPeriod));
}

// Gives the built controls their help texts, accessible names and handlers. It reads captions and
// labels that build has made, and connects the handlers afresh on each call, so it must run once,
// after the form is complete; a second run would make every change act twice.
void SharedPage::wire()
{
    KeySuperSlider->setToolTip(QStringLiteral(
        "The base musical key of the Mood, which changes from time to time by the random key step"));
    KeyChangeAmountSuperSlider->setToolTip(QStringLiteral("The average random musical key change amount"));
    MoodsSweepButton->setToolTip(QStringLiteral("Turn on/off instrument sound motion"));
    MoodsSweepButton->setAccessibleName(QStringLiteral("Instrument sound motion"));
    MoodSweepTimeSuperSlider->model().units = QStringLiteral(" sec");
    MoodSweepTimeSuperSlider->setToolTip(QStringLiteral("The period of the Instruments sound motion"));
    MoodSweepModeSuperSlider->setToolTip(QStringLiteral("How the sound moves"));
    for (UndoableSuperSlider* s :
        { KeySuperSlider, KeyChangeAmountSuperSlider, MoodSweepTimeSuperSlider, MoodSweepModeSuperSlider }) {
        // The caption set by build serves as the accessible name too, so a change in the slider
        // table reaches both.
        s->setAccessibleName(s->model().Label);
        s->TrackSetup();
    }
    // Each key's name stands under the thumb at that key, and the key is
    // read as that name.
    KeysLabel->setSlider(KeySuperSlider);
    KeySuperSlider->setAccessibleValueNames(KeysLabel->names());
    EditorDesign::nameMotionTypes(MoodSweepModeSuperSlider);
    MoodSweepTimeSuperSlider->setAccessibleEnds(InstMotionTimeLabel[0], InstMotionTimeLabel[2]);
    KeyboardButton->setToolTip(QStringLiteral("Show/hide the piano keyboard"));
    AddScaleButtonCanvas->setToolTip(QStringLiteral("Add a Scale"));
    RemoveScaleButtonCanvas->setToolTip(QStringLiteral("Delete Scale(s)"));
    AddPatternButtonCanvas->setToolTip(QStringLiteral("Add a Pattern"));
    RemovePatternButtonCanvas->setToolTip(QStringLiteral("Delete Pattern(s)"));
    ScalesListbox->setToolTip(
        QStringLiteral("Double-click a row to change to that Scale for the Mood being edited"));
    ScalesListbox->setAccessibleName(QStringLiteral("Scales"));
    NotePatternListbox->setAccessibleName(QStringLiteral("Note patterns"));

    connect(KeySuperSlider, &SuperSlider::ValueChanged, this, [this] {
        ErrorReporter::Guarded([&] {
            // The store announces a new key of the playing mood.
            m_edit.setValue(mood(), MoodColumn::MusicalKey, KeySuperSlider->value());
        });
    });
    connect(KeyChangeAmountSuperSlider, &SuperSlider::ValueChanged, this, [this] {
        ErrorReporter::Guarded([&] {
            const int v = KeyChangeAmountSuperSlider->value();
            m_edit.setValue(mood(), MoodColumn::KeyChangeAmount, v);
            // The cell is written at each change of value, but the key step is applied only when
            // the slider reports a change by the user. A value that arrives from elsewhere, such
            // as a loaded mood, stops at the cell.
            if (KeyChangeAmountSuperSlider->userChanged())
                m_edit.applyKeyStep(mood(), v);
        });
    });
    connect(MoodsSweepButton, &ButtonCanvas::Action, this, [this] {
        ErrorReporter::Guarded([&] {
            const bool on = MoodsSweepButton->Value();
            // Stored as exactly 1 or 0, which fits the test for 1 in load.
            m_edit.setValue(mood(), MoodColumn::InstrumentMotionEnable, on ? 1 : 0);
            MoodSweepModeSuperSlider->setEnabled(on);
            MoodSweepTimeSuperSlider->setEnabled(on);
            for (QLabel* l : InstMotionTimeLabel)
                l->setEnabled(on);
            for (QLabel* l : InstMotionLabel)
                l->setEnabled(on);
            // applyPans is told only the mood, not the new state of the button, so it has to come
            // after setValue.
            m_edit.applyPans(mood());
        });
    });
    connect(MoodSweepModeSuperSlider, &SuperSlider::ValueChanged, this, [this] {
        m_edit.setValue(mood(), MoodColumn::InstrumentMotionType, MoodSweepModeSuperSlider->value());
    });
    connect(MoodSweepTimeSuperSlider, &SuperSlider::ValueChanged, this, [this] {
        m_edit.setValue(mood(), MoodColumn::InstrumentMotionPeriod, MoodSweepTimeSuperSlider->value());
    });
    // The cells whose changes can be undone, with the names their entries carry. A slider added to
    // the page needs a row here besides its ValueChanged handler, which only writes the cell.
    const std::tuple<UndoableSuperSlider*, int, QString> records[] = {
        { KeySuperSlider, MoodColumn::MusicalKey, QStringLiteral("Musical Key (base)") },
        { KeyChangeAmountSuperSlider, MoodColumn::KeyChangeAmount, QStringLiteral("Key Change Amount") },
        { MoodSweepModeSuperSlider, MoodColumn::InstrumentMotionType,
            QStringLiteral("Instrument Motion Type") },
        { MoodSweepTimeSuperSlider, MoodColumn::InstrumentMotionPeriod,
            QStringLiteral("Instrument Motion Period") },
    };
    // The -1 marks a setting of the mood itself rather than of instrument 0 to 2. The capture
    // copies the name into the lambda, so it does not depend on the records array, which ends with
    // this method.
    for (const auto& [slider, column, what] : records)
        bindCell(slider, -1, column, [what = what] { return what; });
    bindCells(MoodsSweepButton, -1, { MoodColumn::InstrumentMotionEnable },
        QStringLiteral("Instrument Motion Enable"));

    // The scales list: a double-click, Return or Enter makes the highlighted
    // scale the edited mood's scale.
    ScalesListbox->events.DoubleClick = [this] { UpdateScalesListbox(ScalesListbox->ListIndex()); };
    // Puts words in place of the arrow. The cell's text is compared with kScaleMark, so the mark
    // must be set from that same constant everywhere; a cell without it, or in another column,
    // answers with an empty string.
    ScalesListbox->events.CellDrawnText = [this](int row, int column) {
        return column == 0 && ScalesListbox->Cell(row, 0) == kScaleMark ? QStringLiteral("Mood's scale")
                                                                        : QString();
    };
    // The key arrives as text: a carriage return or the character with code 3 picks the scale and
    // returns true. Other keys return false and change nothing here.
    ScalesListbox->events.KeyDown = [this](const QString& key) {
        if (key == QStringLiteral("\r") || key == QString(QChar(3))) {
            UpdateScalesListbox(ScalesListbox->ListIndex());
            return true;
        }
        return false;
    };

    // The divider shares the page's height between the two lists.
    ScalesPatternsDivider->control2 = ScalesListbox;
    ScalesPatternsDivider->control1 = NotePatternListbox;
    ScalesPatternsDivider->adjMin = 70;
    ScalesPatternsDivider->adjMax = EditorForm::kPanelHeight - 165;
    ScalesPatternsDivider->theMargin = 40;
    ScalesPatternsDivider->maxHeight = [] { return EditorForm::kMaxHeight; };
    // Follows each move of the divider: the new height goes into the settings, where startup reads
    // it, and the buttons move along with the divider.
    connect(ScalesPatternsDivider, &DividerCanvas::Change, this, [this] {
        ES::ScalesHeight = ScalesPatternsDivider->controlLength;
        layoutScaleButtons();
    });
    // The margin is the scroll position plus the 40 set above: 40 at the top of the page, 140 when
    // it is scrolled down by 100. Both places must use the same 40, or the margin would jump at
    // the first scroll.
    connect(m_window.ScrollBarVert, &QScrollBar::valueChanged, this,
        [this](int v) { ScalesPatternsDivider->theMargin = v + 40; });

    // The setting is flipped first, because UpdateKeyboard opens or closes the window and words
    // the button by what the setting then says.
    connect(KeyboardButton, &ButtonCanvas::Action, this, [this] {
        KeyboardSettings::ShowKeyboard = !KeyboardSettings::ShowKeyboard;
        UpdateKeyboard(false);
    });
    // Notes played into a scale on the piano keyboard show at once; a
    // scale without notes shows a blank.
    connect(&m_edit, &MoodEditing::scaleNotesChanged, this, [this](int scale) {
        // The scale number is used as the row number, which holds because SetupScalesListbox adds
        // the rows in scale order. A number the list has no row for is ignored.
        if (scale >= 0 && scale < ScalesListbox->RowCount()) {
            const QString notes = m_edit.scaleNotesText(scale);
            ScalesListbox->setCell(scale, 2, notes.isEmpty() ? QStringLiteral(" ") : notes);
        }
    });
    wireEditing();
}

void SharedPage::layoutScaleButtons()
{
    // The buttons keep their x and sit 2 pixels below the divider's top, so this has to run after
    // each change of the divider's position.
    const int top = ScalesPatternsDivider->y() + 2;
    AddScaleButtonCanvas->move(AddScaleButtonCanvas->x(), top);
    RemoveScaleButtonCanvas->move(RemoveScaleButtonCanvas->x(), top);
    KeyboardButton->move(KeyboardButton->x(), top);
}

// Brings the keyboard window and its button in line with ShowKeyboard. With quiet true only the
// button is refreshed and no window is opened or closed.
void SharedPage::UpdateKeyboard(bool quiet)
{
    using WindowToggles::ProgramWindow;
    // The piano keyboard is a window of the program's (its slot); without
    // one the button is off.
    const bool available = WindowToggles::hasWindowSlot(ProgramWindow::PianoKeyboard);
    KeyboardButton->setIsEnabled(available);
    if (!quiet && available) {
        const QWidget* piano = WindowToggles::programWindow(ProgramWindow::PianoKeyboard);
        // Closing is asked for whenever the setting is off, while opening is skipped if the window
        // is already visible. A window that exists but is hidden is started up again.
        if (!KeyboardSettings::ShowKeyboard)
            WindowToggles::shutDownWindow(ProgramWindow::PianoKeyboard);
        else if (piano == nullptr || !piano->isVisible())
            WindowToggles::startUpWindow(ProgramWindow::PianoKeyboard);
    }
    // The caption names what the next click does, not the present state: with ShowKeyboard true it
    // reads "Hide Keyboard".
    KeyboardButton->TextLabel
        = KeyboardSettings::ShowKeyboard ? QStringLiteral("Hide Keyboard") : QStringLiteral("Show Keyboard");
    KeyboardButton->setAccessibleName(KeyboardButton->TextLabel);
    // TextLabel is a plain field, and assigning it does not repaint the button.
    KeyboardButton->update();
}

// Rebuilds the list from the core's scales and marks the edited mood's scale. A negative select
// brings that scale to the middle; otherwise the row select is chosen, limited to the last one.
// With 9 scales, a select of 9 gives row 8, which suits a call after the last scale was deleted.
void SharedPage::SetupScalesListbox(int select)
{
    const int mine = m_edit.scale(mood());
    ScalesListbox->DeleteAllRows();
    for (int s = 0; s < m_edit.scaleCount(); ++s) {
        // Rows are added in scale order to an emptied list, so row and scale number are the same;
        // UpdateScalesListbox passes a row straight to setScale. The tag holds the number as well.
        const int row = ScalesListbox->AddRow(QStringList {
            s == mine ? kScaleMark : QStringLiteral(" "), m_edit.scaleName(s), m_edit.scaleNotesText(s) });
        ScalesListbox->setCellTag(row, 0, s);
        ScalesListbox->setCellAlignment(row, 1, 1);
        ScalesListbox->setCellAlignment(row, 2, 1);
    }
    if (select < 0)
        ScalesListbox->setRowInMiddle(mine);
    else
        ScalesListbox->setListIndex(std::min(select, m_edit.scaleCount() - 1));
}

void SharedPage::UpdateScalesListbox(int row)
{
    // Read before setScale overwrites it, since the old scale's row still carries the mark that
    // has to be cleared.
    const int before = m_edit.scale(mood());
    if (row >= 0 && row < ScalesListbox->RowCount()) {
        m_edit.setScale(mood(), row);
        ScalesListbox->HiliteRow(row);
    } else {
        // A row outside the list, such as -1 when nothing is highlighted, changes no scale: the
        // mood's present scale is brought back into view and keeps its mark.
        row = before;
        ScalesListbox->setRowInMiddle(row);
    }
    // The old mark is cleared before the new one is set. If the same scale is picked again, before
    // and row are equal, and the other order would leave it without a mark.
    if (before >= 0 && before < ScalesListbox->RowCount())
        ScalesListbox->setCell(before, 0, QStringLiteral(" "));
    if (row >= 0 && row < ScalesListbox->RowCount())
        ScalesListbox->setCell(row, 0, kScaleMark);
}

void SharedPage::SetupNotePatternListbox()
{
    const QStringList names = MoodEditing::notePatternNames();
    const QStringList texts = MoodEditing::notePatterns();
    NotePatternListbox->DeleteAllRows();
    for (int p = 0; p < names.size(); ++p) {
        // The name list decides the number of rows. value() gives an empty text where at() would
        // fail, so a pattern without a text still gets its row, and row and pattern number stay
        // equal.
        const int row = NotePatternListbox->AddRow(
            QStringList { QString(), QString(), QString(), names.at(p), texts.value(p) });
        NotePatternListbox->setCellTag(row, 0, p);
    }
    // Is -1 when there are no patterns. The loop then skips every instrument, so the limits 0 to
    // last are never used the wrong way round.
    const int last = int(names.size()) - 1;
    int lowest = -1;
    for (int i = 0; i < 3; ++i) {
        if (!m_edit.usesPattern(mood(), i) || last < 0)
            continue;
        // The pattern columns of the three instruments follow one another, so NotePattern + i is
        // that of instrument i. The stored number is limited to the rows there are before a cell
        // is checked.
        const int p = m_edit.wholeLimited(mood(), MoodColumn::NotePattern + i, 0, last);
        NotePatternListbox->setCellCheck(p, i, true);
        // The -1 means none found yet. If instruments 0 and 2 use patterns 7 and 3, lowest goes
        // from -1 to 7 and then to 3, and row 3 is brought to the middle; if no instrument uses a
        // pattern it stays -1 and row 0 is taken.
        lowest = lowest < 0 ? p : std::min(lowest, p);
    }
    if (last >= 0)
        NotePatternListbox->setRowInMiddle(std::max(lowest, 0));
}
