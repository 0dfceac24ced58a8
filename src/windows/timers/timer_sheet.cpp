/*
 * Runs a modal sheet that edits one timer's length, order and two switches, and tells its caller
 * whether the user accepted. The constructor builds and connects the controls, then loads them
 * from the setup. From then on a control's value signal writes m_values, while its Modified signal
 * hands an undo step to the window's history under m_saveCode. exec shows the sheet and blocks in
 * a local event loop until closed is emitted, then returns m_done, which done sets and cancel
 * clears after unwinding the history.
 */
#include "windows/timers/timer_sheet.h"

#include "platform/window_toggles.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_stacking.h"
#include "services/global_methods.h"
#include "services/graphics/text_fitting.h"
#include "services/desktop/window_keyboard.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/quick/quick_parts.h"
#include "windows/timers/timer_parts.h"

#include <QContextMenuEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// The controls sit at fixed places worked out for this size: rows 440 wide with 10 at each side
// make 460, and the buttons end at 160, leaving 10 below.
constexpr int kWidth = 460;
constexpr int kHeight = 170;

} // namespace

TimerSheet::TimerSheet(const TimerSheetSetup& setup, QWidget* parent)
    : UndoWindow(0, parent)
{
    setObjectName(QStringLiteral("TimerSheet"));
    // CustomizeWindowHint drops the default title bar buttons, so the title bar is asked for with
    // its title alone.
    setWindowFlags(Qt::Sheet | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(setup.windowTitle);
    // With a parent, just that window is blocked; without one there is nothing to attach to, so
    // the whole application is.
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    // Closing the sheet must not count as closing the last window, which could end the
    // application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(kWidth, kHeight);
    skipPrompt = true;
    // Must come before setUp, which uses the controls without checking them for null.
    createControls();
    // A sheet: it opens with the focus on the length, the first control and
    // the one it is for, where a stray Space does nothing; it takes none of
    // the menu bar's keys (Undo and Redo are its own).
    WindowKeyboard::setUp(this, { .firstFocus = [this] { return EventTimeSuperSlide; } });
    QuickParts::addEditKeys(this);
    setUp(setup);
    GlobalMethods::SetWindowAlpha(this, 0.9);
}

TimerSheet::~TimerSheet() = default;

void TimerSheet::createControls()
{
    TimerLabel = new QLabel(QStringLiteral("Timer"), this);
    TimerLabel->setObjectName(QStringLiteral("TimerLabel"));
    // Item names are the user's text, so anything that looks like markup is shown literally.
    TimerLabel->setTextFormat(Qt::PlainText);
    TimerLabel->setGeometry(10, 5, 440, 20);
    TimerLabel->setAlignment(Qt::AlignCenter);
    TimerParts::setTextSize(TimerLabel, 16);

    TimerInterval = new QGroupBox(QStringLiteral("Timer Interval"), this);
    TimerInterval->setObjectName(QStringLiteral("TimerInterval"));
    TimerInterval->setGeometry(10, 30, 440, 65);
    TimerParts::setTextSize(TimerInterval, 12);

    EventTimeSuperSlide = new UndoableSuperSlider(TimerInterval);
    EventTimeSuperSlide->setObjectName(QStringLiteral("EventTimeSuperSlide"));
    EventTimeSuperSlide->setGeometry(5, 20, 430, 40);
    // Starting values for the track; setUp later replaces the maximum and the number and tick
    // spacing, but the scale of 1 stays, so value() counts steps and kSlideScale turns them into
    // seconds.
    TimerParts::styleTimeSlider(EventTimeSuperSlide->model(), 720, 1, 120, 10, 2, QStringLiteral("(units)"));
    EventTimeSuperSlide->TextColor = Qt::black;
    EventTimeSuperSlide->TrackSetup();
    connect(EventTimeSuperSlide, &SuperSlider::ValueChanged, this, &TimerSheet::sliderValueChanged);
    // Recording is separate from the value: ValueChanged above keeps m_values current, and this
    // passes on the undo step. m_saveCode is read when the step arrives, so connecting before
    // setUp assigns it is fine.
    connect(EventTimeSuperSlide, &UndoableSuperSlider::Modified, this, [this](const UndoableActionPtr& a) {
        uMgr()->MakeUndo2(a, QStringLiteral("Interval Time"), m_saveCode);
    });

    TimerMode = new UndoableGroupBox(QStringLiteral("Event Order"), this);
    TimerMode->setObjectName(QStringLiteral("TimerMode"));
    TimerMode->setGeometry(10, 100, 240, 45);
    TimerMode->setToolTip(QStringLiteral("Order in which items are selected"));
    TimerParts::setTextSize(TimerMode, 12);
    // The group reports the order change for its three buttons, so the buttons themselves record
    // nothing and just set the value.
    connect(TimerMode, &UndoableGroupBox::Modified, this,
        [this](const UndoableActionPtr& a) { uMgr()->MakeUndo2(a, QStringLiteral("Order"), m_saveCode); });
    const struct {
        const char* text;
        const char* tip;
        // Relative to the group box, not the sheet: the last button ends at 145 + 90 = 235, inside
        // the box's 240.
        QRect place;
    } modes[] = {
        { "Shuffled", "Play the Moods in random order", { 5, 20, 65, 20 } },
        { "In Order", "Play the Moods in the order they are listed", { 75, 20, 65, 20 } },
        { "Checked: ", "Play the Moods in checkmarked order", { 145, 20, 90, 20 } },
    };
    // The position in the table is the stored order: 0 shuffled, 1 in order, 2 checked. Moving an
    // entry would change the meaning of setup.order and changeMode.
    for (int i = 0; i < 3; ++i) {
        auto* b = new UndoableRadioButton(QString::fromLatin1(modes[i].text), TimerMode);
        b->setObjectName(QStringLiteral("modeRadioButton%1").arg(i));
        b->setGeometry(modes[i].place);
        b->setToolTip(QString::fromLatin1(modes[i].tip));
        TimerParts::setTextSize(b, 10);
        // The index is captured by value, because the loop variable is gone by the time a button
        // is pressed.
        connect(b, &UndoableRadioButton::Action, this, [this, i] { m_values.changeMode = i; });
        modeRadioButton[i] = b;
    }

    ChangeAllCheck = new UndoableCheckBox(QStringLiteral("Change All"), this);
    ChangeAllCheck->setObjectName(QStringLiteral("ChangeAllCheck"));
    ChangeAllCheck->setGeometry(260, 100, 95, 20);
    ChangeAllCheck->setToolTip(QStringLiteral("set all rows to this timer interval"));
    TimerOnCheck = new UndoableCheckBox(QStringLiteral("Timer On"), this);
    TimerOnCheck->setObjectName(QStringLiteral("TimerOnCheck"));
    TimerOnCheck->setGeometry(365, 100, 85, 20);
    TimerOnCheck->setToolTip(QStringLiteral("check to turn the Timer on"));
    for (UndoableCheckBox* box : { ChangeAllCheck, TimerOnCheck })
        TimerParts::setTextSize(box, 12);
    connect(ChangeAllCheck, &UndoableCheckBox::Action, this,
        [this] { m_values.ChangeAll = ChangeAllCheck->isChecked(); });
    connect(TimerOnCheck, &UndoableCheckBox::Action, this, [this] { m_values.TimerOn = TimerOnCheck->isChecked(); });
    connect(ChangeAllCheck, &UndoableCheckBox::Modified, this,
        [this](const UndoableActionPtr& a) { uMgr()->MakeUndo2(a, QStringLiteral("Change All"), m_saveCode); });
    connect(TimerOnCheck, &UndoableCheckBox::Modified, this,
        [this](const UndoableActionPtr& a) { uMgr()->MakeUndo2(a, QStringLiteral("Timer On"), m_saveCode); });

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(320, 140, 60, 20);
    CancelButton->setToolTip(QStringLiteral("Cancel changes and close"));
    doneButton = new QPushButton(QStringLiteral("Done"), this);
    doneButton->setObjectName(QStringLiteral("doneButton"));
    doneButton->setGeometry(390, 140, 60, 20);
    doneButton->setToolTip(QStringLiteral("Accept settings and close"));
    doneButton->setDefault(true);
    for (QPushButton* b : { CancelButton, doneButton })
        TimerParts::setTextSize(b, 13);
    connect(doneButton, &QPushButton::clicked, this, &TimerSheet::done);
    connect(CancelButton, &QPushButton::clicked, this, &TimerSheet::cancel);
}

void TimerSheet::setUp(const TimerSheetSetup& setup)
{
    m_saveCode = setup.saveCode;
    const QString title = setup.titlePrefix + setup.itemName;
    // The width and the size 16 match the label made in createControls; change them together, or
    // the shortened title will no longer fit. The full title goes to the accessible name.
    TimerLabel->setText(GlobalMethods::TruncString(title, TimerLabel->width(), true, QStringLiteral("System"), 16));
    TimerLabel->setAccessibleName(title);
    // Program changes: the values follow through the Action handlers, and
    // nothing is recorded.
    ChangeAllCheck->setChecked(setup.changeAll);
    // An order outside 0 to 2 would index past the button array, so it falls back to 0; 3 or -1
    // both select the first button.
    const int order = setup.order >= 0 && setup.order <= 2 ? setup.order : 0;
    modeRadioButton[order]->setChecked(true);
    m_values.changeMode = order;
    TimerMode->initButtons(modeRadioButton[order]);
    // Replaces the third button's first text with a check mark and the count, for example "Marked:
    // 4" after the mark.
    modeRadioButton[2]->setText(QString(QChar(0x2713)) + QStringLiteral("Marked: ") + QString::number(setup.markedCount));
    TimerOnCheck->setChecked(setup.timerOn);
    // Stored directly as well, since setting a box to the state it already has signals no change:
    // a new box is unchecked, so a false setting would not be reported.
    m_values.ChangeAll = setup.changeAll;
    m_values.TimerOn = setup.timerOn;
    TimerInterval->setTitle(setup.lengthName + QStringLiteral(" (") + setup.lengthUnit + QLatin1Char(')'));
    TimerMode->setTitle(setup.orderCaption);
    setToolTip(setup.helpText);
    SliderModel& s = EventTimeSuperSlide->model();
    // Set before the value, because sliderValueChanged builds its caption from the units.
    s.units = QStringLiteral("mm:ss");
    EventTimeSuperSlide->SetValueNoUndo(std::max(0, setup.seconds) / kSlideScale);
    // The track reads 0 to 120 minutes, a number every 20 and a tick every 4.
    s.Maximum = 7200 / kSlideScale;
    // The numbers count minutes while the maximum counts steps; both ends agree because 7200
    // seconds are 120 minutes.
    s.StartDigit = 0;
    s.EndDigit = 120;
    s.DigitSpacing = s.EndDigit / 6;
    s.TickSpacing = s.DigitSpacing / 5;
    // The model was changed in place, so the track has to be laid out again.
    EventTimeSuperSlide->TrackSetup();
    // Heard inside its panel ("Play Length (minutes)") by what it sets, its
    // value as the time drawn over the track ("01:00 (mm:ss)"): the
    // panel's unit is the track's numbers', not the value's.
    EventTimeSuperSlide->setAccessibleName(setup.lengthName);
    EventTimeSuperSlide->setAccessibleDescription(setup.helpText);
    EventTimeSuperSlide->update();
}

void TimerSheet::sliderValueChanged()
{
    m_values.TimerSetting = EventTimeSuperSlide->value() * kSlideScale;
    // The time drawn over the track is the value itself.
    const QString shown = GlobalMethods::MinSec(m_values.TimerSetting) + QStringLiteral(" (")
        + EventTimeSuperSlide->model().units + QStringLiteral(")");
    EventTimeSuperSlide->setCaption({}, shown);
}

bool TimerSheet::exec()
{
    QEventLoop loop;
    connect(this, &TimerSheet::closed, &loop, &QEventLoop::quit);
    // Cleared before showing, so a close that does not go through done returns false, also when
    // the sheet is run again.
    m_done = false;
    show();
    raise();
    KeyboardRequests::askFor(this);
    // If the sheet was already closed while being shown, closed has come and gone, and a loop
    // started now would have nothing to end it.
    if (isVisible())
        loop.exec();
    return m_done;
}

void TimerSheet::done()
{
    // Set before closing, so whoever hears closed already finds the final answer.
    m_done = true;
    close();
}

void TimerSheet::cancel()
{
    // Every change goes back, and both files are written with the values
    // from before the sheet.
    UnwindChanges();
    m_done = false;
    close();
}

QStringList TimerSheet::contextItems() const
{
    return { QStringLiteral("Help") };
}

void TimerSheet::contextMenuAction(const QString& text)
{
    if (text.toLower() == QLatin1String("help"))
        WindowToggles::callForHelp(6, 1, this);
}

void TimerSheet::contextMenuEvent(QContextMenuEvent* event)
{
    TimerParts::showContextMenu(this, event, contextItems(), [this](const QString& item) { contextMenuAction(item); });
}

void TimerSheet::keyPressEvent(QKeyEvent* event)
{
    // The keys run the same two methods as the buttons, so cancelling from the keyboard unwinds
    // the changes too.
    answerDialogKeys(
        event, [this] { done(); }, [this] { cancel(); });
}

void TimerSheet::onClose()
{
    // This ends the loop in exec; without it exec would not return after the sheet has gone.
    Q_EMIT closed();
}
