/*
 * Shows the current picture in a black window, with the picture and timer controls lying over it.
 * A picture number from SceneState goes through DisplayPict to the reader, and the decoded image
 * comes back by signal to showPicture and is fitted by AdjPic. Fitting may resize the window and a
 * resize fits again, so a flag breaks that loop; a size that needs another decode starts a new
 * read. Clicks, keys, the wheel and menu choices go to SceneState or SceneCommands, and much of
 * the display follows from SceneState's signals. The window's place, size and minimised state are
 * handed back to SceneState, from which StartUp restores them.
 */
#include "windows/pictures/scene_window.h"

#include "controls/drawn/button_canvas.h"
#include "controls/drawn/drawn_look.h"
#include "controls/drawn/menu_item_button.h"
#include "controls/drawn/scrolling_text_canvas.h"
#include "controls/widgets/progressbar_canvas.h"
#include "controls/widgets/widget_accessibility.h"
#include "controls/window_timers.h"
#include "core/glimwaver_core.h"
#include "pictures/picture_fit.h"
#include "pictures/picture_loader.h"
#include "pictures/scene_state.h"
#include "platform/background_drag.h"
#include "platform/window_toggles.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_keyboard.h"
#include "services/desktop/window_placement.h"
#include "services/desktop/window_stacking.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "windows/pictures/add_pic_window.h"
#include "windows/pictures/scene_commands.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

namespace {

const QString kCheckMark = QString(QChar(0x2713));

// The picture, drawn over the whole canvas.
// The picture on show, heard as a picture named by what it shows.
class PictureCanvas final : public QWidget, public AccessibleWidgetInfo {
public:
    PictureCanvas(QWidget* parent, const QImage& picture)
        : QWidget(parent)
        , m_picture(picture)
    {
        ControlAccessibility::install();
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    QString accessibleText() const override { return QStringLiteral("Picture"); }

protected:
    // The image is stretched to the whole canvas, so the aspect ratio is settled by the geometry
    // AdjPic gives the canvas, not here. A null image draws nothing and leaves the window's black
    // background in view.
    void paintEvent(QPaintEvent*) override
    {
        QPainter g(this);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!m_picture.isNull())
            g.drawImage(rect(), m_picture);
    }

private:
    // A reference to the window's m_scenePic, not a copy: showPicture assigns the new image there
    // and calls update(), and the next paint draws it. The image must live as long as the canvas
    // can paint.
    const QImage& m_picture;
};

// The part of the look that differs from button to button; styleButton gives the remaining
// properties the same values for all of them.
struct ButtonLook {
    int btnType;
    bool shadow;
    double shade;
    QRgb colour;
    QRgb text;
};

void styleButton(ButtonCanvas* b, const ButtonLook& s)
{
    b->btnType = s.btnType;
    b->addShadow = s.shadow;
    b->ShadeAmount = s.shade;
    // fromRgb ignores the alpha byte, so colours written as 0x000000 or 0xFFFFFF come out opaque.
    b->ButtonColor = QColor::fromRgb(s.colour);
    b->TextColor = QColor::fromRgb(s.text);
    b->RectButtonRadius = 8;
    b->addBorder = false;
    b->Bold = false;
    b->CanPress = true;
}

} // namespace

// The controls are built before the connections are made, because several connections name a
// canvas directly as receiver and need it to exist. After that the window is driven by signals;
// nothing is shown until StartUp.
SceneWindow::SceneWindow(SceneState& scenes, GlimWaverCore& core, WindowTimers* timers, QWidget* parent)
    : UndoWindow(0, parent)
    , m_scenes(scenes)
    , m_core(core)
{
    setObjectName(QStringLiteral("SceneWindow"));
    setWindowTitle(QStringLiteral("Picture Window"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Its history holds only button clicks: closing never asks to save.
    skipPrompt = true;
    BackgroundDrag::install(this);
    setMinimumSize(kSceneWindowMinimum);
    setMaximumSize(32000, 32000);
    resize(kSceneWindowMinimum);
    setAutoFillBackground(true);
    QPalette p = palette();
    // This is the colour of the parts of the window that the fitted picture does not cover.
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    buildControls();
    // It opens with the focus on the picture, where Space pauses; the menu
    // bar's keys act here.
    WindowKeyboard::setUp(this, { .firstFocus = [this] { return SceneCanvas; }, .menuKeys = true });

    connect(&m_scenes, &SceneState::pictureShown, this, &SceneWindow::DisplayPict);
    // The picture may have been scaled down while it was read, so its own size comes along
    // separately; the fitting works with that size. The number is not used.
    connect(&m_reader, &PictureReader::pictureRead, this,
        [this](int, const QImage& picture, QSize own) { showPicture(picture, own); });
    connect(&m_scenes, &SceneState::timerChanged, this, &SceneWindow::UpdateSceneTimer);
    // QWidget::update has several overloads; qOverload<>() picks the one without arguments.
    connect(&m_scenes, &SceneState::timerCounted, SceneProgressbarCanvas, qOverload<>(&QWidget::update));
    connect(&m_scenes, &SceneState::fittingChanged, this, &SceneWindow::AdjPic);
    connect(&m_scenes, &SceneState::pictureEdited, this, [this] {
        if (isVisible())
            SetupSceneMarquee();
    });
    connect(&m_scenes, &SceneState::showListWindowChanged, this, [this] { SceneListWindowButtonCanvas->update(); });
    setAcceptDrops(true);
    connect(&m_core.player(), &PlayerState::playingChanged, this, &SceneWindow::UpdateSceneGWname);
    connect(&m_core.moods(), &MoodStore::currentMoodChanged, this, &SceneWindow::UpdateSceneGWname);
    // Without timers the window still works, but nothing here passes the SceneInfoUpdate ticks on
    // to the information line.
    if (timers != nullptr) {
        connect(timers, &WindowTimers::SceneInfoUpdate, this, [this] {
            if (isVisible())
                SceneInfoCanvas->Update();
        });
        // The callback captures this window, so the destructor has to take it back from the
        // timers.
        timers->sceneLineShown = [this] { return isVisible(); };
        m_timers = timers;
    }
}

// The scenes and the timers are told that the window has gone: the first so that it no longer
// counts as visible, the second so that no callback to a destroyed window is left behind.
SceneWindow::~SceneWindow()
{
    m_scenes.setWindowVisible(false);
    if (m_timers)
        m_timers->sceneLineShown = {};
}

// The places given here are those for the minimum width. layoutControls repeats the ones that
// follow the width with the growth added, so a changed number has to be changed in both.
void SceneWindow::buildControls()
{
    SceneCanvas = new PictureCanvas(this, m_scenePic);
    SceneCanvas->setObjectName(QStringLiteral("SceneCanvas"));
    SceneCanvas->setGeometry(0, 0, 280, 200);
    // StrongFocus lets the picture take the focus by Tab and by click; the constructor names it as
    // the window's first focus.
    SceneCanvas->setFocusPolicy(Qt::StrongFocus);
    SceneCanvas->setToolTip(QStringLiteral("Double-click to open picture list"));
    SceneCanvas->setAccessibleName(QStringLiteral("Picture"));

    Marquee = new MarqueeCanvas(this);
    Marquee->setObjectName(QStringLiteral("Marquee"));
    Marquee->setGeometry(85, 4, 110, 33);
    SceneInfoCanvas = new ScrollingTextCanvas(Marquee);
    SceneInfoCanvas->setObjectName(QStringLiteral("SceneInfoCanvas"));
    SceneInfoCanvas->setGeometry(4, 3, 102, 14);
    SceneInfoCanvas->Bold = false;
    SceneInfoCanvas->setToolTip(QStringLiteral("Picture name and Mood name"));
    SceneInfoCanvas->setAccessibleName(QStringLiteral("Picture name and Mood name"));

    SceneProgressbarCanvas = new ProgressbarCanvas(Marquee);
    SceneProgressbarCanvas->setObjectName(QStringLiteral("SceneProgressbarCanvas"));
    SceneProgressbarCanvas->setGeometry(21, 19, 68, 12);
    SceneProgressbarCanvas->theMethod = QStringLiteral("Show");
    SceneProgressbarCanvas->Bold = false;
    SceneProgressbarCanvas->setToolTip(QStringLiteral("Picture timer display order and progress bar"));
    SceneProgressbarCanvas->setAccessibleName(QStringLiteral("Picture timer"));

    // The buttons, in creation order.
    const QRgb scheme = DrawnLook::program().schemeColour(1).rgb();
    SceneTimerOnButtonCanvas = new UndoableButtonCanvas(Marquee);
    SceneTimerSetButtonCanvas = new ButtonCanvas(Marquee);
    SceneListWindowButtonCanvas = new ButtonCanvas(this);
    BackSceneButtonCanvas = new UndoableButtonCanvas(this);
    ForwardSceneButtonCanvas = new UndoableButtonCanvas(this);
    // One row for each button, applied by the loop below. The type of the timer button, 101, is
    // the one for a stopped timer; UpdateSceneTimer switches it between 101 and 100.
    const struct {
        ButtonCanvas* button;
        const char* name;
        QRect place;
        ButtonLook look;
        const char* tip;
        const char* accessibleName;
        bool enabled;
    } buttons[] = {
        { SceneTimerOnButtonCanvas, "SceneTimerOnButtonCanvas", { 4, 18, 12, 12 },
            { 101, false, 0.45, 0x000000, 0xFFFFFF }, "Start/Stop the Picture Timer",
            "Start/Stop Picture Timer", true },
        { SceneTimerSetButtonCanvas, "SceneTimerSetButtonCanvas", { 94, 18, 12, 12 },
            { 104, false, 0.45, 0x000000, 0xFFFFFF }, "Bring up the Picture timer set window",
            "Set Picture Timer", true },
        { SceneListWindowButtonCanvas, "SceneListWindowButtonCanvas", { 210, 6, 55, 30 },
            { 5, true, 0.45, scheme, 0x000000 }, "Show the Picture List", "Picture List", true },
        { BackSceneButtonCanvas, "BackSceneButtonCanvas", { 10, 6, 30, 30 },
            { 3, true, 0.55, scheme, 0x000000 }, "Go back one Picture", "Previous Picture", true },
        { ForwardSceneButtonCanvas, "ForwardSceneButtonCanvas", { 45, 6, 30, 30 },
            { 2, true, 0.55, scheme, 0x000000 }, "Go forward one Picture", "Next Picture", true },
    };
    for (const auto& b : buttons) {
        b.button->setObjectName(QString::fromLatin1(b.name));
        b.button->setGeometry(b.place);
        styleButton(b.button, b.look);
        b.button->setToolTip(QString::fromLatin1(b.tip));
        b.button->setAccessibleName(QString::fromLatin1(b.accessibleName));
        b.button->setIsEnabled(b.enabled);
    }
    SceneListWindowButtonCanvas->btnShape = 1;
    SceneListWindowButtonCanvas->Text = QStringLiteral("List");
    SceneListWindowButtonCanvas->TextFontSize = 9;
    SceneListWindowButtonCanvas->textOffsetY = 3;
    SceneListWindowButtonCanvas->TextLabel = QStringLiteral("Picture");
    SceneListWindowButtonCanvas->TextLabelFontSize = 10;

    // Undoing a click replays it: the step goes the other way, the timer
    // switch flips back.
    connect(BackSceneButtonCanvas, &ButtonCanvas::Action, this,
        [this] { m_scenes.SelectSequentialScene(uMgr()->undoing() ? +1 : -1); });
    connect(ForwardSceneButtonCanvas, &ButtonCanvas::Action, this,
        [this] { m_scenes.SelectSequentialScene(uMgr()->undoing() ? -1 : +1); });
    connect(SceneTimerOnButtonCanvas, &ButtonCanvas::Action, this,
        [this] { m_scenes.setTimerOn(!m_scenes.timerOn()); });
    connect(SceneTimerSetButtonCanvas, &ButtonCanvas::Action, this, [this] { SceneCommands::SetupSceneTimer(m_scenes, this); });
    connect(SceneProgressbarCanvas, &ProgressbarCanvas::DoubleClick, this, [this] { SceneCommands::SetupSceneTimer(m_scenes, this); });
    // These three clicks go into the window's undo history. The timer set button and the list
    // button are plain ButtonCanvas objects and are not recorded.
    const struct {
        UndoableButtonCanvas* button;
        const char* what;
    } recorded[] = { { BackSceneButtonCanvas, "Previous Picture" }, { ForwardSceneButtonCanvas, "Next Picture" },
        { SceneTimerOnButtonCanvas, "Start/Stop Timer" } };
    for (const auto& r : recorded) {
        // Each lambda keeps its own copy of the text, since the table is a local that is gone by
        // the time a button is clicked.
        const QString what = QString::fromLatin1(r.what);
        connect(r.button, &UndoableButtonCanvas::Modified, this,
            [this, what](const UndoableActionPtr& action) { uMgr()->MakeUndo2(action, what, UndoStack::kSavePrefs); });
    }
    connect(SceneListWindowButtonCanvas, &ButtonCanvas::Action, this, &SceneWindow::listToggleAsked);
    // The painter is passed by reference and is good only while the signal is being emitted, so
    // the slot has to run at once, inside the paint. The bar is drawn while the timer is on; the
    // mode and the number of marked pictures are drawn either way.
    connect(
        SceneProgressbarCanvas, &ProgressbarCanvas::Paint, this,
        [this](QPainter& g) {
            if (m_scenes.timerOn())
                SceneProgressbarCanvas->UpdateProgressbar(g, m_scenes.timeCount());
            SceneProgressbarCanvas->DisplayMode(m_scenes.changeMode(), m_scenes.markedCount());
        },
        Qt::DirectConnection);
    Marquee->setColor(QColor::fromRgb(scheme));
    SceneInfoCanvas->setColor(QColor::fromRgb(scheme));
    SceneProgressbarCanvas->setColor(QColor::fromRgb(scheme));
}

// For example, a 1440 x 900 screen with a device pixel ratio of 2 gives a limit of 2880 x 1800.
// The limit does not go below 640 x 480 in either direction, and without any screen it is 1920 x
// 1200.
QSize SceneWindow::readLimit() const
{
    // At most the screen's size in device pixels: a larger picture is scaled
    // down while it is read, and a resize never needs it read again.
    const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (s == nullptr)
        return { 1920, 1200 };
    return (s->size() * s->devicePixelRatio()).expandedTo(QSize(640, 480));
}

void SceneWindow::StartUp()
{
    // Copied before the window is resized and moved, because moveEvent may store a new position
    // while this runs.
    const QRect place = m_scenes.windowPlace();
    resize(place.size().expandedTo(kSceneWindowMinimum));
    // A point is null when both coordinates are 0, so a stored corner of (0, 0) counts as no place
    // and the window is not moved.
    if (!place.topLeft().isNull())
        GlobalMethods::placeFrameAt(this, place.topLeft());
    m_scenes.setShowWindow(true);
    GlobalMethods::SetWindowAlpha(this, m_scenes.windowOpacity());
    DisplayPict(m_scenes.picNum());
    // The stored minimised state applies when the window is not yet on screen. If it is already
    // visible, StartUp brings it to the front and asks for the keyboard instead.
    if (m_scenes.windowMinimized() && !isVisible()) {
        showMinimized();
    } else {
        show();
        raise();
        KeyboardRequests::askFor(this);
    }
    m_scenes.UpdateSceneTimer();
}

// Gathers what the size of a read depends on. readPicture keeps the result in m_readFor, and
// readAgainIfResized compares a fresh one with it.
PictureReader::Shown SceneWindow::shownAs() const
{
    return { size(), m_scenes.preserveAspectRatio(), m_scenes.autoSizeWindow(), devicePixelRatioF(), readLimit() };
}

// Picture numbers run from 1 to sceneCount(); any other number puts up the spare picture. For a
// valid number the old image stays until the reader answers, while the title and the display time
// are set at once.
void SceneWindow::DisplayPict(int n)
{
    if (n >= 1 && n <= m_scenes.sceneCount()) {
        m_picturePath = m_scenes.picturePath(n);
        readPicture();
    } else {
        // The read under way belongs to a picture that is no longer wanted, so it is cancelled
        // before the spare picture goes up.
        m_reader.cancel();
        m_picturePath.clear();
        showPicture({}, {});
    }
    SceneProgressbarCanvas->setTotalTime(m_scenes.displayTime(n));
    SetupSceneMarquee();
}

// Takes the reader's result, or a null image when there is no picture to show, which is replaced
// by the spare one. m_spare remembers this, so a resize does not start a read for it. The size has
// to be set before AdjPic, which fits by it.
void SceneWindow::showPicture(const QImage& picture, QSize own)
{
    // The one before goes here, so at most two decoded pictures live at once.
    m_spare = picture.isNull();
    if (m_spare) {
        m_scenePic = PictureLoader::SpareScene();
        m_pictureSize = m_scenePic.size();
    } else {
        m_scenePic = picture;
        m_pictureSize = own;
    }
    AdjPic();
    SceneCanvas->update();
}

void SceneWindow::readPicture()
{
    m_readFor = shownAs();
    m_reader.read(m_picturePath, m_readFor);
}

void SceneWindow::readAgainIfResized()
{
    // Against the size it was read for, not the size it came out at (a
    // decoder may give another), so a picture is never read again and again.
    if (m_spare || m_picturePath.isEmpty() || m_reader.reading() || !isVisible())
        return;
    // Both sides work out a read size for the same picture, one for the window as it is now and
    // one for the window as it was at the last read. A resize that leaves the read size unchanged
    // costs no decoding. readPicture renews m_readFor, so the two agree again afterwards.
    if (PictureReader::readSize(m_pictureSize, shownAs()) != PictureReader::readSize(m_pictureSize, m_readFor))
        readPicture();
}

// Fits window and canvas to the picture. The resize below can send a resizeEvent, which calls
// AdjPic again; m_fitting makes that inner call return at once, so the window is not resized in
// circles.
void SceneWindow::AdjPic()
{
    if (m_fitting)
        return;
    m_fitting = true;
    const PictureFit fit
        = FitPicture(size(), m_pictureSize, m_scenes.preserveAspectRatio(), m_scenes.autoSizeWindow());
    if (fit.window != size())
        resize(fit.window);
    SceneCanvas->setGeometry(fit.canvas);
    // Keeps the picture beneath the buttons and the information display, which are its siblings
    // and overlap it.
    SceneCanvas->lower();
    m_fitting = false;
    // Comes after the flag is cleared and the geometry is final, so that the read is judged by the
    // size the window ended up with.
    readAgainIfResized();
}

QString SceneWindow::pictureLine() const
{
    const int shown = m_scenes.shownPicture();
    const QString title = shown < 1 ? QStringLiteral("<no pictures>") : m_scenes.title(shown);
    return QStringLiteral("Now Showing: \"%1\"").arg(title);
}

QString SceneWindow::moodLine() const
{
    const QString state = m_core.player().playing() ? QStringLiteral("Playing") : QStringLiteral("Paused");
    // Both values go in with one arg call, so a mood name that itself contains %1 or %2 is left as
    // it is. Two chained calls would replace it.
    return QStringLiteral("Now %1: \"%2\"").arg(state, m_core.moods().name(m_core.moods().currentMood()));
}

// Sets both lines of the information display afresh, with the scheme colour as it is now. The
// picture line is also the canvas's accessible name, so a screen reader hears the title of the
// picture on show. With no pictures the bar's total time is left alone here.
void SceneWindow::SetupSceneMarquee()
{
    const QColor scheme = DrawnLook::program().schemeColour(1);
    SceneInfoCanvas->setColor(scheme);
    Marquee->setColor(scheme);
    if (m_scenes.sceneCount() >= 1)
        SceneProgressbarCanvas->setTotalTime(m_scenes.displayTime(m_scenes.shownPicture()));
    SceneInfoCanvas->setText({ pictureLine(), moodLine() });
    SceneInfoCanvas->setTime({ 5, 5 });
    SceneCanvas->setAccessibleName(pictureLine());
    Marquee->update();
}

void SceneWindow::UpdateSceneGWname()
{
    // Index 1 is the mood line, the second text given in SetupSceneMarquee. While the window is
    // hidden the change is skipped; StartUp sets both lines again through DisplayPict.
    if (isVisible())
        SceneInfoCanvas->updateText(1, moodLine());
}

void SceneWindow::UpdateSceneTimer()
{
    const bool on = m_scenes.timerOn();
    SceneTimerOnButtonCanvas->btnType = on ? 100 : 101;
    // SetUp has to follow the change of btnType, so that the button is prepared for its new type
    // before it is repainted.
    SceneTimerOnButtonCanvas->SetUp();
    SceneTimerOnButtonCanvas->update();
    SceneProgressbarCanvas->TimerOn = on;
    SceneProgressbarCanvas->update();
}

// The texts double as keys: contextMenuAction compares them in lower case, so a renamed item has
// to be renamed there too. The menu shows the state at the time of the call.
QMenu* SceneWindow::makeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // checked also decides whether the item is checkable, so an option that is off appears as a
    // plain item without a box.
    const auto item = [menu](const QString& text, bool checked = false, bool enabled = true) {
        QAction* a = menu->addAction(text);
        a->setCheckable(checked);
        a->setChecked(checked);
        a->setEnabled(enabled);
        return a;
    };
    item(QStringLiteral("Help"));
    menu->addSeparator();
    item(QStringLiteral("Picture Timer..."), false, m_scenes.sceneCount() > 0);
    item(QStringLiteral("Picture Timer On"), m_scenes.timerOn());
    item(QStringLiteral("Next Timer Picture"));
    item(QStringLiteral("Previous Timer Picture"));
    menu->addSeparator();
    item(QStringLiteral("Picture List"), m_scenes.showListWindow(), listToggles());
    menu->addSeparator();
    item(QStringLiteral("Preserve Aspect Ratio"), m_scenes.preserveAspectRatio());
    item(QStringLiteral("Auto Size Window"), m_scenes.autoSizeWindow());
    menu->addSeparator();
    item(QStringLiteral("Delete"), false, m_scenes.sceneCount() > 0);
    return menu;
}

// "Picture Timer On", for example, arrives here as "picture timer on" and flips the timer. A text
// that matches nothing is ignored. These choices go straight to the scenes and not through the
// recorded buttons.
void SceneWindow::contextMenuAction(const QString& text)
{
    const QString t = text.toLower();
    if (t == QLatin1String("help"))
        WindowToggles::callForHelp(8, 0, this);
    else if (t == QLatin1String("picture timer..."))
        SceneCommands::SetupSceneTimer(m_scenes, this);
    else if (t == QLatin1String("picture timer on"))
        m_scenes.setTimerOn(!m_scenes.timerOn());
    else if (t == QLatin1String("next timer picture"))
        m_scenes.NextPic();
    else if (t == QLatin1String("previous timer picture"))
        m_scenes.PreviousPic();
    else if (t == QLatin1String("preserve aspect ratio"))
        m_scenes.setPreserveAspectRatio(!m_scenes.preserveAspectRatio());
    else if (t == QLatin1String("auto size window"))
        m_scenes.setAutoSizeWindow(!m_scenes.autoSizeWindow());
    else if (t == QLatin1String("picture list"))
        Q_EMIT listToggleAsked();
    else if (t == QLatin1String("delete"))
        Clear();
}

void SceneWindow::Clear()
{
    const int current = m_scenes.shownPicture();
    // With no pictures the question says there are none left to delete.
    SceneCommands::DeleteScene(m_scenes, { std::max(current, 1) - 1 }, this);
}

// Returns true when the command was handled here. The names and the importer condition have to
// match HasMenuHandler, or the menus would offer a command that this window turns down.
bool SceneWindow::MenuAction(const QString& name, int index)
{
    (void)index;
    if (name == QLatin1String("EditClear")) {
        Clear();
        return true;
    }
    if (name == QLatin1String("SceneAddScenes") && importer != nullptr) {
        SceneCommands::AddFilePictures(*importer, this);
        return true;
    }
    if (name == QLatin1String("TimersSceneTimer")) {
        SceneCommands::SetupSceneTimer(m_scenes, this);
        return true;
    }
    return false;
}

void SceneWindow::EnableMenuItems(MenuItemStates& items)
{
    // Both Clear entries, index 0 and 1, get the same state. Unlike the other items they also heed
    // DisableMenuItems.
    const bool clear = !MenuCommands::DisableMenuItems && m_scenes.sceneCount() > 0;
    items.setEnabled(QStringLiteral("EditClear"), clear, 0);
    items.setEnabled(QStringLiteral("EditClear"), clear, 1);
    items.setEnabled(QStringLiteral("SceneAddScenes"), importer != nullptr);
    items.setEnabled(QStringLiteral("EditSelectAll"), false);
    items.setEnabled(QStringLiteral("TimersSceneTimer"), m_scenes.sceneCount() > 0);
}

bool SceneWindow::HasMenuHandler(const QString& name) const
{
    return name == QLatin1String("EditClear") || (name == QLatin1String("SceneAddScenes") && importer != nullptr)
        || name == QLatin1String("TimersSceneTimer");
}

void SceneWindow::takeMenuItems(const QList<QAction*>& items)
{
    for (QAction* item : items) {
        // Adding the menu's action to the window makes its shortcut work here as well.
        addAction(item);
        if (item->objectName() == QLatin1String("TimersSceneTimer"))
            FollowMenuItem(SceneTimerSetButtonCanvas, item);
    }
}

bool SceneWindow::AnswersFromBehind(const QString& name) const
{
    return name == QLatin1String("SceneAddScenes") || name == QLatin1String("TimersSceneTimer");
}

// PictureCanvas does not handle mouse events, so a double-click on the picture reaches the window.
// It opens the list when that is closed and moves the focus there when it is open; with nobody
// connected to the toggle signal the event takes its normal course.
void SceneWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && listToggles()) {
        if (!m_scenes.showListWindow())
            Q_EMIT listToggleAsked();
        else
            Q_EMIT listFocusAsked();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

// Qt calls this for Tab and for Shift+Tab, and both go to the list. Returning true tells Qt that
// the focus has been dealt with; otherwise it moves on within this window.
bool SceneWindow::focusNextPrevChild(bool next)
{
    // Tab goes over to the picture list while it shows.
    if (isSignalConnected(QMetaMethod::fromSignal(&SceneWindow::listFocusAsked)) && m_scenes.showListWindow()) {
        Q_EMIT listFocusAsked();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void SceneWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (importer != nullptr && SceneCommands::canTake(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SceneWindow::dropEvent(QDropEvent* event)
{
    if (importer == nullptr)
        return;
    SceneCommands::AddDroppedPictures(m_scenes, *importer, event->mimeData(), this);
    event->acceptProposedAction();
}

void SceneWindow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeContextMenu(this);
    // exec waits until the menu closes and returns null when it was dismissed. The chosen action
    // belongs to the menu, so the menu is deleted after its text has been used.
    if (QAction* chosen = menu->exec(event->globalPos()))
        contextMenuAction(chosen->text());
    delete menu;
}

void SceneWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }

    QWidget::keyPressEvent(event);
}

void SceneWindow::wheelEvent(QWheelEvent* event)
{
    const QPoint d = event->angleDelta();
    // A horizontal turn takes precedence over a vertical one, and just the direction counts: an
    // angle of (0, -240) gives one step of -1, and (0, 0) gives 0.
    const int delta = d.x() != 0 ? d.x() : d.y();
    m_scenes.WheelStep(delta > 0 ? 1 : (delta < 0 ? -1 : 0));
    event->accept();
}

// The picture timer counts while the window is on screen (a minimised
// window stays visible, as isVisible says).
void SceneWindow::showEvent(QShowEvent* event)
{
    UndoWindow::showEvent(event);
    m_scenes.setWindowVisible(isVisible());
}

// Minimising can send a hide event while isVisible() remains true, so the state is asked for here
// instead of being set to false.
void SceneWindow::hideEvent(QHideEvent* event)
{
    UndoWindow::hideEvent(event);
    m_scenes.setWindowVisible(isVisible());
}

void SceneWindow::closeEvent(QCloseEvent* event)
{
    // The run ends after the file in hand.
    if (importer != nullptr && importer->running())
        importer->stopRun();
    // Cleared first so that the answer from an earlier close that was refused does not linger;
    // CancelClose sets it anew.
    m_closedByQuit = false;
    UndoWindow::closeEvent(event);
    // When the close was refused the window stays open, so its reader and its stored state are
    // left as they are.
    if (!event->isAccepted())
        return;
    m_reader.cancel();
    // Closed by a quit, the window opens again at the next start.
    if (!m_quitting && !m_closedByQuit) {
        m_scenes.setShowWindow(false);
        Q_EMIT closed();
    }
}

// The list can be toggled when something is connected to the signal. The context menu greys its
// item and a double-click does nothing special when nothing is.
bool SceneWindow::listToggles() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&SceneWindow::listToggleAsked));
}

// Never holds the close back; it just notes whether the program is quitting, which closeEvent
// needs to decide if the window counts as closed by the user.
bool SceneWindow::CancelClose(bool appQuitting)
{
    m_closedByQuit = appQuitting;
    return false;
}

// The position is stored when keepFramePlace returns true, having filled in top and left; other
// moves leave the stored one untouched.
void SceneWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    int top = 0;
    int left = 0;
    if (GlobalMethods::keepFramePlace(this, top, left))
        m_scenes.storeWindowPosition(QPoint(left, top));
}

void SceneWindow::layoutControls()
{
    // The information display is locked to the left, top and right edges,
    // the list button to the top and right: both follow the width.
    const int grow = width() - kSceneWindowMinimum.width();
    Marquee->setGeometry(85, 4, 110 + grow, 33);
    SceneInfoCanvas->setGeometry(4, 3, 102 + grow, 14);
    SceneProgressbarCanvas->setGeometry(21, 19, 68 + grow, 12);
    SceneTimerSetButtonCanvas->move(94 + grow, 18);
    SceneListWindowButtonCanvas->move(210 + grow, 6);
}

void SceneWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
    // A zoomed size is not the size the user chose.
    if (m_isMaximized)
        m_isMaximized = isMaximized();
    else if (isVisible())
        m_scenes.storeWindowSize(size());
    AdjPic();
}

void SceneWindow::changeEvent(QEvent* event)
{
    UndoWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // The flag is set here but not cleared: resizeEvent still needs it to recognise the resize
        // that comes with leaving the zoomed state.
        if (isMaximized())
            m_isMaximized = true;
        // StartUp reads this state to decide whether the window opens minimised.
        m_scenes.setWindowMinimized(isMinimized());
    }
}
