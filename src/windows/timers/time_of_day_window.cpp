/*
 * Edits the play schedule: a list of rows, each a mood with start, repeat and minimum play time,
 * above panels that set these values for a new or a highlighted row. What the time panels set goes
 * to TimedPlay, whose signals bring it back through loadEvent(). startUp() opens the schedule,
 * fills the list and shows the window. setSched() and deleteEvents() change rows and have
 * setupEventList() rebuild the list, whose highlight feeds the panels through eventListChange()
 * and updateControls(). The list, the pop-up and the handlers of mood changes share myMoodNum, the
 * chosen mood's number or -1.
 */
#include "windows/timers/time_of_day_window.h"

#include "controls/drawn/button_canvas.h"
#include "controls/drawn/button_style.h"
#include "controls/listbox/listbox_plus.h"
#include "controls/widgets/add_remove_buttons.h"
#include "controls/widgets/form_label.h"
#include "controls/widgets/told_changes.h"
#include "core/glimwaver_core.h"
#include "engine/timing/event_timer.h"
#include "platform/window_toggles.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_stacking.h"
#include "services/global_methods.h"
#include "services/my_msg.h"
#include "services/desktop/window_keyboard.h"
#include "state/text_file_values.h"
#include "timectl/repeat_time_control.h"
#include "timectl/timer_controls.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/player/history_numbers.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/quick/quick_parts.h"
#include "windows/timers/timer_parts.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The window edges a control keeps its distance to, as bits to combine. Left and right together
// stretch it, right alone moves it, and without the right or bottom bit it keeps its place in that
// direction.
enum Lock { L = 1, T = 2, R = 4, B = 8 };

// "dd/h:mm:ss AM": whole days from today, then the 12-hour start.
QString startText(double start, double now)
{
    // Day numbers are subtracted, not the times themselves: with now at 86000 and start at 86500
    // this gives 1 - 0 = 1, shown as "01/", though only 500 seconds lie between them.
    const double days = std::floor(start / 86400) - std::floor(now / 86400);
    return QStringLiteral("%1/").arg(static_cast<int>(days), 2, 10, QLatin1Char('0'))
        + GlobalMethods::longTime12US(TextFileValues::FromTotalSeconds(start));
}

} // namespace

TimeOfDayWindow::TimeOfDayWindow(GlimWaverCore& core, QWidget* parent)
    : UndoWindow(0, parent)
    , m_core(core)
    , m_schedule(core.schedule())
{
    setObjectName(QStringLiteral("TimeOfDayWindow"));
    setWindowFlags(Qt::Sheet | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Mood Play Time"));
    // With a parent only that window and those above it are blocked; without one the whole
    // application is.
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    setAttribute(Qt::WA_QuitOnClose, false);
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(32000, 32000);
    skipPrompt = true;
    createControls();
    // The moods as other windows change them while this one is open.
    MoodStore& moods = m_core.moods();
    // These three refresh names only. The connections below pass true and rebuild the list,
    // because the mood numbers kept in its cells may no longer fit.
    connect(&moods, &MoodStore::moodAdded, this, [this](int) { followMoods(false); });
    connect(&moods, &MoodStore::moodChanged, this, [this](int) { followMoods(false); });
    connect(&moods, &MoodStore::moodsReplaced, this, [this] { followMoods(false); });
    connect(&moods, &MoodStore::moodsDeleted, this, [this](const QList<int>& deleted, int countBefore) {
        // The number is corrected first, since followMoods() uses it to choose the pop-up's item
        // and the row to highlight.
        myMoodNum = MoodStore::numberAfterDeleting(myMoodNum, deleted, countBefore);
        followMoods(true);
    });
    // Another mood file: its own moods under the numbers, none of them chosen.
    connect(&m_core.stateEvents(), &StateEvents::moodTableReplaced, this, [this] {
        myMoodNum = -1;
        followMoods(true);
    });
    connect(&m_core.stateEvents(), &StateEvents::scheduleRowsRead, this, [this] { followMoods(true); });
    // The pop-up's entries name moods by their numbers.
    HistoryNumbers::follow(*uMgr(), moods, MoodStore::Numbered::Moods);
    // A sheet: it opens with the focus on the mood pop-up, the mood of a
    // new row, and takes none of the menu bar's keys (Undo and Redo are its
    // own).
    WindowKeyboard::setUp(this, { .firstFocus = [this] { return MoodSelectBox; } });
    QuickParts::addEditKeys(this);
    resize(kWidth, kHeight);
    GlobalMethods::SetWindowAlpha(this, 0.9);
}

// m_closing tells whether onClose() has already given the schedule back.
TimeOfDayWindow::~TimeOfDayWindow()
{
    // A window destroyed without closing never holds the schedule.
    if (!m_closing && m_schedule.windowOpen())
        m_schedule.setWindowOpen(false);
    // The base class takes the focus from the pop-up menu after this
    // window's part is gone: its LostFocus must not reach getMood() then.
    MoodSelectBox->disconnect(this);
}

void TimeOfDayWindow::place(QWidget* widget, QRect designPlace, int locks)
{
    widget->setGeometry(designPlace);
    // The design rectangle is kept rather than the current one. resizeEvent() starts from it every
    // time, so repeated resizing adds up no error.
    m_placed.push_back({ widget, designPlace, locks });
}

void TimeOfDayWindow::createControls()
{
    WindowTitle = FormKit::label(this, QStringLiteral("Scheduled Play Time"),
        { .pixels = 16, .align = Qt::AlignHCenter, .plainText = true }, "WindowTitle");
    place(WindowTitle, { 10, 5, 445, 20 }, L | T | R);

    eventList = new ListboxPlus(this);
    eventList->setObjectName(QStringLiteral("eventList"));
    place(eventList, { 10, 30, 445, 150 }, L | T | R | B);
    eventList->setColumnCount(4);
    eventList->setHasHeading(true);
    const char* headings[] = { "Next Mood Play Event", "Start Day/Time", "Repeat Every", "Min Play Time" };
    for (int c = 0; c < 4; ++c) {
        eventList->setHeading(c, QString::fromLatin1(headings[c]));
        eventList->setColumnAlignment(c, ListboxTypes::AlignCenter);
    }
    eventList->setColumnWidths(QStringLiteral("40%, 22%, 18%, *"));
    eventList->setSelectionType(Listbox::SelectionMultiple);
    // The first number is greater than the last, so the range between them holds no column.
    eventList->firstEditCol = 999;
    eventList->lastEditCol = -1;
    eventList->setSortedColumn(-1);
    // The lists' shared text size, and with it the row height.
    eventList->updateTextSize();
    connect(&m_core.stateEvents(), &StateEvents::fontSizeChanged, eventList, [this] { eventList->updateTextSize(); });
    eventList->setToolTip(QStringLiteral("A list of Moods and their start times and repeat intervals"));
    eventList->setAccessibleName(QStringLiteral("Scheduled Moods"));
    eventList->setAccessibleDescription(eventList->toolTip());
    eventList->events.Change = [this] { eventListChange(); };
    // Characters 8 and 127 are backspace and delete. Either one removes the highlighted rows,
    // after the question in deleteEvents().
    eventList->events.KeyDown = [this](const QString& key) {
        if (key == QString(QChar(8)) || key == QString(QChar(127))) {
            Clear();
            return true;
        }
        return false;
    };
    eventList->events.ConstructContextualMenu = [this](QMenu& menu, int, int) {
        for (const QString& item : contextItems()) {
            if (item == QLatin1String("-"))
                menu.addSeparator();
            else
                menu.addAction(item);
        }
        return true;
    };
    // The chosen item is passed on by its text alone, which contextMenuAction() compares with the
    // texts it knows.
    eventList->events.ContextualMenuAction = [this](QAction* chosen) {
        contextMenuAction(chosen->text());
        return true;
    };

    PlayScheduleLabel = FormKit::label(this, QStringLiteral("Mood Play Schedule Settings:"),
        { .pixels = 14, .align = Qt::AlignLeft, .plainText = true }, "PlayScheduleLabel");
    place(PlayScheduleLabel, { 10, 185, 205, 20 }, L | B);

    updateMoodButton = new ButtonCanvas(this);
    updateMoodButton->setObjectName(QStringLiteral("updateMoodButton"));
    place(updateMoodButton, { 280, 185, 175, 20 }, R | B);
    styleButton(updateMoodButton, { 105, 1, 0, 4, true, 0.45, 0xFFFFFF, 0x000000, false, true });
    updateMoodButton->TextLabel = QStringLiteral("Update Highlighted Mood");
    updateMoodButton->TextLabelFontSize = 13;
    updateMoodButton->setToolTip(QStringLiteral("Update the highlighted Mood in the schedule list"));
    updateMoodButton->setAccessibleName(QStringLiteral("Update Highlighted Mood"));
    updateMoodButton->setAccessibleDescription(updateMoodButton->toolTip());
    updateMoodButton->setIsEnabled(false);
    connect(updateMoodButton, &ButtonCanvas::Action, this, [this] {
        setSched(true);
        updateMoodButton->update();
    });

    tControls = new TimerControls(this);
    tControls->setObjectName(QStringLiteral("tControls"));
    place(tControls, { 10, 210, 240, 100 }, L | B);
    tControls->setToolTip(QStringLiteral("The Mood start time"));
    tControls->setAccessibleName(QStringLiteral("The Mood start time"));
    connect(tControls, &TimerControls::eventStatus, this, [this] { updateHeading(); });
    // The panels edit a copy of the schedule's event and hand every time and
    // interval they set to the core, whose announcement loads the copy again.
    TimedPlay& timed = m_core.timedPlay();
    connect(tControls, &TimerControls::eventTimeChanged, &timed, &TimedPlay::setScheduleTime);
    connect(&timed, &TimedPlay::scheduleEventChanged, this, &TimeOfDayWindow::loadEvent);
    // The schedule re-aims its event at its first row whenever the rows or
    // the switch change.
    connect(&timed, &TimedPlay::scheduleChanged, this, &TimeOfDayWindow::loadEvent);

    rtControl = new RepeatTimeControl(this);
    rtControl->setObjectName(QStringLiteral("rtControl"));
    place(rtControl, { 265, 210, 190, 80 }, R | B);
    rtControl->setToolTip(QStringLiteral("How often to repeat the Mood"));
    rtControl->setAccessibleName(QStringLiteral("How often to repeat the Mood"));
    // Only the repeat interval is handed on; the event time that comes with the signal is not
    // used.
    connect(rtControl, &RepeatTimeControl::updateTime, &timed,
        [&timed](double, double repeat) { timed.setScheduleRepeat(repeat); });
    connect(rtControl, &RepeatTimeControl::intervalEntered, &timed, &TimedPlay::setDefaultRepeatTime);

    MinPlayGroupBox = new QGroupBox(this);
    MinPlayGroupBox->setObjectName(QStringLiteral("MinPlayGroupBox"));
    place(MinPlayGroupBox, { 10, 315, 445, 50 }, L | R | B);
    MinPlayGroupBox->setAccessibleName(QStringLiteral("Minimum play time"));

    minMoodPlayTimeSlider = new UndoableSuperSlider(this);
    minMoodPlayTimeSlider->setObjectName(QStringLiteral("minMoodPlayTimeSlider"));
    place(minMoodPlayTimeSlider, { 15, 320, 365, 40 }, L | R | B);
    // 0 to 300 seconds in steps of 10; the pointer over it reads "120 sec".
    TimerParts::styleTimeSlider(
        minMoodPlayTimeSlider->model(), 30, 10, 300, 60, 10, QStringLiteral("Play For At Least (seconds)"));
    minMoodPlayTimeSlider->model().units = QStringLiteral(" sec");
    minMoodPlayTimeSlider->TextColor = Qt::black;
    minMoodPlayTimeSlider->TrackSetup();
    minMoodPlayTimeSlider->setToolTip(
        QStringLiteral("The minimum time a Mood will play before being bumped by another scheduled Mood"));
    minMoodPlayTimeSlider->setAccessibleName(QStringLiteral("Play For At Least (seconds)"));
    minMoodPlayTimeSlider->setAccessibleDescription(minMoodPlayTimeSlider->toolTip());
    // The field and the label follow every change, also one made by loading a row. The schedule's
    // default is stored only when userChanged() says so; otherwise highlighting a row would
    // replace the default with that row's minimum.
    connect(minMoodPlayTimeSlider, &SuperSlider::ValueChanged, this, [this] {
        minMoodPlayTime = minMoodPlayTimeSlider->value();
        TimerValue->setText(GlobalMethods::MinSec(static_cast<int>(minMoodPlayTime)));
        if (minMoodPlayTimeSlider->userChanged())
            m_schedule.setDefaultMinPlayTime(minMoodPlayTime);
    });
    connect(minMoodPlayTimeSlider, &UndoableSuperSlider::Modified, this,
        [this](const UndoableActionPtr& a) { uMgr()->MakeUndo(-1, a, QStringLiteral("Time")); });

    TimerValue = FormKit::label(this, QStringLiteral("00:00"),
        { .pixels = 20, .align = Qt::AlignHCenter, .plainText = true }, "TimerValue");
    place(TimerValue, { 388, 320, 60, 25 }, R | B);
    TimerValue->setAccessibleName(QStringLiteral("Minimum play time, minutes and seconds"));
    TimeUnitsLabel = FormKit::label(this, QStringLiteral("mm:ss"),
        { .pixels = 10, .align = Qt::AlignHCenter, .plainText = true }, "TimeUnitsLabel");
    place(TimeUnitsLabel, { 388, 345, 60, 15 }, R | B);

    PlayPrompt = FormKit::label(this, QStringLiteral("Add:"),
        { .pixels = 13, .align = Qt::AlignLeft, .plainText = true }, "PlayPrompt");
    place(PlayPrompt, { 10, 370, 35, 20 }, L | B);

    MoodSelectBox = new UndoablePopupMenu(this);
    MoodSelectBox->setObjectName(QStringLiteral("MoodSelectBox"));
    place(MoodSelectBox, { 50, 370, 355, 20 }, L | R | B);
    TimerParts::setTextSize(MoodSelectBox, 13);
    MoodSelectBox->setToolTip(QStringLiteral("Select a Mood from the drop-down menu"));
    MoodSelectBox->setAccessibleName(QStringLiteral("Mood to schedule"));
    MoodSelectBox->setAccessibleDescription(MoodSelectBox->toolTip());
    PlayPrompt->setBuddy(MoodSelectBox);
    connect(MoodSelectBox, &PopupMenuUser::Change, this, [this] {
        // An index of -1, no item, leaves the last chosen number standing. Any other index is the
        // mood's number, because setupMoodSelectBox() adds the moods in the store's order.
        if (MoodSelectBox->currentIndex() >= 0)
            myMoodNum = MoodSelectBox->currentIndex();
    });
    // Text typed into the box is matched to a mood when the focus leaves it.
    connect(MoodSelectBox, &PopupMenuUser::LostFocus, this, [this] { getMood(); });
    connect(MoodSelectBox, &UndoablePopupMenu::Modified, this,
        [this](const UndoableActionPtr& a) { uMgr()->MakeUndo(-1, a, QStringLiteral("Play")); });

    AddRemoveMoodButton = new AddRemoveButtons(this);
    AddRemoveMoodButton->setObjectName(QStringLiteral("AddRemoveMoodButton"));
    place(AddRemoveMoodButton, { 410, 370, 45, 22 }, R | B);
    AddRemoveMoodButton->setToolTip(QStringLiteral("Add or delete a Mood to/from the schedule"));
    AddRemoveMoodButton->setAccessibleName(QStringLiteral("Add or delete a scheduled Mood"));
    // The window's pop-up is "Add:" as well.
    AddRemoveMoodButton->setHalfNames(
        QStringLiteral("Add a Mood to the schedule"), QStringLiteral("Delete a Mood from the schedule"));
    connect(AddRemoveMoodButton, &AddRemoveButtons::Add, this, [this] {
        // The count before tells whether setSched() added a row. With 3 rows before, success gives
        // 4 and added = 3, which is told; a refusal leaves 3 and added = 2, and nothing is told.
        const int before = eventList->RowCount();
        setSched(false);
        // The row added shows at the list's end, where the keys are not: it
        // is told as the list shows it.
        if (const int added = eventList->RowCount() - 1; added >= before) {
            QStringList cells;
            for (int c = 0; c < eventList->ColumnCount(); ++c)
                cells << eventList->Cell(added, c);
            ControlAccessibility::tellNews(QStringLiteral("Added: ") + cells.join(QStringLiteral(", ")));
        }
    });
    connect(AddRemoveMoodButton, &AddRemoveButtons::Remove, this, [this] { Clear(); });

    OnOffGroupBox = new UndoableGroupBox(this);
    OnOffGroupBox->setObjectName(QStringLiteral("OnOffGroupBox"));
    place(OnOffGroupBox, { 10, 400, 205, 30 }, L | B);
    TimerParts::setTextSize(OnOffGroupBox, 10);
    OnOffGroupBox->setToolTip(QStringLiteral("Start or stop the scheduled event timer"));
    OnOffGroupBox->setAccessibleName(QStringLiteral("Schedule Timer"));
    connect(OnOffGroupBox, &UndoableGroupBox::Modified, this,
        [this](const UndoableActionPtr& a) { uMgr()->MakeUndo(-1, a, QStringLiteral("On/Off")); });
    OnOffButtonLabel = FormKit::label(OnOffGroupBox, QStringLiteral("Schedule Timer:"),
        { .pixels = 12, .align = Qt::AlignRight, .plainText = true }, "OnOffButtonLabel");
    OnOffButtonLabel->setGeometry(5, 5, 100, 20);
    // Index 0 is Off and 1 is On. startUp(), setupEventList() and onOffAction() rely on this
    // order.
    const char* onOff[] = { "Off", "On" };
    const QRect onOffPlaces[] = { { 110, 5, 45, 20 }, { 160, 5, 40, 20 } };
    for (int i = 0; i < 2; ++i) {
        auto* b = new UndoableRadioButton(QString::fromLatin1(onOff[i]), OnOffGroupBox);
        b->setObjectName(QStringLiteral("EventTimerOnOffButton%1").arg(i));
        b->setGeometry(onOffPlaces[i]);
        b->setAccessibleName(QStringLiteral("Schedule Timer ") + QString::fromLatin1(onOff[i]));
        TimerParts::setTextSize(b, 12);
        connect(b, &UndoableRadioButton::Action, this, [this, i] { onOffAction(i); });
        EventTimerOnOffButton[i] = b;
    }

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    place(CancelButton, { 320, 408, 60, 20 }, R | B);
    CancelButton->setToolTip(QStringLiteral("Cancel changes and close"));
    doneButton = new QPushButton(QStringLiteral("Done"), this);
    doneButton->setObjectName(QStringLiteral("doneButton"));
    place(doneButton, { 390, 408, 60, 20 }, R | B);
    doneButton->setToolTip(QStringLiteral("Accept settings and close"));
    doneButton->setDefault(true);
    for (QPushButton* b : { CancelButton, doneButton }) {
        TimerParts::setTextSize(b, 13);
        b->setAutoDefault(false);
    }
    connect(doneButton, &QPushButton::clicked, this, &TimeOfDayWindow::done);
    connect(CancelButton, &QPushButton::clicked, this, &TimeOfDayWindow::cancel);
    // The slider and its value sit inside the group's frame.
    for (QWidget* w : { static_cast<QWidget*>(minMoodPlayTimeSlider), static_cast<QWidget*>(TimerValue),
             static_cast<QWidget*>(TimeUnitsLabel) })
        w->raise();
}

// Places each control anew from its design rectangle and its locks. The minimum size set in the
// constructor is the design size, so the differences are normally zero or more.
void TimeOfDayWindow::resizeEvent(QResizeEvent* event)
{
    UndoWindow::resizeEvent(event);
    // In a window 20 wider and 30 taller than designed, the list, locked on all four sides, grows
    // from 445 by 150 to 465 by 180. The update button, locked right and bottom, keeps its size
    // and moves from (280, 185) to (300, 215).
    const int dw = width() - kWidth;
    const int dh = height() - kHeight;
    for (const Placed& p : m_placed) {
        QRect r = p.place;
        if (p.locks & R) {
            if (p.locks & L)
                r.setWidth(r.width() + dw);
            else
                r.moveLeft(r.left() + dw);
        }
        if (p.locks & B) {
            if (p.locks & T)
                r.setHeight(r.height() + dh);
            else
                r.moveTop(r.top() + dh);
        }
        p.widget->setGeometry(r);
    }
    minMoodPlayTimeSlider->TrackSetup();
}

// Fills the window from the schedule and shows it. A highlightedMood outside the store's range,
// such as -1, stands for the current mood.
void TimeOfDayWindow::startUp(int highlightedMood)
{
    PlaySchedule& schedule = m_schedule;
    loadEvent();
    // A stored size below the design size, 0 included, comes up as kWidth by kHeight; the upper
    // bound matches the maximum size set in the constructor.
    const QSize stored = schedule.windowSize();
    resize(std::clamp(stored.width(), kWidth, 32000), std::clamp(stored.height(), kHeight, 32000));

    // init: the mood, the controls, the table brought up to date, the list.
    myMoodNum = highlightedMood >= 0 && highlightedMood < m_core.moods().count() ? highlightedMood
                                                                                  : m_core.moods().currentMood();
    // In a new window the list is still empty here, so this loads the default minimum and repeat.
    // setupEventList() below then loads the chosen mood's row if the schedule has one.
    updateControls();
    // The callback points into this window, so onClose() or the destructor must end the open state
    // before the window goes.
    schedule.setWindowOpen(true, [this] { tControls->DisplayCurrentTime(); });
    setupEventList();
    UndoableRadioButton* on = EventTimerOnOffButton[schedule.timerOn() ? 1 : 0];
    on->setChecked(true);
    OnOffGroupBox->initButtons(on);
    tControls->timeMode = 0;
    tControls->init();
    tControls->DisplayCurrentTime();

    show();
    raise();
    KeyboardRequests::askFor(this);
}

// The highlighted row, or -1 when there is none or the index lies outside the list. The result is
// also used as the schedule's row number, so callers test it for -1 first.
int TimeOfDayWindow::selectedRow() const
{
    const int row = eventList->ListIndex();
    return row >= 0 && row < eventList->RowCount() ? row : -1;
}

// Rebuilds the whole list from the schedule and highlights a row of the chosen mood. It has to
// follow every change of the rows, since list indices are handed to the schedule as its row
// numbers.
void TimeOfDayWindow::setupEventList()
{
    const PlaySchedule& schedule = m_schedule;
    const double now = schedule.now();
    // Copied because eventListChange() writes myMoodNum: a change of highlight during the rebuild
    // must not alter which mood is looked for.
    const int keep = myMoodNum;
    eventList->DeleteAllRows();
    int select = -1;
    for (int r = 0; r < schedule.rowCount(); ++r) {
        const ScheduleRow row = schedule.row(r);
        // Rows and list rows stay one to one: a row that names no mood is
        // listed under an empty name (the schedule drops such rows when read).
        const int added = eventList->AddRow({ m_core.moods().name(row.mood), startText(row.start, now),
            GlobalMethods::DHMS(GlobalMethods::truncated(row.repeat)),
            GlobalMethods::MinSec(GlobalMethods::truncated(row.minPlay)) });
        // The mood's number travels with the row, as two moods may share a name. eventListChange()
        // and followMoods() read it back.
        eventList->setCellTag(added, 0, row.mood);
        eventList->setCellAlignment(added, 0, ListboxTypes::AlignLeft);
        eventList->setCellAlignment(added, 1, ListboxTypes::AlignRight);
        // The last match wins: with rows of moods 4, 2 and 4 and mood 4 chosen, select becomes 0
        // and then 2.
        if (row.mood == keep)
            select = added;
    }
    // With no row to highlight, eventListChange() is called outright, so that updating and
    // removing are switched off whether or not the list reports a change.
    eventList->setListIndex(select);
    if (select < 0)
        eventListChange();
    // An empty schedule has nothing to time, so Off is shown and On cannot be chosen until a row
    // exists.
    const bool empty = schedule.rowCount() == 0;
    if (empty)
        EventTimerOnOffButton[0]->setChecked(true);
    EventTimerOnOffButton[1]->setEnabled(!empty);
    updateHeading();
}

// A highlighted row brings its mood, times and minimum into the panels. Without one the panels and
// myMoodNum keep their values, so they can still serve for a new row.
void TimeOfDayWindow::eventListChange()
{
    const int row = selectedRow();
    if (row >= 0) {
        myMoodNum = eventList->CellTag(row, 0).toInt();
        updateControls();
    }
    updateMoodButton->setIsEnabled(row >= 0);
    updateMoodButton->update();
    AddRemoveMoodButton->setRemoveEnabled(row >= 0);
}

// Loads the panels from the highlighted row, or without one from the default minimum and repeat;
// the start time is then left as it is. The times go to the core first and reach the panels from
// there.
void TimeOfDayWindow::updateControls()
{
    const PlaySchedule& schedule = m_schedule;
    TimedPlay& timed = m_core.timedPlay();
    const int row = selectedRow();
    if (row >= 0) {
        // The highlighted row's start and repeat, its time left counted from
        // the time the panel shows.
        const ScheduleRow shown = schedule.row(row);
        // A start of 90000 with the panel's present time at 86400 leaves 3600 seconds.
        timed.setScheduleTime(
            TextFileValues::FromTotalSeconds(shown.start), shown.start - tControls->NowTime());
        timed.setScheduleRepeat(shown.repeat);
        // Loading a row is no edit by the user, so it must leave nothing on the undo stack.
        minMoodPlayTimeSlider->SetValueNoUndo(GlobalMethods::truncated(shown.minPlay));
    } else {
        minMoodPlayTimeSlider->SetValueNoUndo(GlobalMethods::truncated(schedule.defaultMinPlayTime()));
        timed.setScheduleRepeat(timed.defaultRepeatTime());
    }
    setupMoodSelectBox();
    // The panel's copy has to be current before setTime() below, and the repeat panel takes its
    // seconds from the event just set in the core.
    loadEvent();
    rtControl->repeatControl()->setSecondsLeft(timed.scheduleEvent().EventInterval);
    rtControl->repeatControl()->setEventTime();
    tControls->setTime();
}

void TimeOfDayWindow::loadEvent()
{
    // The fields keep what they show (the user may be typing in one); the
    // heading follows through the panel's status.
    tControls->loadTimer(m_core.timedPlay().scheduleEvent());
    tControls->DisplayEventStatus();
}

void TimeOfDayWindow::setupMoodSelectBox()
{
    // Signals are held back while the items are replaced; a passing index would otherwise reach
    // myMoodNum through Change.
    const QSignalBlocker quiet(MoodSelectBox);
    MoodSelectBox->clear();
    const MoodStore& moods = m_core.moods();
    for (int m = 0; m < moods.count(); ++m)
        MoodSelectBox->addItem(moods.name(m));
    // A number that names no mood leaves the pop-up without a chosen item, which setSched()
    // refuses.
    const int s = myMoodNum >= 0 && myMoodNum < moods.count() ? myMoodNum : -1;
    MoodSelectBox->initUndo(s);
    MoodSelectBox->setCurrentIndex(s);
}

// Brings the pop-up, the list and the heading into line with the mood store. rowsChanged asks for
// a full rebuild of the list; without it only the names are rewritten.
void TimeOfDayWindow::followMoods(bool rowsChanged)
{
    const MoodStore& moods = m_core.moods();
    // With 5 moods the numbers run from 0 to 4, so a 5 left from before becomes -1, no mood.
    if (myMoodNum >= moods.count())
        myMoodNum = -1;
    // Refilling clears the box and whatever is being typed in it, so it is done only when the
    // number of moods, the chosen item or a name differs.
    bool same = MoodSelectBox->count() == moods.count() && MoodSelectBox->currentIndex() == myMoodNum;
    for (int m = 0; same && m < moods.count(); ++m)
        same = MoodSelectBox->itemText(m) == moods.name(m);
    if (!same)
        setupMoodSelectBox();
    if (rowsChanged) {
        setupEventList();
        return;
    }
    // Only the name column is rewritten, from the mood number in each row's tag, so the rows and
    // their other cells stay as they are.
    for (int r = 0; r < eventList->RowCount(); ++r)
        eventList->setCell(r, 0, moods.name(eventList->CellTag(r, 0).toInt()));
    updateHeading();
}

void TimeOfDayWindow::getMood()
{
    // The chosen item stands while its text is the one shown, so the second
    // of two moods of the same name stays chosen; typed text picks the
    // first mood of that name.
    const QString text = MoodSelectBox->currentText();
    const int current = MoodSelectBox->currentIndex();
    if (current >= 0 && MoodSelectBox->itemText(current) == text) {
        myMoodNum = current;
        return;
    }
    // Text that matches no mood changes nothing here; setSched() finds the mismatch when it
    // compares the mood's name with the text.
    for (int m = 0; m < MoodSelectBox->count(); ++m) {
        if (MoodSelectBox->itemText(m) == text) {
            MoodSelectBox->setCurrentIndex(m);
            myMoodNum = m;
            return;
        }
    }
}

// Makes a row from the pop-up, the time panels and the slider, then updates the highlighted row or
// adds a new one. A refusal beeps and leaves the list as it is.
void TimeOfDayWindow::setSched(bool update)
{
    // The focus may still be in the pop-up, as with a menu choice, so typed text is matched to a
    // mood now.
    getMood();
    // Only ever the mood the pop-up shows.
    if (myMoodNum < 0 || MoodSelectBox->currentIndex() < 0
        || m_core.moods().name(myMoodNum) != MoodSelectBox->currentText()) {
        QApplication::beep();
        return;
    }
    PlaySchedule& schedule = m_schedule;
    // What is typed counts, also before its field was left.
    (tControls->timeMode == 1 ? tControls->et() : tControls->tod())->updateEvent();
    // This and the update above come before the row is made, because its start and repeat are read
    // from the core's event and not from the fields.
    rtControl->repeatControl()->updateEvent();
    const EventTimer& timer = m_core.timedPlay().scheduleEvent();
    const ScheduleRow row { myMoodNum, TextFileValues::TotalSeconds(timer.EventTime), timer.EventInterval,
        minMoodPlayTime };
    bool changed = false;
    if (update) {
        const int r = selectedRow();
        // The test for a highlighted row comes first, so that -1 never reaches updateRow().
        changed = r >= 0 && schedule.updateRow(r, row);
    } else {
        changed = schedule.addRow(row);
    }
    if (!changed) {
        // No row highlighted to update, or no mood chosen.
        QApplication::beep();
        return;
    }
    // The rebuild highlights a row of myMoodNum, the mood just stored; if several rows play it,
    // that is the last of them.
    setupEventList();
}

// Deletes all highlighted rows, whereas setSched() updates just the one that selectedRow() gives.
void TimeOfDayWindow::Clear()
{
    eventList->GetMarkRows();
    // A copy, so the row numbers stay fixed while the question is open and the list is rebuilt.
    std::vector<int> rows(eventList->MarkRows.begin(), eventList->MarkRows.end());
    deleteEvents(rows);
    // The keys go back to the list after the question, whatever the answer was.
    eventList->setFocus();
}

// Asks first, naming the mood for a single row and the number of rows for several. An empty
// selection only beeps.
void TimeOfDayWindow::deleteEvents(const std::vector<int>& rows)
{
    if (rows.empty()) {
        QApplication::beep();
        return;
    }
    const QString question = rows.size() == 1
        ? QStringLiteral("Are You SURE you want to DELETE the Mood\n\"") + eventList->Cell(rows.front(), 0)
            + QStringLiteral("\"\nfrom the Schedule ?")
        : QStringLiteral("Are You SURE you want to DELETE the %1 highlighted Moods from the Schedule ?")
              .arg(rows.size());
    // Any answer but 1 leaves the schedule untouched.
    if (myMsg::Sheet(question, QStringLiteral("This can NOT be undone!"), QStringLiteral("Delete"),
            myMsg::kAskCaution, this)
        != 1)
        return;
    // The list's row numbers fit the schedule only until this call, so the rebuild follows at
    // once.
    m_schedule.deleteRows(rows);
    setupEventList();
}

// 0 is the start time, 1 the time from now, 2 the repeat interval and 3 the list. 0 is also the
// answer when none of them has the focus, so it does not prove that the start time has it.
int TimeOfDayWindow::whoHasFocus() const
{
    if (tControls->tod()->focusIsHere())
        return 0;
    if (tControls->et()->focusIsHere())
        return 1;
    if (rtControl->repeatControl()->focusIsHere())
        return 2;
    if (eventList->hasFocus())
        return 3;
    return 0;
}

// Names the schedule's first row as the next event. Both the switch and the row count are tested
// before row 0 is read, so an empty schedule shows "Timer Off".
void TimeOfDayWindow::updateHeading()
{
    const PlaySchedule& schedule = m_schedule;
    QString heading = QStringLiteral("Timer Off");
    if (schedule.timerOn() && schedule.rowCount() > 0) {
        const ScheduleRow first = schedule.row(0);
        heading = QStringLiteral("Next at ") + GlobalMethods::longTime12US(TextFileValues::FromTotalSeconds(first.start))
            + QStringLiteral(": ") + m_core.moods().name(first.mood);
    }
    WindowTitle->setText(heading);
}

void TimeOfDayWindow::onOffAction(int index)
{
    m_schedule.setTimerOn(index == 1, EventTimerOnOffButton[index]->userChecked);
    updateHeading();
}

// The wording is also the key by which contextMenuAction() finds the action: a text changed here
// must be changed there too, in lower case. "-" stands for a separator. Updating and deleting are
// offered only while a row is highlighted.
QStringList TimeOfDayWindow::contextItems() const
{
    QStringList items { QStringLiteral("Help"), QStringLiteral("-"), QStringLiteral("Add selected Mood to schedule") };
    if (selectedRow() >= 0)
        items << QStringLiteral("Update scheduled Mood") << QStringLiteral("-") << QStringLiteral("Delete scheduled Mood");
    return items;
}

// The comparison ignores case, and a text it does not know does nothing.
void TimeOfDayWindow::contextMenuAction(const QString& text)
{
    const QString t = text.toLower();
    if (t == QLatin1String("help"))
        WindowToggles::callForHelp(6, 3, this);
    else if (t == QLatin1String("add selected mood to schedule"))
        setSched(false);
    else if (t == QLatin1String("update scheduled mood"))
        setSched(true);
    else if (t == QLatin1String("delete scheduled mood"))
        Clear();
}

// A right click on the window offers the same items as the list's own menu and runs the same
// actions.
void TimeOfDayWindow::contextMenuEvent(QContextMenuEvent* event)
{
    TimerParts::showContextMenu(
        this, event, contextItems(), [this](const QString& item) { contextMenuAction(item); });
}

void TimeOfDayWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape has to go through cancel(), so that the recorded changes are taken back before the
    // window closes.
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    UndoWindow::keyPressEvent(event);
}

// Nothing is left to store for the settings, which went to the core or the schedule as they were
// made.
void TimeOfDayWindow::done()
{
    close();
}

void TimeOfDayWindow::cancel()
{
    // The recorded settings go back and both files are written; rows added,
    // changed or deleted stay.
    UnwindChanges();
    close();
}

// Gives the schedule back and keeps the window's size for the next startUp(). m_closing lets this
// happen once and tells the destructor that it is done.
void TimeOfDayWindow::onClose()
{
    if (m_closing)
        return;
    m_closing = true;
    PlaySchedule& schedule = m_schedule;
    schedule.setWindowSize(size());
    schedule.setWindowOpen(false);
    // Sent last, so a receiver finds the size stored and the schedule no longer held open.
    Q_EMIT closed();
}
