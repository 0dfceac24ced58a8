/*
 * Runs the sheet that edits the sleep and wake timers kept by the core's TimedPlay. User changes
 * go to the core as they are made, and the core's signals bring the resulting state back into the
 * panels, so the core's events are the reference and the controls only mirror them. The
 * constructor builds and connects the controls; startUp must follow to load the values, show the
 * sheet and report it open. Done and Cancel both end in allDone, which writes the last times and
 * reports it closed; Cancel unwinds the changes first.
 */
#include "windows/sleepwake/sleep_wake_timer_window.h"

#include "controls/widgets/form_label.h"
#include "core/timed_play.h"
#include "services/desktop/window_stacking.h"
#include "services/desktop/window_keyboard.h"
#include "timectl/repeat_time_control.h"
#include "timectl/time_edit_field.h"
#include "timectl/timer_controls.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/widgets/undoable_slider.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace {

// Set by startUp, not by the constructor, so a window that was only built is not found by
// openSheet. The guarded pointer turns null by itself when the window is deleted.
QPointer<SleepWakeTimerWindow>& sheet()
{
    static QPointer<SleepWakeTimerWindow> window;
    return window;
}

const char* const kOnOffTag = "Start or stop the timer. If \"On,\" then the timer controls are disabled.";

// Copies the widget's own font, so only the size changes. A size in pixels rather than points
// keeps the text in step with the fixed pixel geometry used throughout the form.
QFont pixelFont(const QWidget* w, int pixels)
{
    QFont f = w->font();
    f.setPixelSize(pixels);
    return f;
}

// A check box whose caption takes two lines in its 30-point height; the
// accessible name is the caption on one line.
UndoableCheckBox* formCheck(QWidget* parent, const char* name, QRect place, const QString& caption, const QString& tag)
{
    auto* box = new UndoableCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(place);
    box->setFont(pixelFont(box, 10));
    // The break is the first space at or after four characters before the middle. "Link Wake
    // On/Off with Sleep On/Off" has 34 characters, so the search starts at 13, finds the space at
    // 16 and splits into "Link Wake On/Off" and "with Sleep On/Off". Without a space there, the
    // caption stays on one line.
    const int cut = caption.indexOf(QLatin1Char(' '), caption.size() / 2 - 4);
    box->setText(cut > 0 ? caption.left(cut) + QLatin1Char('\n') + caption.mid(cut + 1) : caption);
    box->setAccessibleName(caption);
    box->setToolTip(tag);
    return box;
}

} // namespace

// Leaves the controls with placeholder values; nothing is read from the core until startUp. The
// hooks may be empty, and each is tested before it is called.
SleepWakeTimerWindow::SleepWakeTimerWindow(TimedPlay& timedPlay, Hooks hooks, QWidget* parent)
    : UndoWindow(0, parent)
    , m_timedPlay(timedPlay)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("SleepWakeTimerWindow"));
    setWindowTitle(QStringLiteral("Sleep Timer"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Window modality blocks the parent window and its ancestors, so it depends on the parent
    // startUp sets before showing the sheet.
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(530, 300);
    skipPrompt = true;
    build();
    // It opens with the focus in the wake panel's time field, at the part
    // of it last used, in the mode it shows ("At:" or "In:"). A sheet: it
    // takes none of the menu bar's keys.
    WindowKeyboard::setUp(this, { .firstFocus = [this]() -> QWidget* {
        // Reads timeMode when called rather than here, since startUp loads the mode after
        // construction: 1 picks the et() field, any other value the tod() field.
        UndoableTimeControl* field
            = wakeTimeControl->timeMode == 1 ? wakeTimeControl->et() : wakeTimeControl->tod();
        return field->time(field->timeIndex);
    } });
}

// Covers a window destroyed without allDone, for example together with its parent: the core was
// given a clock callback that captures this window and has to hear that the sheet is gone. After
// allDone, m_closing is set and the core already knows.
SleepWakeTimerWindow::~SleepWakeTimerWindow()
{
    if (!m_closing)
        m_timedPlay.setSheetOpen(false);
}

SleepWakeTimerWindow* SleepWakeTimerWindow::openSheet()
{
    return sheet().data();
}

// Every Modified signal connected in build ends here, so those changes share this window's one
// undo stack.
void SleepWakeTimerWindow::record(const UndoableActionPtr& action, const QString& what)
{
    uMgr()->MakeUndo2(action, what, UndoStack::kSavePrefs);
}

// Makes the controls first and connects them afterwards, so the starting values given here set off
// none of this window's handlers. All are children of the window and are deleted with it. The
// connections are in place before startUp loads the real values, so loading can run the handlers.
void SleepWakeTimerWindow::build()
{
    sleepTimeLabel = FormKit::label(this, { 20, 14, 240, 20 }, QStringLiteral("Set Timer"),
        { .pixels = 16, .align = Qt::AlignHCenter }, "sleepTimeLabel");
    wakeTimeLabel = FormKit::label(this, { 270, 14, 240, 20 }, QStringLiteral("Set Timer"),
        { .pixels = 16, .align = Qt::AlignHCenter }, "wakeTimeLabel");

    sleepTimeControl = new TimerControls(this);
    sleepTimeControl->setObjectName(QStringLiteral("sleepTimeControl"));
    sleepTimeControl->setGeometry(20, 45, 240, 100);
    sleepTimeControl->setAccessibleName(QStringLiteral("Sleep time"));
    sleepTimeControl->setTimerName(QStringLiteral("Sleep"));
    wakeTimeControl = new TimerControls(this);
    wakeTimeControl->setObjectName(QStringLiteral("wakeTimeControl"));
    wakeTimeControl->setGeometry(270, 45, 240, 100);
    wakeTimeControl->setAccessibleName(QStringLiteral("Wake time"));
    wakeTimeControl->setTimerName(QStringLiteral("Wake"));

    // Makes one Off/On pair and fills the caller's array. The positions carry meaning: 0 is Off
    // and 1 is On, and both the Action handlers and setSleepWakeOnOffButtons rely on that.
    const auto onOffPair = [this](const char* boxName, int left, const char* labelName, const QString& caption,
                               std::array<UndoableRadioButton*, 2>& buttons, const QString& who) {
        auto* box = new UndoableGroupBox(this);
        box->setObjectName(QLatin1String(boxName));
        box->setGeometry(left, 150, 145, 30);
        box->setFont(pixelFont(box, 10));
        box->setToolTip(QString::fromLatin1(kOnOffTag));
        box->setAccessibleName(who + QStringLiteral(" timer on or off"));
        FormKit::label(box, { 5, 5, 40, 20 }, caption, { .pixels = 12, .align = Qt::AlignRight }, labelName);
        const QRect places[2] = { { 50, 5, 45, 20 }, { 100, 5, 40, 20 } };
        const QString texts[2] = { QStringLiteral("Off"), QStringLiteral("On") };
        for (int i = 0; i < 2; ++i) {
            auto* b = new UndoableRadioButton(texts[i], box);
            // For who "Sleep" and i 1 this gives "SleepEventTimerOnOffButton1".
            b->setObjectName(QStringLiteral("%1EventTimerOnOffButton%2").arg(who).arg(i));
            b->setGeometry(places[i]);
            b->setFont(pixelFont(b, 12));
            b->setAccessibleName(who + QLatin1Char(' ') + texts[i]);
            buttons[static_cast<size_t>(i)] = b;
        }
        connect(box, &UndoableGroupBox::Modified, this,
            [this](const UndoableActionPtr& a) { record(a, QStringLiteral("On/Off")); });
        return box;
    };
    SleepOnOffGroupBox = onOffPair(
        "SleepOnOffGroupBox", 20, "sleepOnOffLabel", QStringLiteral("Sleep:"), SleepEventTimerOnOffButton, QStringLiteral("Sleep"));
    rtControl = new RepeatTimeControl(this);
    rtControl->setObjectName(QStringLiteral("rtControl"));
    rtControl->setGeometry(170, 150, 190, 80);
    rtControl->setToolTip(QStringLiteral("Repeat interval"));
    rtControl->setAccessibleName(QStringLiteral("Repeat interval"));
    WakeOnOffGroupBox = onOffPair(
        "WakeOnOffGroupBox", 365, "wakeOnOffLabel", QStringLiteral("Wake:"), WakeEventTimerOnOffButton, QStringLiteral("Wake"));

    LinkSleepWakeCheck = formCheck(this, "LinkSleepWakeCheck", { 20, 190, 125, 30 },
        QStringLiteral("Link Wake On/Off with Sleep On/Off"),
        QStringLiteral("Check to link the Wake On/Off button to the Sleep On/Off button"));
    sleepWakeComputerCheck = formCheck(this, "sleepWakeComputerCheck", { 365, 190, 145, 30 },
        QStringLiteral("Sleep/Wake computer (requires authentication)"),
        QStringLiteral("Check to have the computer sleep and wake up from sleep when GlimWaver sleeps and wakes up "
                       "(requires an admin password)"));

    sleepWakeFadeTime = new UndoableSuperSlider(this);
    sleepWakeFadeTime->setObjectName(QStringLiteral("sleepWakeFadeTime"));
    SliderModel& m = sleepWakeFadeTime->model();
    // The range is in seconds: the slider's value goes to setSleepFadeTime without conversion, so
    // the model has to keep working in that unit.
    m.Minimum = 0;
    m.Maximum = 120;
    m.valueScaleFactor = 1.0;
    m.displayScaleFactor = 1.0;
    m.LogValue = false;
    m.TickDigits = true;
    m.StartDigit = 0;
    m.EndDigit = 120;
    m.DigitSpacing = 20;
    m.DigitSize = 10;
    m.TickMarks = false;
    m.TickSpacing = 10;
    m.small = true;
    m.PointsDownRight = true;
    m.showValue = true;
    m.HasLabel = true;
    m.Label = QStringLiteral("Sound Fade Time (seconds)");
    m.units = QStringLiteral(" sec");
    m.LiveScroll = true;
    m.TextSize = 13;
    sleepWakeFadeTime->useTextColor = true;
    sleepWakeFadeTime->TextColor = Qt::black;
    sleepWakeFadeTime->setGeometry(20, 240, 338, 40);
    sleepWakeFadeTime->setToolTip(QStringLiteral("Set the sleep fade down and wake fade up time (in seconds)"));
    sleepWakeFadeTime->setAccessibleName(QStringLiteral("Sound Fade Time (seconds)"));
    // A starting value until startUp loads the core's fade time; ValueChanged is not connected
    // yet, so this 60 does not reach the core.
    sleepWakeFadeTime->SetStartValue(60);
    sleepWakeFadeTime->TrackSetup();

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(380, 260, 60, 20);
    CancelButton->setFont(pixelFont(CancelButton, 13));
    CancelButton->setToolTip(QStringLiteral("Cancel changes and close"));
    doneButton = new QPushButton(QStringLiteral("Done"), this);
    doneButton->setObjectName(QStringLiteral("doneButton"));
    doneButton->setGeometry(450, 260, 60, 20);
    doneButton->setFont(pixelFont(doneButton, 13));
    doneButton->setToolTip(QStringLiteral("Accept settings and close"));
    doneButton->setDefault(true);

    connect(doneButton, &QPushButton::clicked, this, [this] { allDone(); });
    // Unwinding has to come before allDone, which reads the panels, writes to the core and closes.
    // The display modes are therefore stored after a Cancel too.
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        UnwindChanges();
        allDone();
    });
    // Modified carries the undo step, while Action or ValueChanged carries the effect. They are
    // connected separately, so a control needs both to be undoable and to reach the core.
    connect(sleepWakeComputerCheck, &UndoableCheckBox::Modified, this,
        [this](const UndoableActionPtr& a) { record(a, QStringLiteral("Sleep/Wake Computer")); });
    // The hook runs only when userChecked is set, so that loading the option in startUp does not
    // count as the user's choice.
    connect(sleepWakeComputerCheck, &UndoableCheckBox::Action, this, [this] {
        if (sleepWakeComputerCheck->userChecked && m_hooks.wakeCheck)
            m_hooks.wakeCheck(sleepWakeComputerCheck->isChecked());
    });
    connect(LinkSleepWakeCheck, &UndoableCheckBox::Modified, this,
        [this](const UndoableActionPtr& a) { record(a, QStringLiteral("Link Wake with Sleep")); });
    connect(LinkSleepWakeCheck, &UndoableCheckBox::Action, this, [this] { LinkSleepWakeCheck_Action(); });
    connect(sleepWakeFadeTime, &UndoableSuperSlider::Modified, this,
        [this](const UndoableActionPtr& a) { record(a, QStringLiteral("Fade Time")); });
    connect(sleepWakeFadeTime, &UndoableSuperSlider::ValueChanged, this, [this] { sleepWakeFadeTime_ValueChanged(); });
    // A change made elsewhere (the preferences window) shows here too.
    connect(&m_timedPlay, &TimedPlay::sleepFadeTimeChanged, this,
        [this](int seconds) { sleepWakeFadeTime->SetValueNoUndo(seconds); });
    connect(&m_timedPlay, &TimedPlay::computerSleepAllowedChanged, this, &SleepWakeTimerWindow::setComputerOption);
    connect(rtControl, &RepeatTimeControl::updateTime, this,
        [this](double eventTime, double seconds) { rtControl_updateTime(eventTime, seconds); });
    // An entered interval also becomes the default repeat time, apart from the repeat of these two
    // timers, which goes through updateTime.
    connect(rtControl, &RepeatTimeControl::intervalEntered, &m_timedPlay, &TimedPlay::setDefaultRepeatTime);
    // The panels edit copies of the events and hand every time they set to
    // the core, whose announcements load the copies again.
    connect(sleepTimeControl, &TimerControls::eventTimeChanged, &m_timedPlay, &TimedPlay::setSleepTime);
    connect(wakeTimeControl, &TimerControls::eventTimeChanged, &m_timedPlay, &TimedPlay::setWakeTime);
    // Either announcement reloads both panels, so a change to one timer that also alters the other
    // shows on both sides.
    connect(&m_timedPlay, &TimedPlay::sleepWakeTimesChanged, this, &SleepWakeTimerWindow::loadEvents);
    connect(&m_timedPlay, &TimedPlay::sleepWakeEventsChanged, this, &SleepWakeTimerWindow::loadEvents);
    for (int i = 0; i < 2; ++i) {
        connect(SleepEventTimerOnOffButton[static_cast<size_t>(i)], &UndoableRadioButton::Action, this,
            [this, i] { SleepEventTimerOnOffButton_Action(i); });
        connect(WakeEventTimerOnOffButton[static_cast<size_t>(i)], &UndoableRadioButton::Action, this,
            [this, i] { WakeEventTimerOnOffButton_Action(i); });
    }
    // The status replaces the "Set Timer" title, which stands only until the panel first reports
    // one.
    connect(sleepTimeControl, &TimerControls::eventStatus, this, [this](const QString& text) {
        sleepTimeLabel->setText(QStringLiteral("Sleep ") + text);
        update();
    });
    connect(wakeTimeControl, &TimerControls::eventStatus, this, [this](const QString& text) {
        wakeTimeLabel->setText(QStringLiteral("Wake ") + text);
        update();
    });
}

// Fills the sheet from the core in a fixed order: events before the panels are initialised, then
// the repeat interval, then the link and buttons, and only then is the window shown.
void SleepWakeTimerWindow::startUp(QWidget* parent)
{
    // The parent is changed with the present window flags passed along, because the one-argument
    // setParent clears the window flags and would embed the sheet in its parent. Reparenting also
    // hides a widget, so it has to precede show.
    sheet() = this;
    if (parent != nullptr && parentWidget() != parent)
        setParent(parent, windowFlags());
    // 1. The fade: the slider limits it, and its ValueChanged writes it back.
    sleepWakeFadeTime->setValue(m_timedPlay.sleepFadeTime());
    // 2. The option, as a program change.
    sleepWakeComputerCheck->setChecked(m_timedPlay.computerSleepAllowed());
    // 3-5. The panels on the events as they stand.
    loadEvents();
    sleepTimeControl->setToolTip(QStringLiteral("Set sleep time"));
    // Each timeMode is set before that panel's init and setTime, so both run in the mode the core
    // remembers. allDone stores the modes again.
    sleepTimeControl->timeMode = m_timedPlay.sleepTimeDisplayMode();
    wakeTimeControl->setToolTip(QStringLiteral("Set wakeup time"));
    wakeTimeControl->timeMode = m_timedPlay.wakeTimeDisplayMode();
    sleepTimeControl->init();
    sleepTimeControl->setTime();
    wakeTimeControl->init();
    wakeTimeControl->setTime();
    // The "Now:" rows show the time from the start, not after the first tick.
    sleepTimeControl->DisplayCurrentTime();
    wakeTimeControl->DisplayCurrentTime();
    // 6-7. One repeat interval for both timers.
    UndoableTimeControl* repeat = rtControl->repeatControl();
    // The sleep event's interval stands for both timers, since an edit here is written back as one
    // shared repeat.
    repeat->setSecondsLeft(m_timedPlay.sleepEvent().EventInterval);
    repeat->setEventTime();
    repeat->timeIndex = 0;
    // 8. The link, and both pairs from the timers (also when the box's
    // value does not change and it raises nothing).
    LinkSleepWakeCheck->setChecked(m_timedPlay.sleepWakeLinked());
    LinkSleepWakeCheck_Action();
    // 9. The focus as it opens: the window's plan.
    const auto clock = [this] {
        // Captures this window, so the core must be told the sheet is closed before the window
        // goes; allDone and the destructor see to that.
        sleepTimeControl->DisplayCurrentTime();
        wakeTimeControl->DisplayCurrentTime();
    };
    // 10-11.
    show();
    GlobalMethods::SetWindowAlpha(this, 0.9);
    // Comes last, so the clock callback is handed over only when the panels it updates are loaded.
    m_timedPlay.setSheetOpen(true, clock);
}

// The one orderly way out, shared by Done and Cancel. The flag is set before anything else, so a
// second call does nothing and the destructor does not report the closing again.
void SleepWakeTimerWindow::allDone()
{
    if (m_closing)
        return;
    m_closing = true;
    m_timedPlay.setTimeDisplayModes(sleepTimeControl->timeMode, wakeTimeControl->timeMode);
    // Only the remaining seconds come from the panel's field; the event time is passed back as the
    // core holds it. Both timers are written before the sheet is reported closed, so the core has
    // the final values by then.
    m_timedPlay.setSleepTime(m_timedPlay.sleepEvent().EventTime, sleepTimeControl->et()->secondsLeft());
    m_timedPlay.setWakeTime(m_timedPlay.wakeEvent().EventTime, wakeTimeControl->et()->secondsLeft());
    m_timedPlay.setSheetOpen(false);
    close();
}

// Runs for both buttons of the pair but acts only on a user's choice. When linked, choosing On
// (index 1) switches the sleep timer in the core, sets both panels on, then selects both pairs
// from the core's events. Unlinked, the click has already moved its own pair and the wake side
// stays as it is.
void SleepWakeTimerWindow::SleepEventTimerOnOffButton_Action(int index)
{
    UndoableRadioButton* button = SleepEventTimerOnOffButton[static_cast<size_t>(index)];
    if (!button->userChecked)
        return;
    const bool on = index == 1;
    const bool linked = m_timedPlay.sleepWakeLinked();
    m_timedPlay.setSleepOn(on);
    sleepTimeControl->setTimerState(on);
    if (linked) {
        wakeTimeControl->setTimerState(on);
        setSleepWakeOnOffButtons();
    }
}

// The same from the wake side: a link carries the choice back to the sleep panel, so either pair
// can drive both timers. The wake panel itself is set last, linked or not.
void SleepWakeTimerWindow::WakeEventTimerOnOffButton_Action(int index)
{
    UndoableRadioButton* button = WakeEventTimerOnOffButton[static_cast<size_t>(index)];
    if (!button->userChecked)
        return;
    const bool on = index == 1;
    const bool linked = m_timedPlay.sleepWakeLinked();
    m_timedPlay.setWakeOn(on);
    if (linked) {
        sleepTimeControl->setTimerState(on);
        setSleepWakeOnOffButtons();
    }
    wakeTimeControl->setTimerState(on);
}

void SleepWakeTimerWindow::LinkSleepWakeCheck_Action()
{
    // Linking, the wake timer takes the sleep timer's state the way its own
    // On/Off would give it: a wake timer switched on this way gets a fresh
    // event time and status, never a stale time that fires on closing.
    const bool differed = m_timedPlay.wakeEvent().On != m_timedPlay.sleepEvent().On;
    // The difference is taken before this call, because linking may itself change the wake event
    // in the core and hide that the two disagreed.
    m_timedPlay.setSleepWakeLinked(LinkSleepWakeCheck->isChecked());
    // With sleep on and wake off, ticking the box sets the wake panel on. If they already agree,
    // the wake panel is left alone and keeps its time; unticking changes neither timer here.
    if (LinkSleepWakeCheck->isChecked() && differed)
        wakeTimeControl->setTimerState(m_timedPlay.sleepEvent().On);
    setSleepWakeOnOffButtons();
}

// Selects the buttons from the core's events rather than from the last click, so both pairs show
// what the core settled on. This is a selection by the program; the userChecked test in the two
// Action handlers keeps such selections from switching the timers again.
void SleepWakeTimerWindow::setSleepWakeOnOffButtons()
{
    const auto select = [](bool on, std::array<UndoableRadioButton*, 2>& pair, UndoableGroupBox* box) {
        UndoableRadioButton* b = pair[on ? 1 : 0];
        b->setChecked(true);
        box->initButtons(b);
    };
    select(m_timedPlay.sleepEvent().On, SleepEventTimerOnOffButton, SleepOnOffGroupBox);
    select(m_timedPlay.wakeEvent().On, WakeEventTimerOnOffButton, WakeOnOffGroupBox);
}

// Also reached when startUp loads the slider, so a stored fade beyond the slider's range is
// replaced by the limited value: 150 would go back as 120.
void SleepWakeTimerWindow::sleepWakeFadeTime_ValueChanged()
{
    m_timedPlay.setSleepFadeTime(sleepWakeFadeTime->value());
}

// The event time is ignored; only the length of the interval counts, and one call sets it for both
// timers.
void SleepWakeTimerWindow::rtControl_updateTime(double /*eventTime*/, double seconds)
{
    m_timedPlay.setSleepWakeRepeat(seconds);
}

// Called by startUp and on the core's announcements. Refreshing the status makes the panels report
// their text, which the labels above them then show.
void SleepWakeTimerWindow::loadEvents()
{
    // The fields keep what they show (the user may be typing in one); the
    // status lines follow.
    sleepTimeControl->loadTimer(m_timedPlay.sleepEvent());
    wakeTimeControl->loadTimer(m_timedPlay.wakeEvent());
    sleepTimeControl->DisplayEventStatus();
    wakeTimeControl->DisplayEventStatus();
}

void SleepWakeTimerWindow::setComputerOption(bool on)
{
    // Silences the box until the function returns, so a change that came from the core is neither
    // recorded as an undo step nor passed to the wakeCheck hook.
    const QSignalBlocker quiet(sleepWakeComputerCheck);
    sleepWakeComputerCheck->setChecked(on);
}

// Numbers the time fields from 0 to 4: two for sleep, two for wake, then the repeat interval,
// which also answers any other number.
UndoableTimeControl* SleepWakeTimerWindow::focusStop(int h) const
{
    switch (h) {
    case 0:
        return sleepTimeControl->tod();
    case 1:
        return sleepTimeControl->et();
    case 2:
        return wakeTimeControl->tod();
    case 3:
        return wakeTimeControl->et();
    default:
        return rtControl->repeatControl();
    }
}

// Returns the first field that has the focus. A result of 0 means either the first sleep field or
// none of the five.
int SleepWakeTimerWindow::whoHasFocus() const
{
    for (int h = 0; h < 5; ++h) {
        if (focusStop(h)->focusIsHere())
            return h;
    }
    return 0;
}

// Keys that a focused child leaves unhandled arrive here. Clicking the buttons, instead of closing
// directly, keeps one path for mouse and keyboard, so Escape unwinds the changes just as Cancel
// does.
void SleepWakeTimerWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        doneButton->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        CancelButton->click();
        return;
    }
    UndoWindow::keyPressEvent(event);
}

// Waits until the menu closes; dismissing it gives a null action. The choice is matched by its
// text, so a new caption needs the comparison changed with it.
void SleepWakeTimerWindow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Help"));
    const QAction* chosen = menu.exec(event->globalPos());
    if (chosen != nullptr && chosen->text().toLower() == QLatin1String("help") && m_hooks.help)
        m_hooks.help(6, 2);
}
