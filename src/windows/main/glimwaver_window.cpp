/*
 * Runs the program's main window: drawn controls inside a child QMainWindow, laid out by hand and
 * kept in step with the core's player, mood store and timed play. A click becomes a command to the
 * core, and the core's signals come back to methods that redraw the controls, so a change made
 * elsewhere shows in the same way. Places, sizes and the small mode are kept in
 * MainWindowSettings, while m_settingUp and m_switching stop the program's own moves from being
 * stored as the user's. The controls must exist before the core is connected, and SetUp, which
 * applies the stored settings and shows the window, comes after both.
 */
#include "windows/main/glimwaver_window.h"

#include "controls/drawn/background_canvas.h"
#include "controls/drawn/button_canvas.h"
#include "controls/drawn/button_style.h"
#include "controls/drawn/divider_canvas.h"
#include "controls/drawn/label_plus.h"
#include "controls/drawn/menu_item_button.h"
#include "controls/drawn/scrolling_text_canvas.h"
#include "controls/play_texts.h"
#include "controls/sliders/slider_presets.h"
#include "controls/volume_texts.h"
#include "controls/widgets/progressbar_canvas.h"
#include "controls/widgets/text_canvas.h"
#include "controls/window_timers.h"
#include "core/glimwaver_core.h"
#include "core/mood_editing.h"
#include "core/timer_requests.h"
#include "engine/timing/carbon_timer.h"
#include "platform/background_drag.h"
#include "platform/window_recolouring.h"
#include "platform/window_toggles.h"
#include "services/appearance.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_keyboard.h"
#include "services/desktop/window_placement.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/graphics/graphic_utils.h"
#include "services/quitting.h"
#include "state/status_label.h"
#include "state/window_colours.h"
#include "state/window_settings.h"
#include "undo/controls/notifying_edit_field.h"
#include "undo/controls/search_field.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/player/player_undo.h"
#include "undo/undo_stack.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/main/main_layout.h"
#include "windows/main/main_pictures.h"
#include "windows/main/mood_choice_undo.h"
#include "windows/main_commands/main_toolbar_commands.h"
#include "windows/main_commands/main_window_commands.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

// The content area's form height, for the controls anchored to the bottom.
constexpr int kFormHeight = MainLayout::kNormalMinHeight;
// With kFormHeight, the size for which the fixed positions in CreateControls are written.
// AdjWinContents subtracts both from the real size to learn how far anchored controls move, so a
// change here has to go with a change of those positions.
constexpr int kFormWidth = MainLayout::kNormalMinWidth;

void setTip(QWidget* w, const QString& tip)
{
    w->setToolTip(tip);
}

// Returns the pointer in its own type, so that a control can be made, named and assigned in one
// expression without a cast.
template <class T> T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Fills the fields only and asks for no repaint. The second line's Text is not set here: the two
// status buttons get theirs later from UpdateTimeOfDayTime and updateSleepWakeTime.
void textButton(
    ButtonCanvas* b, const QString& label, int labelSize, int labelOffY, int textSize, int textOffY)
{
    b->TextLabel = label;
    b->TextLabelFontSize = labelSize;
    b->textLabelOffsetY = labelOffY;
    b->TextFontSize = textSize;
    b->textOffsetY = textOffY;
}

// The status buttons are heard by their two lines, which change with the timers.
void announceNameChange(QWidget* w)
{
    // The status buttons are refreshed often; with no assistive program listening, each refresh
    // costs just this test.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(w, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

// Keeps the present y, so the vertical anchoring done earlier in AdjWinContents survives the
// horizontal pass.
void placeLeft(QWidget* w, int left)
{
    w->move(left, w->y());
}

// Keeps y and height as placeLeft keeps y. A width that comes out negative in a narrow window is
// taken as 0: -12 gives an empty control, not an invalid rectangle.
void placeLeftWidth(QWidget* w, int left, int width)
{
    w->setGeometry(left, w->y(), std::max(width, 0), w->height());
}

} // namespace

// The order of the body matters: the frame and content first, then the controls, then the menu
// commands and the core's signals, since each step uses pointers that an earlier one set. On the
// "offscreen" platform animateModeSwitch is false, and UpdateWindowSmall then goes straight to
// finishModeSwitch.
GlimWaver::GlimWaver(GlimWaverCore& core, QWidget* parent)
    : UndoWindow(0, parent)
    , animateModeSwitch(QGuiApplication::platformName() != QLatin1String("offscreen"))
    , m_core(core)
{
    setObjectName(QStringLiteral("GlimWaver"));
    setWindowTitle(QStringLiteral("GlimWaver"));
    // Keeps Qt from counting this window when it decides whether the last one has closed. Quitting
    // reaches the window through CancelClose with appQuitting set.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The menu bar, the toolbar and the content live in a frame of their own,
    // so the toolbar code can treat it as any main window.
    m_frame = new QMainWindow(this);
    // A main window always makes itself a window: this one is a child.
    m_frame->setWindowFlags(Qt::Widget);
    m_frame->setObjectName(QStringLiteral("GlimWaverFrame"));
    m_frame->installEventFilter(this);
    m_content = new QWidget(m_frame);
    m_content->setObjectName(QStringLiteral("GlimWaverContent"));
    m_content->setMinimumSize(kFormWidth, kFormHeight);
    m_content->setAutoFillBackground(true);
    // The window's own background, white until the colour scheme gives it its colour.
    WindowRecolouring::SetHasBackColor(this, true);
    WindowRecolouring::SetBackColor(this, Qt::white);
    m_frame->setCentralWidget(m_content);
    // No Qt layout places the controls: the content's Resize events, caught by eventFilter, run
    // AdjWinContents. That method uses the controls without testing them, so they must exist
    // before the first such event is handled.
    m_content->installEventFilter(this);
    // The content's background and the toolbar's, where no control takes
    // the press.
    BackgroundDrag::install(m_frame);
    CreateControls();
    installMenuCommands();
    connectCore();
    // It opens with the focus on the moods list, where Space pauses and the
    // arrows choose a mood; the menu bar's keys act here.
    WindowKeyboard::setUp(this, { .firstFocus = [this] { return MoodsListbox; }, .menuKeys = true });
    // The recolouring and the window toggles reach the main window through its slot.
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Main,
        { [this]() -> QWidget* { return this; }, [this] { SetUp(); }, nullptr });
    // Histories kept without a window of their own mark this one as changed.
    UndoStack::setMainHost(this);
    MoodThemeDivider_Open();
    // The lists are filled once the mood file is loaded (themeShown) and
    // at every SetUp.
    updateMinimumSize();
    // The bars' height is added on top, so that the content itself, not the whole window, gets the
    // form's size.
    resize(kFormWidth, kFormHeight + frameExtraHeight());
}

GlimWaver::~GlimWaver()
{
    // A list cell still being edited is committed while the base class
    // closes the window, after this object is gone: the lists must no longer
    // call back into it.
    for (UndoableListboxPlus* list : { MoodsListbox, ThemesListbox }) {
        if (list == nullptr)
            continue;
        // The callbacks in events are plain functions that QObject::disconnect cannot reach, so
        // they are dropped by assigning an empty set. The two calls below take care of the signals
        // of the list and of its header.
        list->events = {};
        QObject::disconnect(list, nullptr, this, nullptr);
        QObject::disconnect(list->header(), nullptr, this, nullptr);
    }
    // The functions registered in the constructor captured this object; an empty slot replaces
    // them before it goes.
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Main, {});
    UndoStack::setMainHost(nullptr);
}

QMenuBar* GlimWaver::menuBar() const
{
    // QMainWindow::menuBar() makes an empty bar when there is none, so callers get a usable
    // pointer even before the menus are filled.
    QMenuBar* bar = m_frame->menuBar();
    // Its own bar in the window: no desktop here offers a global one.
    bar->setNativeMenuBar(false);
    return bar;
}

// Makes each control at its form position and connects the handlers at the end. All are children
// of the content, so Qt deletes them with it. Siblings made later lie above earlier ones, which is
// why each background canvas comes before the buttons that sit on it; moving a creation line can
// hide a control.
void GlimWaver::CreateControls()
{
    QWidget* c = m_content;

    GWtopCanvas = named(new backgroundcanvas(c), "GWtopCanvas");
    GWtopCanvas->setGeometry(0, 0, 610, 62);
    GWtopCanvas->AutoShade = true;
    GWtopCanvas->ShadingAmount = 0.15;
    GWtopCanvas->UseFillColor = false;
    GWtopCanvas->UseUserColor = false;
    GWtopCanvas->UserColor = Qt::white;

    Marquee = named(new MarqueeCanvas(c), "Marquee");
    Marquee->setGeometry(225, 8, 160, 47);

    MoodInfoCanvasLine1 = named(new ScrollingTextCanvas(c), "MoodInfoCanvasLine1");
    MoodInfoCanvasLine1->setGeometry(229, 11, 152, 14);
    MoodInfoCanvasLine1->Bold = false;
    setTip(MoodInfoCanvasLine1, QStringLiteral("Mood name, Instruments"));
    MoodInfoCanvasLine2 = named(new ScrollingTextCanvas(c), "MoodInfoCanvasLine2");
    MoodInfoCanvasLine2->setGeometry(229, 25, 152, 14);
    MoodInfoCanvasLine2->Bold = false;
    setTip(MoodInfoCanvasLine2, QStringLiteral("Mood file name, Soundfiles"));

    MoodProgressbarCanvas = named(new ProgressbarCanvas(c), "MoodProgressbarCanvas");
    MoodProgressbarCanvas->setGeometry(246, 40, 118, 12);
    MoodProgressbarCanvas->theMethod = QStringLiteral("Play");
    MoodProgressbarCanvas->Bold = false;
    setTip(MoodProgressbarCanvas, QStringLiteral("Mood timer play order and progress bar"));

    MoodTimerOnButtonCanvas = named(new UndoableButtonCanvas(c), "MoodTimerOnButtonCanvas");
    MoodTimerOnButtonCanvas->setGeometry(229, 40, 12, 12);
    styleButton(MoodTimerOnButtonCanvas, { 101, 0, 0, 8, false, 0.45, 0x000000, 0xFFFFFF, false });
    setTip(MoodTimerOnButtonCanvas, QStringLiteral("Start/Stop the Mood timer"));
    MoodTimerSetButtonCanvas = named(new ButtonCanvas(c), "MoodTimerSetButtonCanvas");
    MoodTimerSetButtonCanvas->setGeometry(369, 40, 12, 12);
    styleButton(MoodTimerSetButtonCanvas, { 104, 0, 0, 8, false, 0.45, 0x000000, 0xFFFFFF, false });
    setTip(MoodTimerSetButtonCanvas, QStringLiteral("Bring up the Mood interval timer set window"));

    PausedMoodButtonCanvas = named(new UndoableButtonCanvas(c), "PausedMoodButtonCanvas");
    PausedMoodButtonCanvas->setGeometry(55, 11, 40, 40);
    styleButton(PausedMoodButtonCanvas, { 0, 0, 0, 8, true, 0.55, 0xA0A0A0, 0x000000, false });
    setTip(PausedMoodButtonCanvas, QStringLiteral("Pause/Play the current Mood"));
    BackMoodButtonCanvas = named(new ButtonCanvas(c), "BackMoodButtonCanvas");
    BackMoodButtonCanvas->setGeometry(20, 16, 30, 30);
    styleButton(BackMoodButtonCanvas, { 3, 0, 0, 8, true, 0.55, 0x000000, 0x000000, false });
    setTip(BackMoodButtonCanvas, QStringLiteral("Go back one Mood"));
    ForwardMoodButtonCanvas = named(new ButtonCanvas(c), "ForwardMoodButtonCanvas");
    ForwardMoodButtonCanvas->setGeometry(100, 16, 30, 30);
    styleButton(ForwardMoodButtonCanvas, { 2, 0, 0, 8, true, 0.55, 0x000000, 0x000000, false });
    setTip(ForwardMoodButtonCanvas, QStringLiteral("Go forward one Mood"));

    Speaker = named(new MainPictures::SpeakerCanvas(c), "Speaker");
    Speaker->setGeometry(193, 24, 16, 14);
    static_cast<MainPictures::SpeakerCanvas*>(Speaker)->painter = [this](QPainter& g) { Speaker_Paint(g); };
    // The slider is made a few lines further down, so this function must not be called before
    // then; it reads the slider afresh at each call. The calculation is the one in Speaker_Paint,
    // so the reported level and the drawn one agree.
    static_cast<MainPictures::SpeakerCanvas*>(Speaker)->level = [this] {
        return MainLayout::speakerLevel(VolumeSuperSlider->value(), VolumeSuperSlider->model().enabled());
    };

    VolumeMuteButton = named(new UndoableButtonCanvas(c), "VolumeMuteButton");
    VolumeMuteButton->setGeometry(211, 27, 10, 10);
    styleButton(VolumeMuteButton, { 107, 0, 1, 8, false, -1.0, 0x000000, 0x0000FF, true });
    setTip(VolumeMuteButton, QStringLiteral("Mute/un-mute Overall Volume"));

    VolumeSuperSlider = named(new UndoableSuperSlider(c), "VolumeSuperSlider");
    VolumeSuperSlider->setGeometry(140, 26, 50, 17);
    {
        SliderModel& s = VolumeSuperSlider->model();
        SetUpPlainSlider(s, 0, 100);
        s.PointsDownRight = true;
        s.NumTickMarks = 5;
        s.HasLabel = false;
        VolumeSuperSlider->TrackSetup();
        // Stands in until showOverallVolume brings the player's real level.
        VolumeSuperSlider->SetStartValue(50);
    }
    setTip(VolumeSuperSlider, QStringLiteral("Overall Mood Volume"));

    MoodsListbox = named(new UndoableListboxPlus(c), "MoodsListbox");
    MoodsListbox->setGeometry(157, 77, 453, 244);
    setTip(MoodsListbox,
        QStringLiteral("Moods List: Double-click to select a Mood. Option-double-click to edit a Mood"));
    ThemesListbox = named(new UndoableListboxPlus(c), "ThemesListbox");
    ThemesListbox->setGeometry(0, 77, 157, 244);
    setTip(ThemesListbox, QStringLiteral("Themes List: Click on a Theme to select and display its Moods"));
    {
        UndoableListboxPlus& m = *MoodsListbox;
        m.setSelectionType(Listbox::SelectionMultiple);
        m.setHasHeading(true);
        m.setColumnCount(6);
        // Splitting at comma and blank gives six pieces for the six columns. The first piece is
        // just the two blanks before the first comma, so column 0, where the playing mood's
        // speaker is drawn, has a blank heading.
        const QStringList headings
            = QStringLiteral("  , Mood Name, Timer, Schedule, Synth Instruments, Soundfiles")
                  .split(QStringLiteral(", "));
        for (int i = 0; i < headings.size(); ++i)
            m.setHeading(i, headings.at(i));
        m.setColumnWidths(QStringLiteral("25, 150, 80, 95, 200, 300"));
        // The edit range takes in Mood Name and Timer. The speaker column on the left and
        // Schedule, Synth Instruments and Soundfiles on the right lie outside it.
        m.firstEditCol = 1;
        m.lastEditCol = 2;
        m.CellCol = 1;
        m.setTextSize(10);
        UndoableListboxPlus& t = *ThemesListbox;
        t.setSelectionType(Listbox::SelectionMultiple);
        t.setHasHeading(true);
        t.setColumnCount(2);
        t.setHeading(0, QStringLiteral("Theme Name"));
        t.setHeading(1, QStringLiteral("#"));
        t.setColumnWidths(QStringLiteral("*, 35"));
        t.firstEditCol = 0;
        t.lastEditCol = 0;
        t.CellCol = 0;
        t.setTextSize(10);
        // Light blue while the program is in front; grey behind other
        // programs while the dimming preference is on.
        t.listFillColor = QColor(0xCA, 0xD6, 0xEB);
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // The preference is read at each change of state, so switching it while the program is
            // in front takes effect the next time the program goes behind another.
            const bool behind = state != Qt::ApplicationActive && m_core.options().dimListsBehind();
            ThemesListbox->listFillColor = behind ? QColor(0xC0, 0xC0, 0xC0) : QColor(0xCA, 0xD6, 0xEB);
            ThemesListbox->refreshAllCells();
        });
    }
    openLists();

    // Made after the lists so that it lies above them: it spans 150 to 164, across the seam at 157
    // where the themes end and the moods begin, and can be grabbed there.
    MoodThemeDivider = named(new DividerCanvas(c), "MoodThemeDivider");
    MoodThemeDivider->setGeometry(150, 77, 14, 244);
    MoodThemeDivider->HorizDrag = true;
    MoodThemeDivider->includeGrabMarkings = false;
    MoodThemeDivider->horizGrabMarkingsAreaHeight = 30;
    MoodThemeDivider->adjMax = 32000;

    GWbottomCanvas = named(new backgroundcanvas(c), "GWbottomCanvas");
    GWbottomCanvas->setGeometry(0, 322, 610, 28);
    GWbottomCanvas->AutoShade = false;
    GWbottomCanvas->UseFillColor = true;
    GWbottomCanvas->UseUserColor = true;
    GWbottomCanvas->UserColor = QColor(0x00, 0x80, 0xFF);

    const ButtonStyle plusMinus { 5, 1, 0, 4, true, 0.45, 0x000000, 0x000000, false };
    const ButtonStyle whiteText { 5, 1, 0, 4, true, 0.45, 0xFFFFFF, 0x000000, false };
    AddThemeButtonCanvas = named(new ButtonCanvas(c), "AddThemeButtonCanvas");
    AddThemeButtonCanvas->setGeometry(5, 326, 23, 20);
    styleButton(AddThemeButtonCanvas, plusMinus);
    textButton(AddThemeButtonCanvas, QStringLiteral("+"), 21, -1, 9, 4);
    setTip(AddThemeButtonCanvas, QStringLiteral("Add a Theme"));
    RemoveThemeButtonCanvas = named(new ButtonCanvas(c), "RemoveThemeButtonCanvas");
    RemoveThemeButtonCanvas->setGeometry(28, 326, 22, 20);
    styleButton(RemoveThemeButtonCanvas, plusMinus);
    textButton(RemoveThemeButtonCanvas, QStringLiteral("-"), 24, -1, 9, 4);
    setTip(RemoveThemeButtonCanvas, QStringLiteral("Delete Themes"));
    AddMoodButtonCanvas = named(new ButtonCanvas(c), "AddMoodButtonCanvas");
    AddMoodButtonCanvas->setGeometry(150, 326, 23, 20);
    styleButton(AddMoodButtonCanvas, plusMinus);
    textButton(AddMoodButtonCanvas, QStringLiteral("+"), 21, -1, 9, 4);
    setTip(AddMoodButtonCanvas, QStringLiteral("Add a Mood"));
    DeleteMoodButtonCanvas = named(new ButtonCanvas(c), "DeleteMoodButtonCanvas");
    DeleteMoodButtonCanvas->setGeometry(173, 326, 22, 20);
    styleButton(DeleteMoodButtonCanvas, plusMinus);
    textButton(DeleteMoodButtonCanvas, QStringLiteral("-"), 24, -1, 9, 4);
    setTip(DeleteMoodButtonCanvas, QStringLiteral("Delete Moods"));
    EditButtonCanvas = named(new ButtonCanvas(c), "EditButtonCanvas");
    EditButtonCanvas->setGeometry(200, 326, 70, 20);
    styleButton(EditButtonCanvas, whiteText);
    // 0: the application's own size.
    textButton(EditButtonCanvas, QStringLiteral("Edit Mood"),
        QApplication::font().pixelSize() > 0 ? QApplication::font().pixelSize() : 12, -1, 9, 0);
    setTip(
        EditButtonCanvas, QStringLiteral("Click to open the Edit window for editing the highlighted Mood"));
    SleepWakeTimeButton = named(new ButtonCanvas(c), "SleepWakeTimeButton");
    SleepWakeTimeButton->setGeometry(400, 325, 90, 22);
    styleButton(SleepWakeTimeButton, whiteText);
    // The label is blank until updateSleepWakeTime fills both lines. The schedule button below is
    // filled in the same way by UpdateTimeOfDayTime.
    textButton(SleepWakeTimeButton, QString(), 10, 1, 10, 2);
    setTip(SleepWakeTimeButton, QStringLiteral("Click to open Sleep/Wake window"));
    MoodPlayTimeButton = named(new ButtonCanvas(c), "MoodPlayTimeButton");
    MoodPlayTimeButton->setGeometry(495, 325, 90, 22);
    styleButton(MoodPlayTimeButton, whiteText);
    textButton(MoodPlayTimeButton, QString(), 10, 1, 10, 2);
    setTip(MoodPlayTimeButton, QStringLiteral("Click to open Mood Schedule window"));

    GlimWaverInfoLabel = named(new LabelPlus(c), "GlimWaverInfoLabel");
    GlimWaverInfoLabel->setGeometry(280, 324, 110, 24);
    GlimWaverInfoLabel->setAlignment(Qt::AlignCenter);
    GlimWaverInfoLabel->setWordWrap(true);
    {
        QFont f = GlimWaverInfoLabel->font();
        f.setPixelSize(10);
        GlimWaverInfoLabel->setFont(f);
    }
    GlimWaverInfoLabel->setAttribute(Qt::WA_TranslucentBackground);
    GlimWaverInfoLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    GlimWaverInfoLabel->setFullText(QStringLiteral("Mood File"));

    MoodSearchField = named(new MoodEditField(c), "MoodSearchField");
    MoodSearchField->setFieldGeometry(QRect(486, 20, 104, 22));
    // Rows count from 0, so -1 stands for no row.
    MoodSearchField->LastHiliteRow = -1;
    setTip(MoodSearchField,
        QStringLiteral(
            "Start typing and highlight will move to Moods that match. Hit 'return' to select a highlighted "
            "Mood. Command-g does a \"search again\""));
    MoodNotifyingEditField = MoodSearchField->UserText();
    MoodNotifyingEditField->setObjectName(QStringLiteral("MoodNotifyingEditField"));

    VolsButton = named(new ButtonCanvas(c), "VolsButton");
    VolsButton->setGeometry(395, 19, 27, 24);
    RecordButton = named(new ButtonCanvas(c), "RecordButton");
    RecordButton->setGeometry(422, 19, 27, 24);
    PictureButton = named(new ButtonCanvas(c), "PictureButton");
    PictureButton->setGeometry(449, 19, 27, 24);
    const ButtonStyle windowButton { 105, 1, 0, 4, false, 0.45, 0xFFFFFF, 0x000000, false };
    // One row per button, carrying all that differs between them; the loop below applies the
    // common style, the texts and the painting. The buttons must already be made, since the table
    // copies their pointers.
    const struct {
        ButtonCanvas* button;
        const char* label;
        const char* tip;
        MainPictures::Kind picture;
    } windowButtons[] = {
        { VolsButton, "Vol&Tempo", "Click to open the \"Volumes & Tempo\" window", MainPictures::Kind::Mix },
        { RecordButton, "Record", "Click to open the Record window", MainPictures::Kind::Recording },
        { PictureButton, "Picture", "Click to open the Picture window", MainPictures::Kind::Scene },
    };
    for (const auto& wb : windowButtons) {
        styleButton(wb.button, windowButton);
        textButton(wb.button, QString::fromUtf8(wb.label), 12, 0, 9, 0);
        setTip(wb.button, QString::fromUtf8(wb.tip));
        // The paint handler runs long after this loop, so it gets copies of the pointer and the
        // picture kind, not a reference to the loop's row.
        ButtonCanvas* b = wb.button;
        const MainPictures::Kind kind = wb.picture;
        connect(b, &ButtonCanvas::Paint, this, [b, kind](QPainter* g) {
            // Darkened only while the mouse button is held on it; faint
            // while its command cannot be used.
            g->save();
            if (!b->isEnabled())
                g->setOpacity(0.35);
            MainPictures::paint(*g, kind, b->rect(), b->userClicked);
            // Takes back the opacity set above, so that it does not fade whatever is drawn next
            // with the same painter.
            g->restore();
        });
        b->setAccessibleName(QString::fromUtf8(wb.label));
    }

    MoodListLabel = named(new TextCanvas(c), "MoodListLabel");
    MoodListLabel->setGeometry(158, 62, 452, 15);
    ThemeListLabel = named(new TextCanvas(c), "ThemeListLabel");
    ThemeListLabel->setGeometry(0, 62, 156, 15);
    for (TextCanvas* label : { MoodListLabel, ThemeListLabel }) {
        label->TextSize = 15;
        label->Bold = false;
        label->AutoShade = true;
        label->shadeAmount = 0.1;
        label->useFillColor = false;
        label->hasBorder = false;
        label->borderThickness = 0;
        label->ovalWidth = 0;
        label->ovalHeight = 0;
    }
    MoodListLabel->setText(QStringLiteral("Mood List"));
    ThemeListLabel->setText(QStringLiteral("Theme List"));

    // Textless drawn controls get names the screen reader can say; the
    // toggles among them read as on while paused, while the timer runs and
    // while muted, whatever their faces show.
    PausedMoodButtonCanvas->setAccessibleName(QStringLiteral("Pause"));
    BackMoodButtonCanvas->setAccessibleName(QStringLiteral("Previous Mood"));
    ForwardMoodButtonCanvas->setAccessibleName(QStringLiteral("Next Mood"));
    MoodTimerOnButtonCanvas->setAccessibleName(QStringLiteral("Mood Timer"));
    MoodTimerSetButtonCanvas->setAccessibleName(QStringLiteral("Set Mood Timer"));
    VolumeMuteButton->setAccessibleName(QStringLiteral("Mute Overall Volume"));
    // The bottom bar's "+" and "-" say what they do.
    for (ButtonCanvas* b :
        { AddThemeButtonCanvas, RemoveThemeButtonCanvas, AddMoodButtonCanvas, DeleteMoodButtonCanvas })
        b->setAccessibleName(b->toolTip());
    EditButtonCanvas->setAccessibleName(QStringLiteral("Edit Mood"));
    MoodsListbox->setAccessibleName(QStringLiteral("Moods List"));
    ThemesListbox->setAccessibleName(QStringLiteral("Themes List"));
    MoodProgressbarCanvas->setAccessibleDescription(MoodProgressbarCanvas->toolTip());
    VolumeSuperSlider->setAccessibleName(QStringLiteral("Overall Volume"));
    Speaker->setAccessibleName(QStringLiteral("Overall Volume level"));
    MoodThemeDivider->setAccessibleName(QStringLiteral("Themes and Moods divider"));

    // ---- Handlers.
    auto recordFor = [this](UndoableButtonCanvas* b, const QString& what) {
        // The name is held by value in the handler, so it outlives this call and each button's
        // entries keep their own.
        connect(b, &UndoableButtonCanvas::Modified, this,
            [this, what](const UndoableActionPtr& a) { record(a, what, UndoStack::kSavePrefs); });
    };
    recordFor(MoodTimerOnButtonCanvas, QStringLiteral("Start/Stop Timer"));
    // A mood button's entry keeps the core's record of the change it made.
    m_moodUndo = new MoodChoiceUndo(
        m_core.moods(),
        [this](const UndoableActionPtr& a) {
            // An action of another type gives a null pointer here and is left unrecorded. The
            // entry's name comes from the action itself, because stepMood names it by direction.
            if (const auto* choice = dynamic_cast<const MoodChoiceAction*>(a.get()))
                record(a, choice->what, UndoStack::kSavePrefs);
        },
        this);
    // The pause button, the mute button and the volume slider record the
    // player's commands, not their own faces: undo takes the command back
    // and the controls follow the player.
    m_playerUndo = new PlayerUndo(m_core.player(), this);
    connect(m_playerUndo, &PlayerUndo::Modified, this, [this](const UndoableActionPtr& a) {
        // The cast is not checked: PlayerUndo::Modified must carry nothing but
        // PlayerCommandAction. Each entry brings its own name and save flag, given where the
        // command was wrapped.
        const auto* entry = static_cast<const PlayerCommandAction*>(a.get());
        record(a, entry->what, entry->saves);
    });
    // Sets a mark and records nothing yet. The next VolumeSuperSlider_ValueChanged takes the mark
    // and makes the entry, because there the player's change is known; Modified therefore has to
    // arrive before the value change it belongs to.
    connect(VolumeSuperSlider, &UndoableSuperSlider::Modified, this, [this] { m_levelEntryDue = true; });

    connect(MoodTimerOnButtonCanvas, &ButtonCanvas::Action, this, &GlimWaver::MoodTimerOnButtonCanvas_Action);
    connect(PausedMoodButtonCanvas, &ButtonCanvas::Action, this, &GlimWaver::PausedMoodButtonCanvas_Action);
    connect(BackMoodButtonCanvas, &ButtonCanvas::Action, this, [this] { stepMood(-1); });
    connect(ForwardMoodButtonCanvas, &ButtonCanvas::Action, this, [this] { stepMood(+1); });
    connect(VolumeMuteButton, &ButtonCanvas::Action, this, &GlimWaver::VolumeMuteButton_Action);
    connect(VolumeSuperSlider, &SuperSlider::ValueChanged, this, &GlimWaver::VolumeSuperSlider_ValueChanged);
    // The handler gets a reference to a painter that is good only while the signal is being sent,
    // so the call must be direct and not queued.
    connect(MoodProgressbarCanvas, &ProgressbarCanvas::Paint, this, &GlimWaver::MoodProgressbarCanvas_Paint,
        Qt::DirectConnection);

    connect(MoodThemeDivider, &DividerCanvas::Change, this, &GlimWaver::MoodThemeDivider_Change);
    connect(MoodTimerSetButtonCanvas, &ButtonCanvas::Action, this,
        [this] { m_core.player().setupMoodTimer(this); });
    connect(MoodProgressbarCanvas, &ProgressbarCanvas::DoubleClick, this, [this] {
        // The same command as the set button, and only while it can be used.
        if (MoodTimerSetButtonCanvas->isEnabled())
            m_core.player().setupMoodTimer(this);
    });
    connect(EditButtonCanvas, &ButtonCanvas::Action, this, [] { WindowToggles::EditMoods(false); });
    connect(MoodPlayTimeButton, &ButtonCanvas::Action, this, [this] { TimerRequests::program().requestScheduleWindow(this); });
    connect(VolsButton, &ButtonCanvas::Action, this, [this] { m_core.player().toggleVolumesWindow(false); });
    connect(PictureButton, &ButtonCanvas::Action, this, [] { MainToolbarCommands::togglePictures().run(); });
    connect(RecordButton, &ButtonCanvas::Action, this, [] { MainToolbarCommands::toggleRecordWindow().run(); });
    // The filter lets eventFilter catch the double-clicks on both lines.
    MoodInfoCanvasLine1->installEventFilter(this);
    MoodInfoCanvasLine2->installEventFilter(this);
    connectLists();
    // Answers true for a single cell, column 0 of the current row, after drawing it. For the
    // others it draws nothing and answers false. When the current mood has no row in the list, a
    // row of -1 matches no cell and no speaker appears.
    MoodsListbox->events.CellTextPaint = [this](QPainter& g, int row, int column, int, int) {
        if (column != 0 || row != m_core.moods().currentRow())
            return false;
        // The playing mood's row shows the speaker, drawn on its own small
        // canvas (the symbol scales to the surface it is drawn on).
        QImage pic(16, 14, QImage::Format_ARGB32_Premultiplied);
        pic.fill(Qt::transparent);
        {
            QPainter p(&pic);
            // Level 2 while playing, 0 while paused, the same choice that CellDrawnText below puts
            // into words.
            GraphicUtils::drawSpeaker(&p, 0, 0, QColor(Qt::black), true, m_core.player().playing() ? 2 : 0);
        }
        const int rowHeight = MoodsListbox->visualRect(MoodsListbox->model()->index(row, 0)).height();
        // Centres the 14-pixel picture in the row: a 20-pixel row leaves 6, so it starts 3 down. A
        // row lower than the picture would give a negative start, which is raised to 0.
        g.drawImage(QPoint(5, std::max(0, (rowHeight - pic.height()) / 2)), pic);
        return true;
    };
    // Gives in words what CellTextPaint draws, for the same cell and under the same test; the two
    // conditions have to be changed together.
    MoodsListbox->events.CellDrawnText = [this](int row, int column) {
        if (column != 0 || row != m_core.moods().currentRow())
            return QString();
        return m_core.player().playing() ? QStringLiteral("Playing") : QStringLiteral("Paused");
    };
    if (QItemSelectionModel* selection = MoodsListbox->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this] {
            // The library commands start from the highlighted row.
            m_core.moods().setHighlightedRow(MoodsListbox->ListIndex());
            updateListButtons();
        });
}

// Row numbers of the shown list in ascending order, not mood numbers. Empty when nothing is
// selected.
std::vector<int> GlimWaver::selectedMoodRows() const
{
    const QList<int> rows = MoodsListbox->selectedRowsAscending();
    return { rows.begin(), rows.end() };
}

// Ties the core's signals to the parts of the window that show them, so a change made through
// undo, a menu or another window is displayed as a click's is. It is meant to run once: a second
// call would connect every handler again and do each refresh twice.
void GlimWaver::connectCore()
{
    MoodStore& moods = m_core.moods();
    PlayerState& player = m_core.player();
    StateEvents& state = m_core.stateEvents();

    connect(&player, &PlayerState::playingChanged, this, [this] {
        showPlayState();
        // The playing row's speaker shows play or pause.
        markPlayingRow(-1);
    });
    connect(&player, &PlayerState::moodTimerChanged, this, [this] { showTimerState(); });
    // Slider 0 is the overall volume, the one level shown here; changes of the others are passed
    // over.
    connect(&player, &PlayerState::levelChanged, this, [this](int slider) {
        if (slider == 0)
            showOverallVolume();
    });
    connect(&m_core.soundSettings(), &SoundSettings::logVolumeChanged, this, [this] { showOverallVolume(); });
    // The volumes window gives its overall slider's help tag to this one too.
    connect(&player, &PlayerState::showVolumesWindow, this,
        [this] { setTip(VolumeSuperSlider, VolumeTexts::VolSliderHelpTag(0, true)); });
    connect(&player, &PlayerState::nextMoodChanged, this, [this] {
        SetupGWmarqueeText();
        UpdateTimeOfDayTime();
    });
    connect(&player, &PlayerState::moodTimeCounted, this, [this] { showTimerProgress(); });
    // The sleep and wake events as their owner announces them: what the
    // "Sleep Timer" sheet changes shows at once, while it is still open.
    const TimedPlay& timed = m_core.timedPlay();
    // The loop works because the three signals have one common pointer type. A signal with other
    // parameters cannot join this list and needs its own connect.
    for (const auto sleepWakeChange :
        { &TimedPlay::sleepWakeEventsChanged, &TimedPlay::sleepWakeTimesChanged, &TimedPlay::sleepWakeFadeChanged })
        connect(&timed, sleepWakeChange, this, [this] { SetupGWmarqueeText(); });
    // The schedule decides what comes next too.
    for (const auto scheduleChange : { &TimedPlay::scheduleChanged, &TimedPlay::scheduleEventChanged })
        connect(&timed, scheduleChange, this, [this] {
            refreshScheduleColumn();
            SetupGWmarqueeText();
        });
    connect(&moods, &MoodStore::currentMoodChanged, this, [this](int) {
        markPlayingRow(-1);
        hiliteSelectedMoodThemes();
        SetupGWmarqueeText();
    });
    connect(&moods, &MoodStore::nowPlayingChanged, this, [this] { SetupGWmarqueeText(); });
    connect(&moods, &MoodStore::moodChanged, this, [this](int mood) {
        // The signal carries a mood number, the list needs a row, and the two differ as soon as a
        // theme shows part of the moods. A mood outside the shown theme, or a row the list does
        // not hold yet, is skipped by the test below.
        const int row = m_core.moods().rowInShownTheme(mood);
        if (row < 0 || row >= MoodsListbox->RowCount())
            return;
        // Column 3, the schedule, is left out on purpose: refreshScheduleColumn rewrites it when
        // the schedule's own signals arrive.
        MoodsListbox->setCell(row, 1, m_core.moods().name(mood));
        MoodsListbox->setCell(row, 2, moodTimerText(mood));
        MoodsListbox->setCell(row, 4, m_core.moods().instrumentsText(mood));
        MoodsListbox->setCell(row, 5, moodSoundfilesText(mood));
    });
    connect(&m_core.requests(), &WindowRequests::currentMoodShowAsked, this,
        [this] { MoodsListbox->setRowInMiddle(m_core.moods().currentRow()); });
    connect(&moods, &MoodStore::moodHighlightRequested, this, [this](int mood) {
        const int row = m_core.moods().rowInShownTheme(mood);
        if (row < 0 || row >= MoodsListbox->RowCount())
            return;
        // The program's choice of row, not an undoable one of the user's.
        MoodsListbox->userChanged = false;
        MoodsListbox->setListIndex(row);
        // Cleared a second time in case setting the row raised it, so the next look at the list
        // does not take this choice for the user's.
        MoodsListbox->userChanged = false;
        MoodsListbox->InitListboxUndo();
    });
    // A new mood keeps the highlight the library gave it.
    connect(&moods, &MoodStore::moodAdded, this,
        [this](int) { SetupMoodsList(m_core.moods().currentMood(), m_core.moods().highlightedRow()); });
    // The themes are shown anew after every read of a mood file, which lays
    // the window out again.
    connect(&moods, &MoodStore::themeShown, this, [this](int theme) {
        // The layout runs before the themes are filled in, so the lists already have their final
        // widths.
        AdjWinContents();
        SetupThemesList(theme);
    });
    connect(&moods, &MoodStore::shownThemeChanged, this, [this](int) {
        SetupMoodsList();
        // While a sort is on, the theme shown takes the sorted order.
        if (MainWindowSettings::MoodsListSortDirection != 0)
            sortMoodsList(MainWindowSettings::MoodsListSortColumn);
        hiliteSelectedMoodThemes();
    });
    connect(&state, &StateEvents::statusTextChanged, this,
        [this](const QString& text) { GlimWaverInfoLabel->setFullText(text); });
}

// Swaps the timers that drive the two text lines. The old object is disconnected first, or its
// ticks would go on moving the text beside the new one's. Null is accepted and leaves the window
// without a ticker.
void GlimWaver::setWindowTimers(WindowTimers* timers)
{
    if (m_timers)
        disconnect(m_timers, nullptr, this, nullptr);
    m_timers = timers;
    if (m_timers) {
        connect(m_timers, &WindowTimers::MarqueeUpdate, this, [this](int line) {
            if (!isVisible())
                return;
            (line == 0 ? MoodInfoCanvasLine1 : MoodInfoCanvasLine2)->Update();
        });
        m_timers->marqueeScrollState = [this](int line) {
            return (line == 0 ? MoodInfoCanvasLine1 : MoodInfoCanvasLine2)->scrollState();
        };
    }
    // A new timer object knows nothing of the window's state, so it is started or stopped at once
    // to match.
    updateTickerTimer();
}

// Called on show, hide, minimise and a change of timers, and decides afresh from the window's
// present state, so the order in which those happen does not matter.
void GlimWaver::updateTickerTimer()
{
    if (!m_timers)
        return;
    // A hidden or minimised window's ticker costs nothing: its timer stops.
    if (isVisible() && !isMinimized())
        m_timers->startTimers();
    else
        m_timers->theMarqueeScrollTimer().Stop();
}

// The way into this window's undo history for its control entries. what is the name of the entry,
// and what2Save is one of UndoStack's save flags, such as kSavePrefs for a pause or kSaveMoods for
// a mute.
void GlimWaver::record(const UndoableActionPtr& action, const QString& what, std::uint8_t what2Save)
{
    uMgr()->MakeUndo2(action, what, what2Save);
}

// ---- Lifecycle ---------------------------------------------------------------

int GlimWaver::frameExtraHeight() const
{
    // Height that the menu bar and toolbars take from the window, for example 24 + 36 = 60.
    // isHidden() is asked instead of isVisible(), which is false for children of a window not yet
    // shown and would give 0 in the constructor. Size hints are used because the bars may not have
    // been laid out yet.
    int extra = 0;
    if (QWidget* bar = m_frame->menuWidget(); bar != nullptr && !bar->isHidden())
        extra += bar->sizeHint().height();
    // Direct children only, so a toolbar nested inside another widget does not count. Each shown
    // toolbar is added as a row of its own.
    for (QToolBar* tb : m_frame->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (!tb->isHidden())
            extra += tb->sizeHint().height();
    return extra;
}

// Both numbers are for the content alone: with bars of 60 pixels, a height of 400 makes the window
// 460 high.
void GlimWaver::setContentSize(int width, int height)
{
    resize(width, height + frameExtraHeight());
}

void GlimWaver::SetUp()
{
    ErrorReporter::Guarded([this] {
        // While this is set, moves and resizes write no settings. Without it, the steps below
        // would overwrite the stored place and size with passing ones before they are read.
        m_settingUp = true;
        GlobalMethods::SetWindowAlpha(this, Appearance::WindowTransparency);
        // The stored width goes in before the forced change, because MoodThemeDivider_Change
        // copies controlLength back into ThemeWidth.
        MoodThemeDivider->controlLength = MainWindowSettings::ThemeWidth;
        MoodThemeDivider->forceChange();
        WindowRecolouring::RefreshWindow(this);
        WindowRecolouring::UpdateMarqueeColors();
        StatusLabel::displayGWInfo(0);
        SetupGWmarqueeText();
        showPlayState();
        showTimerState();
        showOverallVolume();
        UpdateTimeOfDayTime();
        updateSleepWakeTime();
        SetupThemesList();
        // A stored sort the list cannot use leaves it unsorted.
        SaveColumnInfo();
        sortMoodsList(MainWindowSettings::MoodsListSortColumn);
        showSortIndicator();
        followMenuItems();
        MoodsListbox->setFocus();
        // The toolbar is shown or hidden first, since UpdateWindowSmall adds its height to the
        // window's size.
        m_commands->applyToolbarVisibility();
        UpdateWindowSmall();
        // Cleared before show(), so the user's moves count from now on. If a mode slide has just
        // begun, m_switching goes on holding back the storing until finishModeSwitch.
        m_settingUp = false;
        show();
        raise();
        KeyboardRequests::askFor(this);
        MoodsListbox->setRowInMiddle();
        MainWindowSettings::GWwindowHidden = false;
    });
    // Repeated outside the guarded block: should a step in there fail, the flag would otherwise
    // stay set and the window would no longer store its place or size.
    m_settingUp = false;
}

void GlimWaver::followMenuItems()
{
    // The drawn buttons that give a menu command follow that item: a button
    // whose command the menus disable is disabled too (greyed, and a click
    // does nothing). The items are those the app put in this window's bar.
    if (m_followingMenus)
        return;
    // Items are found by object name, and the first with a given name wins. Only the items
    // directly in a top-level menu are collected; those inside submenus are not.
    QHash<QString, QAction*> items;
    for (QAction* top : m_frame->menuBar()->actions()) {
        if (QMenu* menu = top->menu()) {
            for (QAction* item : menu->actions())
                if (!item->objectName().isEmpty() && !items.contains(item->objectName()))
                    items.insert(item->objectName(), item);
        }
    }
    // With no named items yet the method leaves before the flag is set, so a later SetUp tries
    // again. Once the buttons have been tied to their items the flag keeps them from being tied a
    // second time.
    if (items.isEmpty())
        return;
    m_followingMenus = true;
    // Each button is paired with the object name of its menu item, so renaming an item in the
    // menus means changing it here too. The two "-" buttons are absent because updateListButtons
    // decides about them.
    const std::pair<ButtonCanvas*, const char*> followers[] = {
        { VolsButton, "ControlsVolumes" },
        { RecordButton, "MoodAudioRecording" },
        { PictureButton, "SceneSceneWindow" },
        { MoodTimerSetButtonCanvas, "TimersMoodTimer" },
        { AddThemeButtonCanvas, "MoodAddaTheme" },
        { AddMoodButtonCanvas, "MoodCreateaMood" },
        { EditButtonCanvas, "MoodEditMood" },
        { SleepWakeTimeButton, "TimersSleepWakeTimers" },
        { MoodPlayTimeButton, "TimersMoodPlayTime" },
    };
    for (const auto& [button, name] : followers) {
        QAction* item = items.value(QString::fromLatin1(name));
        if (item == nullptr) {
            // The button's item is not in the menus. As the pairing is done once, the button is
            // not looked up again and stays greyed.
            button->setIsEnabled(false);
            continue;
        }
        FollowMenuItem(button, item);
    }
    updateListButtons();
}

void GlimWaver::updateListButtons()
{
    // The moods "-" deletes through the lists' Delete command: usable while
    // there is one and a mood is selected.
    const bool canDelete = m_commands->hasHandler(QStringLiteral("EditClear"));
    // The remove-theme "-" deletes themes itself; never "All Moods".
    const bool themeDeletable = m_core.moods().currentTheme() > 0 && ThemesListbox->ListIndex() >= 0;
    // Theme 0 is "All Moods", so the test asks for a current theme above 0 as well as a chosen
    // row. The help tag changes with the state to explain a greyed button.
    RemoveThemeButtonCanvas->setIsEnabled(themeDeletable);
    RemoveThemeButtonCanvas->setToolTip(
        themeDeletable ? QStringLiteral("Delete Themes") : QStringLiteral("Can't Delete the 'All Moods' Theme"));
    bool moodSelected = false;
    // One selected row is enough, so the loop ends at the first. An empty list leaves the button
    // disabled.
    for (int row = 0; row < MoodsListbox->RowCount() && !moodSelected; ++row)
        moodSelected = MoodsListbox->Selected(row);
    DeleteMoodButtonCanvas->setIsEnabled(canDelete && moodSelected);
}

// Shows or hides what the small mode has no room for: the lists, the bottom bar and the right end
// of the top panel. It is called with false before the window shrinks and with true after it has
// grown, so these controls are not seen squeezed into the wrong size.
void GlimWaver::ShowHideControls(bool visible)
{
    // The type is spelled out because the controls are of different classes, from which the
    // compiler could not work out one list type.
    for (QWidget* w : std::initializer_list<QWidget*> { AddThemeButtonCanvas, RemoveThemeButtonCanvas,
             AddMoodButtonCanvas, DeleteMoodButtonCanvas, GWbottomCanvas, ThemesListbox, MoodsListbox,
             MoodThemeDivider, EditButtonCanvas, SleepWakeTimeButton, MoodPlayTimeButton, MoodSearchField,
             PictureButton, RecordButton, VolsButton })
        w->setVisible(visible);
    // The controls that lie on the bottom bar and the list captions go with it.
    GlimWaverInfoLabel->setVisible(visible);
    MoodListLabel->setVisible(visible);
    ThemeListLabel->setVisible(visible);
}

// True means the close is called off. When the program quits, the columns and the toolbar's
// visibility are stored and the answer is false, so the close goes through. Otherwise the window
// is just hidden and GWwindowHidden remembers it until SetUp shows the window again.
bool GlimWaver::CancelClose(bool appQuitting)
{
    if (appQuitting) {
        SaveColumnInfo();
        m_closedForQuit = true;
        m_commands->storeToolbarVisibility();
        Quitting::GWwindowClosed = true;
        return false;
    }
    // The close box hides the window; everything it holds stays as it is.
    MainWindowSettings::GWwindowHidden = true;
    hide();
    setFocus();
    Q_EMIT hiddenByUser();
    return true;
}

void GlimWaver::placeWindow(int left, int top)
{
    GlobalMethods::placeFrameAt(this, QPoint(left, top));
}

// Keeps the window's place as the user left it. A hidden window, one being set up and one sliding
// between modes are at places the user did not choose, so nothing is stored for them.
void GlimWaver::storePosition()
{
    if (!isVisible() || m_settingUp || m_switching)
        return;
    // Each mode has a place of its own, so going small and back returns the window to where it
    // stood before.
    if (MainWindowSettings::WindowSmall)
        GlobalMethods::keepFramePlace(
            this, MainWindowSettings::GlimWaverSmallTop, MainWindowSettings::GlimWaverSmallLeft);
    else
        GlobalMethods::keepFramePlace(
            this, MainWindowSettings::GlimWaverTop, MainWindowSettings::GlimWaverLeft);
}

void GlimWaver::moveEvent(QMoveEvent* event)
{
    UndoWindow::moveEvent(event);
    if (isVisible() && !m_settingUp && !m_switching && !m_limiting) {
        // However it was moved, at least 100 pixels stay on the screen.
        m_limiting = true;
        // A correction moves the window and so enters moveEvent again from inside this call. The
        // flag makes that inner call skip the limiting, which would otherwise nest.
        limitPosition();
        m_limiting = false;
    }
    // Comes after the limiting, so the place stored is the corrected one.
    storePosition();
}

void GlimWaver::resizeEvent(QResizeEvent* event)
{
    UndoWindow::resizeEvent(event);
    // The frame fills the window; the content follows inside it at once,
    // so the layout pass sees the new size before anything paints.
    m_frame->setGeometry(rect());
    if (QLayout* l = m_frame->layout())
        l->activate();
}

void GlimWaver::updateMinimumSize()
{
    // The content's minimum plus what the menu bar and the toolbar take.
    const int extra = frameExtraHeight();
    // Setting a fixed size sets the minimum and the maximum together, so in small mode the user
    // cannot resize the window.
    if (MainWindowSettings::WindowSmall) {
        setFixedSize(MainLayout::kSmallWidth, MainLayout::kTopPanelHeight + extra);
    } else {
        setMinimumSize(kFormWidth, kFormHeight + extra);
        // Lifts the maximum that the small mode's fixed size left behind; without this the window
        // could not grow again.
        setMaximumSize(32000, 32000);
    }
}

void GlimWaver::showEvent(QShowEvent* event)
{
    UndoWindow::showEvent(event);
    updateTickerTimer();
}

void GlimWaver::hideEvent(QHideEvent* event)
{
    UndoWindow::hideEvent(event);
    updateTickerTimer();
}

void GlimWaver::changeEvent(QEvent* event)
{
    UndoWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // Element 0 belongs to this window. During shutdown a state change may still set the flag
        // but no longer clears it, so a window that was minimised when quitting began stays
        // recorded as such.
        if (isMinimized())
            MainWindowSettings::WindowMinimized[0] = true;
        else if (!Quitting::ShutDown)
            MainWindowSettings::WindowMinimized[0] = false;
        updateTickerTimer();
    }
}

// Handles three kinds of watched object: the two text lines for double-clicks, the frame for
// layout requests and the content for its size. Apart from the double-clicks, events are passed
// on, so the widgets still handle them themselves.
bool GlimWaver::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == MoodInfoCanvasLine1 || watched == MoodInfoCanvasLine2)
        && event->type() == QEvent::MouseButtonDblClick) {
        // The double-click is used up here and does not reach the canvas.
        MoodInfoCanvas_DoubleClick(watched == MoodInfoCanvasLine2);
        return true;
    }
    // The new minimum is worked out in a queued call, after the frame has finished with this
    // event, because the bars' size hints and visibility may still be changing while it is
    // handled.
    if (watched == m_frame && event->type() == QEvent::LayoutRequest) {
        // The menu bar or the toolbar came or went: the content keeps its minimum.
        QMetaObject::invokeMethod(
            this, [this] { updateMinimumSize(); }, Qt::QueuedConnection);
    }
    if (watched == m_content) {
        switch (event->type()) {
        case QEvent::Resize:
            // Sizes the program sets come here as well as the user's.
            if (!MainWindowSettings::WindowSmall && isVisible() && !m_settingUp && !m_switching) {
                // The content's size is stored, not the window's, so showing or hiding a toolbar
                // does not alter it. UpdateWindowSmall adds the bars' height again when it
                // restores the size.
                MainWindowSettings::WindowWidth = m_content->width();
                MainWindowSettings::WindowHeight = m_content->height();
            }
            // Runs for every resize, stored or not: during set-up and during the slide the
            // controls still have to follow the content.
            AdjWinContents();
            break;
        default:
            break;
        }
    }
    return UndoWindow::eventFilter(watched, event);
}

// ---- Layout ------------------------------------------------------------------

void GlimWaver::AdjWinContents()
{
    // Works in two passes. The first moves the bottom-anchored controls by fixed offsets from the
    // form, the second places controls across the panel from MainLayout::compute. The second uses
    // placeLeft and placeLeftWidth for most of them, which keep the vertical positions of the
    // first.
    ErrorReporter::Guarded([this] {
        const int w = m_content->width();
        // Held to at least the top panel's height, so the offset below stays within bounds even if
        // the content is briefly lower.
        const int h = std::max(m_content->height(), MainLayout::kTopPanelHeight);
        // With content 50 pixels taller than the form, dy is 50: the buttons at 326 go to 376 and
        // the lists grow from 244 to 294. In a window lower than the form dy is negative.
        const int dy = h - kFormHeight; // bottom-anchored controls move by this
        const int dw = w - kFormWidth; // right-anchored controls move by this

        // The anchoring the form gives each control.
        GWtopCanvas->setGeometry(0, 0, w, 62);
        GWbottomCanvas->setGeometry(0, 322 + dy, w, 28);
        for (ButtonCanvas* b : { AddThemeButtonCanvas, RemoveThemeButtonCanvas, AddMoodButtonCanvas,
                 DeleteMoodButtonCanvas, EditButtonCanvas })
            b->move(b->x(), 326 + dy);
        // These two hang on the bottom right corner and move by both offsets. The info label
        // between them and the left buttons keeps its left edge at 280 and takes up the extra
        // width: 100 more pixels make it 210 wide.
        SleepWakeTimeButton->move(400 + dw, 325 + dy);
        MoodPlayTimeButton->move(495 + dw, 325 + dy);
        GlimWaverInfoLabel->setGeometry(280, 324 + dy, std::max(110 + dw, 0), 24);
        // The small mode's dy is far below zero, so the height is stopped at 0 and not passed on
        // as a negative size.
        const int listHeight = std::max(244 + dy, 0);
        for (QWidget* l : std::initializer_list<QWidget*> { MoodsListbox, ThemesListbox, MoodThemeDivider })
            l->resize(l->width(), listHeight);

        MainLayout::Input in;
        in.width = w;
        in.small = MainWindowSettings::WindowSmall;
        in.themeWidth = MainWindowSettings::ThemeWidth;
        // The divider's half width goes into the calculation, so the lists can meet under its
        // middle; MoodThemeDivider_Open must have set it before the first layout.
        in.dividerMargin = MoodThemeDivider->theMargin;
        const MainLayout::Result r = MainLayout::compute(in);
        placeLeftWidth(Marquee, r.marqueeLeft, r.marqueeWidth);
        placeLeftWidth(MoodInfoCanvasLine1, r.lineLeft, r.lineWidth);
        placeLeftWidth(MoodInfoCanvasLine2, r.lineLeft, r.lineWidth);
        placeLeft(MoodTimerOnButtonCanvas, r.timerOnLeft);
        placeLeft(MoodTimerSetButtonCanvas, r.timerSetLeft);
        placeLeftWidth(MoodProgressbarCanvas, r.progressLeft, r.progressWidth);
        placeLeftWidth(VolumeSuperSlider, r.sliderLeft, r.sliderWidth);
        placeLeft(Speaker, r.speakerLeft);
        placeLeft(VolumeMuteButton, r.muteLeft);
        // In small mode these controls are hidden, so they keep their last places until the next
        // normal layout.
        if (!in.small) {
            MoodSearchField->setFieldGeometry(QRect(r.searchLeft, 20, r.searchWidth, 22));
            placeLeft(VolsButton, r.volsLeft);
            placeLeft(RecordButton, r.recordLeft);
            placeLeft(PictureButton, r.pictureLeft);
        }
        // The slider has just been given a new width, so its track is worked out again after that.
        VolumeSuperSlider->TrackSetup();
        placeLeftWidth(MoodsListbox, r.moodsLeft, r.moodsWidth);
        placeLeftWidth(ThemesListbox, 0, r.themesWidth);
        placeLeft(MoodThemeDivider, r.dividerLeft);
        placeLeftWidth(MoodListLabel, r.moodLabelLeft, r.moodLabelWidth);
        placeLeftWidth(ThemeListLabel, 0, r.themeLabelWidth);
        GlimWaverInfoLabel->DoUpdate();
    });
}

void GlimWaver::UpdateWindowSmall()
{
    ErrorReporter::Guarded([this] {
        if (m_modeAnimation != nullptr) {
            // A switch under way stops where it is; this one takes over from there.
            m_modeAnimation->stop();
            // A stopped animation does not send finished(), so the handler that would delete the
            // group does not run and the group is deleted here.
            m_modeAnimation->deleteLater();
        }
        const bool small = MainWindowSettings::WindowSmall;
        const int extra = frameExtraHeight();
        const QPoint place = small ? QPoint(MainWindowSettings::GlimWaverSmallLeft, MainWindowSettings::GlimWaverSmallTop)
                                   : QPoint(MainWindowSettings::GlimWaverLeft, MainWindowSettings::GlimWaverTop);
        // The small size is fixed. The normal one comes from the stored content size, held between
        // the form's size and 32000, so a stored width of 100 comes out as kFormWidth. The bars'
        // height is added after the clamp, since it is not part of the stored number.
        const QSize size = small ? QSize(MainLayout::kSmallWidth, MainLayout::kTopPanelHeight + extra)
                                 : QSize(std::clamp(MainWindowSettings::WindowWidth, kFormWidth, 32000),
                                     std::clamp(MainWindowSettings::WindowHeight, kFormHeight, 32000) + extra);
        m_minContentWidth = small ? MainLayout::kSmallWidth : kFormWidth;
        if (small)
            ShowHideControls(false);

        if (animateModeSwitch && isVisible()) {
            // The window slides to its new bounds; the limits of the new mode
            // apply once it is there.
            m_switching = true;
            // The limits are loosened to the smaller mode's for the length of the slide. The small
            // mode's fixed size, or the form's minimum, would otherwise hold the window at the
            // size it starts from.
            m_content->setMinimumSize(MainLayout::kSmallWidth, MainLayout::kTopPanelHeight);
            setMinimumSize(MainLayout::kSmallWidth, MainLayout::kTopPanelHeight + extra);
            setMaximumSize(32000, 32000);
            auto* group = new QParallelAnimationGroup(this);
            // Position and size run side by side with one duration and curve, so the window
            // arrives at both together.
            for (const auto& [property, target] :
                { std::pair<QByteArray, QVariant> { "pos", place }, { "size", size } }) {
                auto* step = new QPropertyAnimation(this, property, group);
                step->setDuration(kModeSwitchMs);
                step->setEndValue(target);
                step->setEasingCurve(QEasingCurve::InOutQuad);
                group->addAnimation(step);
            }
            m_modeAnimation = group;
            // The handler runs after this method has returned, so it holds copies of the place and
            // size. It ends in the same finishModeSwitch as the path without animation, which
            // gives both one final state.
            connect(group, &QAbstractAnimation::finished, this, [this, group, place, size] {
                finishModeSwitch(place, size);
                group->deleteLater();
            });
            group->start();
            return;
        }
        finishModeSwitch(place, size);
    });
}

// Puts the window into the final state of its mode, after the slide or directly. It reads the mode
// from WindowSmall and may run inside SetUp as well as on its own.
void GlimWaver::finishModeSwitch(const QPoint& place, const QSize& size)
{
    m_modeAnimation = nullptr;
    // Remembered and put back at the end, because SetUp calls this with the flag already set;
    // clearing it here would let the rest of SetUp store places and sizes.
    const bool wasSettingUp = m_settingUp;
    m_settingUp = true; // the program's own moves and sizes store nothing
    m_switching = false;
    if (MainWindowSettings::WindowSmall) {
        // Small mode is the top panel alone, at a fixed size.
        m_content->setMinimumSize(MainLayout::kSmallWidth, MainLayout::kTopPanelHeight);
        updateMinimumSize();
    } else {
        m_content->setMinimumSize(kFormWidth, kFormHeight);
        updateMinimumSize();
        // Has to come after updateMinimumSize(), which lifts the small mode's fixed maximum;
        // before that, the window would refuse to grow. The controls are shown once the room for
        // them is there.
        resize(size);
        ShowHideControls(true);
    }
    placeWindow(place.x(), place.y());
    // The stored place may lie on a screen that is no longer attached or has become smaller, so it
    // is checked after it is applied.
    limitPosition();
    // Called directly because after a slide the content may already have its final size, and then
    // no further Resize event brings a layout for the finished mode.
    AdjWinContents();
    m_settingUp = wasSettingUp;
}

void GlimWaver::limitPosition()
{
    // At least 100 pixels of the window stay on a screen; a window larger
    // than the screen is brought down to it, never below the minimum.
    QScreen* screen = QGuiApplication::screenAt(pos() + QPoint(50, 10));
    // The point 50 right and 10 down from the corner can lie off every screen; the primary screen
    // is used then. With no screen at all the window is left alone.
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    QSize size = this->size();
    if (!MainWindowSettings::WindowSmall) {
        // The order gives the minimum the last word. A 900-high window on an 800-high area becomes
        // 800, but with a minimum of 850 it becomes 850 and reaches past the edge.
        size = size.boundedTo(area.size()).expandedTo(minimumSize());
        if (size != this->size())
            resize(size);
    }
    const QPoint place = MainLayout::limitPosition(QRect(pos(), size), area, 100);
    // Moves only if the place really differs, so a window already within the limits causes no
    // further move event.
    if (place != pos())
        move(place);
}

// Gives the divider the two lists it works on, so it must run after CreateControls. The wide
// adjMax holds until MoodThemeDivider_Change works out a real limit from the content's width.
void GlimWaver::MoodThemeDivider_Open()
{
    MoodThemeDivider->control1 = MoodsListbox;
    MoodThemeDivider->control2 = ThemesListbox;
    MoodThemeDivider->adjMin = 0;
    MoodThemeDivider->adjMax = 32000;
    // Half of the 14-pixel divider is 7: with its left edge at 150 its middle is at 157, where the
    // moods list begins.
    MoodThemeDivider->theMargin = MoodThemeDivider->width() / 2;
    MoodThemeDivider->theSpace = 0;
}

void GlimWaver::MoodThemeDivider_Change()
{
    // Worked out at each change, since the content may have been resized since the last one. It
    // leaves the moods list at least kMinMoodsWidth: if that were 200, an 800-pixel content would
    // allow 600.
    MoodThemeDivider->adjMax = m_content->width() - MainLayout::kMinMoodsWidth;
    // AdjWinContents reads ThemeWidth for its next layout, so this line is what makes a dragged
    // position outlast a resize.
    MainWindowSettings::ThemeWidth = MoodThemeDivider->controlLength;
    // The caption starts one pixel to the right of its list and is one narrower: a list at 157
    // with width 453 gives 158 and 452. The theme caption loses one pixel in the same way, from
    // 157 to 156.
    MoodListLabel->setGeometry(
        MoodsListbox->x() + 1, MoodListLabel->y(), MoodsListbox->width() - 1, MoodListLabel->height());
    ThemeListLabel->resize(std::max(MainWindowSettings::ThemeWidth - 1, 0), ThemeListLabel->height());
}

// ---- Now-playing panel -------------------------------------------------------

void GlimWaver::ChangeMood(int mood, bool select)
{
    ErrorReporter::Guarded([this, mood, select] {
        m_core.moods().setCurrentMood(mood);
        // The row is asked for after the mood has been set, since it depends on the new mood. A
        // negative row means the shown theme does not contain it; the mood still changes, but the
        // list's selection and scrolling are left as they are.
        if (const int row = m_core.moods().currentRow(); select && row >= 0) {
            MoodsListbox->setListIndex(row);
            MoodsListbox->setRowInMiddle();
        }
    });
}

void GlimWaver::MoodInfoCanvas_DoubleClick(bool secondLine)
{
    // The second line closes an open editor; otherwise both select the
    // playing mood's row and open (or bring forward, or close) the editor.
    if (secondLine && m_core.editing().editorOpen()) {
        if (QWidget* editor = WindowToggles::programWindow(WindowToggles::ProgramWindow::MoodEditor))
            editor->close();
        // Returns even when no editor window was found, so this line does not go on to open one
        // while an editor counts as open.
        return;
    }
    const int row = m_core.moods().rowInShownTheme(m_core.moods().currentMood());
    MoodsListbox->setListIndex(row);
    WindowToggles::EditMoods(false);
}

// The row number passed in is not used. Repainting the whole visible part covers the row that
// loses the speaker as well as the one that gains it, so callers need not know either.
void GlimWaver::markPlayingRow(int)
{
    // The marker is drawn from the current row: a repaint moves it.
    MoodsListbox->viewport()->update();
}

void GlimWaver::SetupGWmarqueeText()
{
    ErrorReporter::Guarded([this] {
        const EventTimer& sleep = m_core.timedPlay().sleepEvent();
        const EventTimer& wake = m_core.timedPlay().wakeEvent();
        const MoodTexts::SleepWakeTimes times { sleep.On, sleep.EventTime, wake.On, wake.EventTime };
        const std::array<QString, 3> line1 = m_core.moods().nowPlayingLine1(times);
        const std::array<QString, 3> line2 = m_core.moods().nowPlayingLine2(times);
        // Empty entries are dropped, so the scrolling text makes no blank stops: "Rain", "" and
        // "Sea" give a list of two.
        auto toList = [](const std::array<QString, 3>& entries) {
            QStringList list;
            for (const QString& e : entries)
                if (!e.isEmpty())
                    list << e;
            return list;
        };
        MoodInfoCanvasLine1->setText(toList(line1));
        MoodInfoCanvasLine2->setText(toList(line2));
        // Screen readers hear the whole line at once, not the part in view;
        // the help tag stays its description.
        for (auto [line, entries] : { std::pair { MoodInfoCanvasLine1, toList(line1) },
                 std::pair { MoodInfoCanvasLine2, toList(line2) } }) {
            const QString text = entries.join(QStringLiteral(", "));
            // Setting an accessible name announces a change to screen readers. This method is
            // reached from many signals, so an unchanged text is not set again and the line is not
            // read out over and over.
            if (line->accessibleName() != text)
                line->setAccessibleName(text);
            line->setAccessibleDescription(line->toolTip());
        }
    });
    // The status buttons are brought up to date with the status display.
    UpdateTimeOfDayTime();
    updateSleepWakeTime();
}

// Redraws the pause button from the player's state and not from the click, so a pause from a menu
// or an undo shows as well. The type is set before SetUp() and update(), so that the repaint uses
// the new one.
void GlimWaver::showPlayState()
{
    const bool playing = m_core.player().playing();
    PausedMoodButtonCanvas->btnType = PlayTexts::PauseButtonType(playing);
    PausedMoodButtonCanvas->SetUp();
    PausedMoodButtonCanvas->update();
    // The button is named "Pause", so for a screen reader it is on while nothing plays: the
    // opposite of playing.
    PausedMoodButtonCanvas->setAccessibleChecked(!playing);
}

void GlimWaver::showTimerState()
{
    const bool on = m_core.player().moodTimerOn();
    MoodTimerOnButtonCanvas->btnType = PlayTexts::MoodTimerButtonType(on);
    MoodTimerOnButtonCanvas->SetUp();
    MoodTimerOnButtonCanvas->update();
    MoodTimerOnButtonCanvas->setAccessibleChecked(on);
    // Set before showTimerProgress(), which asks for the repaint, so the bar is drawn with the new
    // state.
    MoodProgressbarCanvas->TimerOn = on;
    showTimerProgress();
}

void GlimWaver::showTimerProgress()
{
    // The mode text and the elapsed time are also what screen readers hear,
    // drawn or not.
    // While a schedule row holds the mood timer the bar counts the row's
    // minimum play time.
    const bool counting = m_core.player().scheduleCounting();
    MoodProgressbarCanvas->setTotalTime(m_core.player().moodTimerTotal());
    // Mode 3 takes the place of the player's own mode while a schedule row is counting.
    // MoodProgressbarCanvas_Paint makes the same choice, and the two must stay alike or the text
    // would change between a refresh and a repaint.
    MoodProgressbarCanvas->DisplayMode(
        counting ? 3 : m_core.player().moodChangeMode(), m_core.moods().markedCount());
    // With neither the timer nor a schedule row running, 0 is shown and not the last count, so a
    // stopped timer leaves no half-filled bar.
    MoodProgressbarCanvas->setElapsed(
        m_core.player().moodTimerOn() || counting ? m_core.player().moodTimeCount() : 0);
    MoodProgressbarCanvas->update();
}

// Brings the slider, the mute button and the speaker into line with the player. The value set here
// is the program's own: VolumeSuperSlider_ValueChanged sends on only what the user changed, so it
// does not come back to the player as a command.
void GlimWaver::showOverallVolume()
{
    const PlayerState& player = m_core.player();
    const bool muted = player.muted(0);
    VolumeSuperSlider->model().LogValue = m_core.soundSettings().logVolume();
    VolumeSuperSlider->SetStartValue(player.level(0));
    // While muted the slider rests: moving it would bring the sound back
    // behind the ticked Mute.
    VolumeSuperSlider->setEnabled(!muted);
    // The widget and its model each have an enabled state. The speaker's level is worked out from
    // the model's, so setting the widget's alone would leave the speaker drawn as if not muted.
    VolumeSuperSlider->model().setEnabled(!muted);
    VolumeSuperSlider->update();
    // The button's value means sound on, the opposite of muted, while its accessible state says
    // muted. VolumeMuteButton_Action turns the value round again when it gives the command.
    VolumeMuteButton->setValue(!muted);
    VolumeMuteButton->setAccessibleChecked(muted);
    Speaker->update();
}

// Gives the command and nothing more: the new face comes back through moodTimerChanged and
// showTimerState(), and the undo entry comes from the button's own Modified signal.
void GlimWaver::MoodTimerOnButtonCanvas_Action()
{
    m_core.player().toggleMoodTimer();
}

void GlimWaver::PausedMoodButtonCanvas_Action()
{
    const PlayChange change = m_core.player().togglePause();
    // The player is toggled in either case, but an undo entry is made only for a click by the
    // user. The change returned by togglePause() is what lets the entry take the command back.
    if (PausedMoodButtonCanvas->userClicked)
        m_playerUndo->wrap(change, QStringLiteral("Pause Mood"), QStringLiteral("Button"), UndoStack::kSavePrefs);
}

void GlimWaver::stepMood(int step)
{
    // With Alt (Option) the click steps the pictures. The mood does not
    // change, so the click leaves no entry.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) {
        m_core.requests().stepPicture(step);
        return;
    }
    // The store makes the step and hands back its record of the change, from which the entry is
    // made. The sign of step picks the name: +1 gives "Next Mood" and -1 "Previous Mood".
    m_moodUndo->report(
        m_core.moods().stepMood(step), step > 0 ? QStringLiteral("Next Mood") : QStringLiteral("Previous Mood"));
}

void GlimWaver::VolumeMuteButton_Action()
{
    // Only a click (or its replay): the program's own changes of the button do nothing.
    if (!VolumeMuteButton->userClicked)
        return;
    // The value means sound on, so it is turned round for the player: a value of false after the
    // click mutes with true. The 0 is the overall volume.
    const VolumeChange change = m_core.player().setMuted(0, !VolumeMuteButton->Value());
    m_playerUndo->wrap(
        change, QStringLiteral("Volume mute/un-mute"), QStringLiteral("Button"), UndoStack::kSaveMoods);
}

// Runs for the user's changes and for the program's own. The speaker is redrawn for both, but only
// the user's reach the player.
void GlimWaver::VolumeSuperSlider_ValueChanged()
{
    Speaker->update();
    // Reads the mark and clears it in one step, ahead of the early return below. A mark left
    // standing by a change that was not the user's would give a later movement an entry it did not
    // ask for.
    const bool entryDue = std::exchange(m_levelEntryDue, false);
    if (!VolumeSuperSlider->userChanged())
        return;
    const VolumeChange change = m_core.player().setLevel(0, VolumeSuperSlider->value());
    // Each change by the user sets the level, but an entry is made only if Modified has announced
    // one since the last change, so movements without that mark add nothing to the history.
    if (entryDue)
        m_playerUndo->wrap(change, QStringLiteral("Overall Volume"), QStringLiteral("Slider"), UndoStack::kSaveBoth);
}

void GlimWaver::Speaker_Paint(QPainter& g)
{
    const int level
        = MainLayout::speakerLevel(VolumeSuperSlider->value(), VolumeSuperSlider->model().enabled());
    // The ink is worked out from the window's background at each paint, so the symbol follows a
    // recolouring without being told of it.
    const QColor ink = WinSchemes::ColorText(WindowRecolouring::BackColor(this));
    GraphicUtils::drawSpeaker(&g, 0, 0, ink, true, level);
}

// Sets the mode again at paint time, since it can have changed after the last showTimerProgress().
// The filled part is drawn only while the timer or a schedule row is counting; otherwise the mode
// is all that is set here.
void GlimWaver::MoodProgressbarCanvas_Paint(QPainter& g)
{
    const bool counting = m_core.player().scheduleCounting();
    const int mode = counting ? 3 : m_core.player().moodChangeMode();
    MoodProgressbarCanvas->DisplayMode(mode, m_core.moods().markedCount());
    if (m_core.player().moodTimerOn() || counting)
        MoodProgressbarCanvas->UpdateProgressbar(g, m_core.player().moodTimeCount());
}

// ---- Status buttons ----------------------------------------------------------

void GlimWaver::UpdateTimeOfDayTime()
{
    // Refreshes the schedule button's two lines. The texts for the eye and for the screen reader
    // come from one call, so they cannot disagree. The lines are stored before SetUp() and
    // update(), and the name change is announced last, when a reader that asks back gets the new
    // text.
    ErrorReporter::Guarded([this] {
        const MainLayout::ButtonTexts t
            = MainLayout::scheduleTexts(m_core.timedPlay().scheduleOn(), nextScheduleTime());
        MoodPlayTimeButton->TextLabel = t.label;
        MoodPlayTimeButton->Text = t.text;
        MoodPlayTimeButton->setAccessibleLines(t.heard);
        MoodPlayTimeButton->SetUp();
        MoodPlayTimeButton->update();
        announceNameChange(MoodPlayTimeButton);
    });
}

void GlimWaver::updateSleepWakeTime()
{
    ErrorReporter::Guarded([this] {
        const EventTimer& sleep = m_core.timedPlay().sleepEvent();
        const EventTimer& wake = m_core.timedPlay().wakeEvent();
        // Only the time of day of each event is handed over, without its date. The On flags go
        // along so that the texts can tell an event that is switched off from one that is due.
        const MainLayout::ButtonTexts t
            = MainLayout::sleepWakeTexts(sleep.On, sleep.EventTime.time(), wake.On, wake.EventTime.time());
        SleepWakeTimeButton->TextLabel = t.label;
        SleepWakeTimeButton->Text = t.text;
        SleepWakeTimeButton->setAccessibleLines(t.heard);
        SleepWakeTimeButton->SetUp();
        SleepWakeTimeButton->update();
        announceNameChange(SleepWakeTimeButton);
    });
}

// Gives a null QTime when no start is planned or its moment is invalid, and UpdateTimeOfDayTime
// passes that on as it is. The day is lost: a start tomorrow at 07:30 gives 07:30.
QTime GlimWaver::nextScheduleTime() const
{
    const std::optional<ScheduledStart> next = m_core.timedPlay().nextScheduledStart();
    if (next && next->at.isValid())
        return next->at.time();
    return {};
}

// Mood numbers count from 0, so with five moods 0 to 4 are accepted; -1 and 5 give an empty text,
// and the play time is not asked for.
QString GlimWaver::moodTimerText(int mood) const
{
    if (mood < 0 || mood >= m_core.moods().count())
        return {};
    return GlobalMethods::MinSec(m_core.moods().playTime(mood));
}

QString GlimWaver::moodSoundfilesText(int mood) const
{
    return m_core.moods().soundfilesText(mood);
}

// ---- Menu commands -----------------------------------------------------------
