/*
 * Shows the player's and the mood store's state in a small palette and turns clicks into commands
 * to them. State comes back through signals: playingChanged redraws the pause button, level and
 * scale changes reset the slider, and mood changes refresh the pop-up. The controls are built
 * before those signals are connected, because the handlers use them without a null check. Mood
 * signals are ignored while the window is hidden, so each opening has to go through StartUp, which
 * fills everything again. Entering and leaving with the mouse switches the opacity.
 */
#include "windows/quick/mini_control_window.h"

#include "controls/drawn/background_canvas.h"
#include "controls/drawn/button_canvas.h"
#include "controls/drawn/button_style.h"
#include "controls/sliders/super_slider.h"
#include "controls/widgets/list_button.h"
#include "core/glimwaver_core.h"
#include "platform/background_drag.h"
#include "platform/window_recolouring.h"
#include "platform/window_toggles.h"
#include "services/desktop/window_keyboard.h"
#include "services/desktop/window_placement.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "services/quitting.h"
#include "state/window_settings.h"
#include "windows/quick/quick_parts.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The two canvases share this area: the header takes the top 15 pixels and the body the other 120,
// together 135. A new height has to be matched in CreateControls.
constexpr int kMiniWidth = 150;
constexpr int kMiniHeight = 135;
// The button's colour at rest, and below it the one while the mouse is over it. Neither has an
// alpha byte; QColor::fromRgb ignores alpha and gives an opaque colour.
constexpr QRgb kShowHideColour = 0x00B401;
constexpr QRgb kShowHideLit = 0x00FF00;
const char* const kPopupTag = "Select a Mood from the drop-down menu";

} // namespace

miniControlWindow::miniControlWindow(GlimWaverCore& core, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_core(core)
{
    setObjectName(QStringLiteral("miniControlWindow"));
    setWindowTitle(QStringLiteral("Mini Control Window"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(kMiniWidth, kMiniHeight);
    // Registered as a floating frame, whereas the show/hide button asks for document frames to be
    // hidden, so the palette is not of the kind its own button hides.
    GlobalMethods::WindowRegistry::setFrame(this, GlobalMethods::FloatingFrame);
    WindowRecolouring::SetHasBackColor(this, true);
    WindowRecolouring::SetBackColor(this, QColor::fromRgb(0x808080));
    CreateControls();
    // The header and the body take no presses: a drag there moves the
    // window, whatever the preference "Window Drag" says.
    BackgroundDrag::install(this, BackgroundDrag::Preference::Ignored);

    PlayerState& player = m_core.player();
    connect(&player, &PlayerState::playingChanged, this, [this] { showPlayState(); });
    // Level 0 is the overall volume, the one this window shows; changes of other levels are passed
    // over.
    connect(&player, &PlayerState::levelChanged, this, [this](int slider) {
        if (slider == 0)
            showVolume();
    });
    // A change of scale leaves the level as it is but moves where it belongs on the track, so the
    // slider is set anew.
    connect(&m_core.soundSettings(), &SoundSettings::logVolumeChanged, this, [this] { showVolume(); });
    MoodStore& moods = m_core.moods();
    connect(&moods, &MoodStore::currentMoodChanged, this, [this](int mood) {
        if (isVisible())
            MoodSelectBox->SetValue(mood);
    });
    // The pop-up lists every mood: it is filled again whenever the table changes.
    const auto refill = [this] {
        // A hidden window skips the work; StartUp builds the list before showing it again.
        if (isVisible())
            setupMoodSelectBox();
    };
    connect(&moods, &MoodStore::moodAdded, this, refill);
    connect(&moods, &MoodStore::themeShown, this, refill);
    connect(&moods, &MoodStore::moodChanged, this, refill);
    GlobalMethods::SetWindowAlpha(this, kAwayOpacity);
}

miniControlWindow::~miniControlWindow() = default;

// The order of creation matters: the two canvases cover the whole window, and Qt stacks later
// children above earlier ones. A control made before them would lie underneath.
void miniControlWindow::CreateControls()
{
    HeaderCanvas = new backgroundcanvas(this);
    HeaderCanvas->setObjectName(QStringLiteral("HeaderCanvas"));
    HeaderCanvas->setGeometry(0, 0, kMiniWidth, 15);
    HeaderCanvas->ShadingAmount = 0.25;
    HeaderCanvas->AutoShade = true;
    HeaderCanvas->Label = QStringLiteral("GlimWaver");
    HeaderCanvas->LabelSize = 10;
    HeaderCanvas->LabelY = 11;

    miniControlCanvas = new backgroundcanvas(this);
    miniControlCanvas->setObjectName(QStringLiteral("miniControlCanvas"));
    miniControlCanvas->setGeometry(0, 15, kMiniWidth, 120);
    miniControlCanvas->ShadingAmount = 0.25;
    miniControlCanvas->AutoShade = true;

    CloseButtonCanvas = new CloseButtonClass(this);
    CloseButtonCanvas->setObjectName(QStringLiteral("CloseButtonCanvas"));
    CloseButtonCanvas->setGeometry(2, 2, 12, 12);
    CloseButtonCanvas->setAccessibleName(QStringLiteral("Close"));

    // The header's show/hide button and the three playback buttons, as a table.
    const struct {
        // The address of the member pointer to fill, so that one loop can make all four buttons
        // and still leave each in its own named member.
        ButtonCanvas** button;
        const char* name;
        QRect place;
        ButtonStyle style;
        const char* tip;
        const char* accessibleName;
    } buttons[] = {
        { &GlimWaverButtonCanvas, "GlimWaverButtonCanvas", { 136, 2, 12, 12 },
            { 105, 0, 0, 8, true, 0.45, kShowHideColour, 0x000000, true, true },
            "Click to show or hide all the \"non-floating\" windows", "Show or hide the windows" },
        { &BackMoodButtonCanvas, "BackMoodButtonCanvas", { 10, 35, 30, 30 },
            { 3, 0, 0, 8, true, 0.55, 0x000000, 0x000000, true, false }, "Go back one Mood", "Previous Mood" },
        { &PausedMoodButtonCanvas, "PausedMoodButtonCanvas", { 50, 25, 50, 50 },
            { 0, 0, 0, 8, true, 0.45, 0x000000, 0x000000, true, false }, "Pause/play the current Mood", "Pause" },
        { &ForwardMoodButtonCanvas, "ForwardMoodButtonCanvas", { 110, 35, 30, 30 },
            { 2, 0, 0, 8, true, 0.55, 0x000000, 0x000000, true, false }, "Go forward one Mood", "Next Mood" },
    };
    for (const auto& b : buttons) {
        auto* button = new ButtonCanvas(this);
        button->setObjectName(QLatin1String(b.name));
        button->setGeometry(b.place);
        styleButton(button, b.style);
        button->setToolTip(QString::fromLatin1(b.tip));
        button->setAccessibleName(QString::fromLatin1(b.accessibleName));
        *b.button = button;
    }
    // Has to wait for the loop above, which sets the GlimWaverButtonCanvas pointer that this call
    // writes through.
    showHideCaption();

    MasterSuperSlider = new SuperSlider(this);
    MasterSuperSlider->setObjectName(QStringLiteral("MasterSuperSlider"));
    MasterSuperSlider->setGeometry(5, 80, 140, 25);
    // This leaves the slider at 50, a placeholder until showVolume puts in the player's level.
    // ValueChanged is connected further down, so the placeholder does not reach the player.
    QuickParts::styleVolumeSlider(MasterSuperSlider, QStringLiteral("Volume"));
    MasterSuperSlider->setToolTip(QStringLiteral("Overall Mood Volume"));
    MasterSuperSlider->setAccessibleName(QStringLiteral("Overall Volume"));

    MoodSelectBox = new ListButton(this);
    MoodSelectBox->setObjectName(QStringLiteral("MoodSelectBox"));
    MoodSelectBox->setGeometry(5, 110, 140, 20);
    MoodSelectBox->TextLabelFontSize = 11;
    MoodSelectBox->UseIcon(true);
    MoodSelectBox->setToolTip(QString::fromLatin1(kPopupTag));
    MoodSelectBox->setAccessibleName(QStringLiteral("Mood"));
    // Lets eventFilter see the mouse enter and leave the pop-up, which this window's own enter and
    // leave handlers do not report.
    MoodSelectBox->installEventFilter(this);
    // It opens with the focus on Pause, so that Space there plays and
    // pauses as the menu's Pause does, never on the close box that comes
    // first in reading order; the menu bar's keys act here.
    WindowKeyboard::setUp(
        this, { .firstFocus = [this] { return PausedMoodButtonCanvas; }, .menuKeys = true });

    // The click is just a request. The button's look is not touched here; it follows from
    // playingChanged through showPlayState.
    connect(PausedMoodButtonCanvas, &ButtonCanvas::Action, this, [this] { m_core.player().togglePause(); });
    connect(BackMoodButtonCanvas, &ButtonCanvas::Action, this, [this] { stepMood(-1); });
    connect(ForwardMoodButtonCanvas, &ButtonCanvas::Action, this, [this] { stepMood(+1); });
    connect(GlimWaverButtonCanvas, &ButtonCanvas::Action, this, [this] { GlimWaverButtonCanvas_Action(); });
    connect(GlimWaverButtonCanvas, &ButtonCanvas::MouseEnter, this, [this] {
        GlimWaverButtonCanvas->ButtonColor = QColor::fromRgb(kShowHideLit);
        GlimWaverButtonCanvas->update();
    });
    connect(GlimWaverButtonCanvas, &ButtonCanvas::MouseExit, this, [this] {
        GlimWaverButtonCanvas->ButtonColor = QColor::fromRgb(kShowHideColour);
        GlimWaverButtonCanvas->update();
    });
    // The caption follows the remembered windows at every drawing, whoever
    // hid or showed them.
    connect(GlimWaverButtonCanvas, &ButtonCanvas::Paint, this, [this] {
        const QString caption = GlobalMethods::anyWindowsSaved() ? QStringLiteral("+") : QStringLiteral("-");
        // update() asks for another drawing, which comes back here. Without the comparison the
        // button would redraw itself without end; with it, the second pass finds the caption right
        // and stops.
        if (GlimWaverButtonCanvas->TextLabel != caption) {
            showHideCaption();
            GlimWaverButtonCanvas->update();
        }
    });
    connect(MasterSuperSlider, &SuperSlider::ValueChanged, this, [this] {
        // Values set by showVolume must not be sent back as if the user had chosen them. With a
        // level of 70 and the sound muted the slider shows 0; writing that back would replace the
        // 70.
        if (!MasterSuperSlider->userChanged())
            return;
        ErrorReporter::Guarded([this] { m_core.player().setLevel(0, MasterSuperSlider->value()); });
    });
    connect(MoodSelectBox, &ListButton::Action, this, [this] {
        // Rows are mood numbers, because setupMoodSelectBox adds the names in store order from 0:
        // row 2 is mood 2. A negative row means no choice.
        const int row = MoodSelectBox->MenuValue();
        if (row < 0 || !MoodSelectBox->userClicked)
            return;
        // Cleared before the mood changes, since the change can come back to this box through
        // currentMoodChanged and SetValue; an Action from that is then not taken for a second
        // click.
        MoodSelectBox->userClicked = false;
        m_core.moods().setCurrentMood(row);
        // Filled again from the store, so the pop-up shows the mood the store now holds rather
        // than the row that was clicked.
        setupMoodSelectBox();
    });
}

// Meant for every opening, not just the first. The place, volume and list are set before show(),
// so the window does not appear with old values.
void miniControlWindow::StartUp()
{
    ErrorReporter::Guarded([this] {
        GlobalMethods::SetWindowAlpha(this, kAwayOpacity);
        GlobalMethods::placeFrameAt(this,
            QPoint(MiniControlSettings::MiniControlWindowLeft, MiniControlSettings::MiniControlWindowTop));
        showVolume();
        HeaderCanvas->Label = QStringLiteral("GlimWaver");
        setupMoodSelectBox();
        show();
        GlobalMethods::limitPosition(this);
        WindowRecolouring::RefreshWindow(this);
        showPlayState();
    });
}

void miniControlWindow::setupMoodSelectBox()
{
    ErrorReporter::Guarded([this] {
        const MoodStore& moods = m_core.moods();
        QStringList names;
        for (int m = 0; m < moods.count(); ++m)
            names << moods.name(m);
        const int current = moods.currentMood();
        // With three moods, a current mood of 1 picks the second row. A current mood of -1 or 3
        // has no row, so the else branch lists the names without picking one. An empty store ends
        // there too, with an empty list.
        if (current >= 0 && current < names.size())
            MoodSelectBox->SetUp(names, current);
        else {
            MoodSelectBox->DeleteAllRows();
            for (const QString& name : names)
                MoodSelectBox->AddRow(name);
        }
    });
}

void miniControlWindow::showPlayState()
{
    const bool playing = m_core.player().playing();
    // Playing gives type 0 and paused gives type 1. The checked state for screen readers means
    // paused, in keeping with the button's accessible name "Pause".
    PausedMoodButtonCanvas->btnType = playing ? 0 : 1;
    PausedMoodButtonCanvas->setAccessibleChecked(!playing);
    PausedMoodButtonCanvas->update();
}

void miniControlWindow::showVolume()
{
    const PlayerState& player = m_core.player();
    // The scale is set before the value, so SetValue already works with the current one. The
    // update() at the end covers a change of scale alone, where the number stays the same.
    MasterSuperSlider->model().LogValue = m_core.soundSettings().logVolume();
    // The audible volume: 0 while muted.
    MasterSuperSlider->SetValue(player.muted(0) ? 0 : player.level(0));
    MasterSuperSlider->update();
}

// The step is -1 for back and +1 for forward. With Alt held it goes to the pictures instead and
// the mood stays.
void miniControlWindow::stepMood(int step)
{
    // Asks for the keys held at this moment, not those recorded with the last event Qt delivered.
    if ((QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0) {
        m_core.requests().stepPicture(step);
        return;
    }
    m_core.moods().stepMood(step, 1);
}

// "+" means that hidden windows are remembered and a click brings them back; "-" means that a
// click hides them. The size changes along with the sign: 10 for "+", 9 for "-".
void miniControlWindow::showHideCaption()
{
    const bool saved = GlobalMethods::anyWindowsSaved();
    GlimWaverButtonCanvas->TextLabel = saved ? QStringLiteral("+") : QStringLiteral("-");
    GlimWaverButtonCanvas->TextLabelFontSize = saved ? 10 : 9;
}

void miniControlWindow::GlimWaverButtonCanvas_Action()
{
    // The same test that picks the caption, so the click does what the sign promises. The caption
    // is worked out again afterwards, because either branch can change the answer.
    if (GlobalMethods::anyWindowsSaved()) {
        GlobalMethods::ShowAllHiddenWindows();
        m_core.requests().showMainWindow();
        GlobalMethods::SetAppToFrontmost();
    } else {
        GlobalMethods::HideWindowsOfType(GlobalMethods::DocumentFrame);
    }
    showHideCaption();
    GlimWaverButtonCanvas->update();
    update();
}

QStringList miniControlWindow::contextItems()
{
    return { QStringLiteral("Help"), QStringLiteral("-"), QStringLiteral("Close") };
}

void miniControlWindow::contextMenuAction(const QString& text)
{
    const QString item = text.toLower();
    if (item == QLatin1String("help"))
        WindowToggles::callForHelp(4, 3, this);
    else if (item == QLatin1String("close"))
        close();
}

void miniControlWindow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    for (const QString& item : contextItems()) {
        // As an ordinary item the dash would be a line the user could choose; here it becomes a
        // real separator.
        if (item == QLatin1String("-"))
            menu.addSeparator();
        else
            menu.addAction(item);
    }
    // Null when the menu was dismissed, in which case nothing is done.
    if (QAction* chosen = menu.exec(event->globalPos()))
        contextMenuAction(chosen->text());
    event->accept();
}

void miniControlWindow::closeEvent(QCloseEvent* event)
{
    // A close by the user keeps it closed; one while quitting opens it again
    // at the next start.
    if (!Quitting::ShutDown)
        MiniControlSettings::ShowMiniControls = false;
    // The close hides the window without deleting it, as WA_DeleteOnClose is not set; the same
    // object can be opened again with StartUp.
    event->accept();
}

void miniControlWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Top is passed before left here, the reverse of the QPoint in StartUp. Swapping them would
    // exchange the kept coordinates.
    GlobalMethods::keepFramePlace(
        this, MiniControlSettings::MiniControlWindowTop, MiniControlSettings::MiniControlWindowLeft);
}

void miniControlWindow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    GlobalMethods::SetWindowAlpha(this, 1.0);
}

// Moving onto a child control does not count as leaving in Qt, so the window stays opaque while
// the mouse is over its buttons.
void miniControlWindow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    GlobalMethods::SetWindowAlpha(this, kAwayOpacity);
}

// Watches without consuming: the base class's answer is returned, so the pop-up still gets its
// events. The mood's name is read at each Enter and escaped, because Qt shows a tool tip that
// looks like markup as rich text.
bool miniControlWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MoodSelectBox) {
        // While the mouse is over the pop-up its help tag names the playing
        // mood, shown even while help tags are off.
        if (event->type() == QEvent::Enter)
            MoodSelectBox->setToolTip(m_core.moods().name(m_core.moods().currentMood()).toHtmlEscaped());
        else if (event->type() == QEvent::Leave)
            MoodSelectBox->setToolTip(QString::fromLatin1(kPopupTag));
    }
    return QWidget::eventFilter(watched, event);
}
