/*
 * Shows the player's volumes, mutes and tempo on sliders and buttons, and turns the user's changes
 * of them into player commands. A user's change goes to the player first; PlayerUndo then wraps
 * the returned VolumeChange into an entry for the window's undo manager. In the other direction,
 * signals from the player, the moods and the sound settings make the controls read their values
 * again. The slider and mute handlers test userChanged() and userClicked, so a value set by that
 * reading is not sent back as a command. The controls must exist before the signals are connected,
 * since the readers use the control arrays unchecked.
 */
#include "windows/quick/vols_window.h"

#include "controls/drawn/background_canvas.h"
#include "controls/drawn/button_style.h"
#include "controls/volume_texts.h"
#include "core/glimwaver_core.h"
#include "platform/background_drag.h"
#include "platform/window_recolouring.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_keyboard.h"
#include "services/desktop/window_placement.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "services/graphics/graphic_utils.h"
#include "services/quitting.h"
#include "state/window_colours.h"
#include "state/window_settings.h"
#include "undo/player/history_numbers.h"
#include "undo/player/player_undo.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/quick/quick_parts.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QWindowStateChangeEvent>

#include <utility>

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 170;
// Each row's mute button lies 10 pixels and its speaker 7 below the slider's top: for row 1, 75
// gives 85 and 82. Row 0 stands apart, because the Change All button fills 50 to 70 between it and
// row 1.
constexpr int kSliderTops[4] = { 10, 75, 105, 135 };
constexpr int kMuteTops[3] = { 20, 85, 115 };
constexpr int kSpeakerTops[3] = { 17, 82, 112 };
// Element 1 of the kept minimised states is this window's.
constexpr size_t kMinimisedSlot = 1;

const char* const kMuteTags[3] = { "Mute/un-mute Overall Volume", "Mute/un-mute MIDI instruments",
    "Mute/un-mute recorded Soundfiles" };
const char* const kMuteNames[3] = { "Mute Overall Volume", "Mute Instrument Volume", "Mute Soundfile Volume" };

} // namespace

VolsWindow::VolsWindow(GlimWaverCore& core, QWidget* parent)
    : UndoWindow(0, parent)
    , m_core(core)
{
    setObjectName(QStringLiteral("VolsWindow"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Volumes & Tempo"));
    setFixedSize(kWidth, kHeight);
    // Qt must not take the closing of this window for the closing of the last one and end the
    // program.
    setAttribute(Qt::WA_QuitOnClose, false);
    WindowRecolouring::SetHasBackColor(this, true);
    skipPrompt = true;
    CreateControls();
    // It opens with the focus on the overall volume, which the arrows move
    // and where Space pauses; the menu bar's keys act here.
    WindowKeyboard::setUp(this, { .firstFocus = [this] { return VolumeSuperSlider[0]; }, .menuKeys = true });
    BackgroundDrag::install(this);

    PlayerState& player = m_core.player();
    connect(&player, &PlayerState::levelChanged, this, [this](int slider) {
        if (slider >= 0 && slider < 4)
            SetVolumeSlider(slider);
    });
    connect(&player, &PlayerState::volumesChangeAllChanged, this, [this](bool all) {
        ChangeAllButton->setValue(all);
        ChangeAllButton->update();
        SetLabelsAndTags();
    });
    // A new mood brings its own levels and tempo.
    connect(&m_core.moods(), &MoodStore::currentMoodChanged, this, [this] { SetVolumeSliders(); });
    // The logarithmic setting is read inside SetVolumeSlider(), so reading the sliders again is
    // enough to apply it.
    connect(&m_core.soundSettings(), &SoundSettings::logVolumeChanged, this, [this] { SetVolumeSliders(); });
    SetLabelsAndTags();
    SetVolumeSliders();
}

VolsWindow::~VolsWindow() = default;

void VolsWindow::CreateControls()
{
    // Made first: Qt stacks later siblings above earlier ones, so the background stays behind the
    // controls.
    MixerCanvas = new backgroundcanvas(this);
    MixerCanvas->setObjectName(QStringLiteral("MixerCanvas"));
    MixerCanvas->setGeometry(0, 0, kWidth, kHeight);
    MixerCanvas->ShadingAmount = 0.15;
    MixerCanvas->AutoShade = true;

    m_playerUndo = new PlayerUndo(m_core.player(), this);
    // The cast is unchecked, so PlayerUndo must send nothing but PlayerCommandAction here; the
    // entry brings its own text and its own choice of what to save.
    connect(m_playerUndo, &PlayerUndo::Modified, this, [this](const UndoableActionPtr& a) {
        const auto* entry = static_cast<const PlayerCommandAction*>(a.get());
        uMgr()->MakeUndo2(a, entry->what, entry->saves);
    });
    // A level's entry names the mood whose level it was by its number.
    HistoryNumbers::follow(*uMgr(), m_core.moods(), MoodStore::Numbered::Moods);

    for (int i = 0; i < 4; ++i) {
        auto* slider = new UndoableSuperSlider(this);
        slider->setObjectName(QStringLiteral("VolumeSuperSlider%1").arg(i));
        slider->setGeometry(20, kSliderTops[i], 140, 25);
        QuickParts::styleVolumeSlider(slider, VolumeTexts::VolSliderFunction(i));
        slider->setAccessibleName(VolumeTexts::VolSliderFunction(i));
        VolumeSuperSlider[static_cast<size_t>(i)] = slider;
        // Modified only marks an entry as due; the slider's own action is not used. The entry is
        // made in VolumeSuperSlider_ValueChanged() from the player's change, so Modified has to
        // come before the ValueChanged it belongs to.
        connect(slider, &UndoableSuperSlider::Modified, this,
            [this, i] { m_entryDue[static_cast<size_t>(i)] = true; });
        connect(slider, &SuperSlider::ValueChanged, this, [this, i] { VolumeSuperSlider_ValueChanged(i); });
    }
    for (int i = 0; i < 3; ++i) {
        auto* speaker = new QuickParts::PaintCanvas(this);
        speaker->setObjectName(QStringLiteral("Speaker%1").arg(i));
        speaker->setGeometry(163, kSpeakerTops[i], 16, 14);
        speaker->setAccessibleName(VolumeTexts::VolSliderFunction(i) + QStringLiteral(" level"));
        // Both callbacks compute from the slider when they are called, so the drawn waves and the
        // reported value agree.
        speaker->painter = [this, i](QPainter& g) { Speaker_Paint(i, g); };
        speaker->value = [this, i] { return QString::number(speakerLevel(i)); };
        Speaker[static_cast<size_t>(i)] = speaker;

        auto* mute = new UndoableButtonCanvas(this);
        mute->setObjectName(QStringLiteral("VolumeMuteButton%1").arg(i));
        mute->setGeometry(181, kMuteTops[i], 10, 10);
        styleButton(mute, { 107, 0, 1, 8, true, -1.0, 0x000000, 0x000000, false, false });
        mute->setToolTip(QString::fromLatin1(kMuteTags[i]));
        mute->setAccessibleName(QString::fromLatin1(kMuteNames[i]));
        mute->setValue(true);
        VolumeMuteButton[static_cast<size_t>(i)] = mute;
        connect(mute, &ButtonCanvas::Action, this, [this, i] { VolumeMuteButton_Action(i); });
    }

    // The tempo's ends, drawn over the slider's track ends.
    SlowerTempoCanvas = new QuickParts::PaintCanvas(this);
    SlowerTempoCanvas->setObjectName(QStringLiteral("SlowerTempoCanvas"));
    SlowerTempoCanvas->setGeometry(20, 135, 12, 12);
    SlowerTempoCanvas->setAccessibleName(QStringLiteral("Slower"));
    SlowerTempoCanvas->painter = [this](QPainter& g) { TempoMark_Paint(g, QStringLiteral("-"), 15, 12); };
    FasterTempoCanvas = new QuickParts::PaintCanvas(this);
    FasterTempoCanvas->setObjectName(QStringLiteral("FasterTempoCanvas"));
    FasterTempoCanvas->setGeometry(148, 135, 12, 12);
    FasterTempoCanvas->setAccessibleName(QStringLiteral("Faster"));
    FasterTempoCanvas->painter = [this](QPainter& g) { TempoMark_Paint(g, QStringLiteral("+"), 14, 12); };
    // The marks cover the slider's first and last 12 pixels (20 to 32 and 148 to 160). They let
    // the mouse through, so a press there still reaches the slider, and are raised to stay in
    // front of it.
    for (QWidget* mark : { static_cast<QWidget*>(SlowerTempoCanvas), static_cast<QWidget*>(FasterTempoCanvas) }) {
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        mark->raise();
    }

    ChangeAllButton = new UndoableButtonCanvas(this);
    ChangeAllButton->setObjectName(QStringLiteral("ChangeAllButton"));
    ChangeAllButton->setGeometry(20, 50, 140, 20);
    styleButton(ChangeAllButton, { 5, 1, 1, 8, true, 0.45, 0x000000, 0x000000, true, true });
    ChangeAllButton->TextLabel = QStringLiteral("Change All Moods");
    ChangeAllButton->TextLabelFontSize = 13;
    ChangeAllButton->setToolTip(
        QStringLiteral("When depressed, moving a slider below applies the new slider value to all Moods"));
    ChangeAllButton->setAccessibleName(QStringLiteral("Change All Moods"));
    ChangeAllButton->setValue(m_core.player().volumesChangeAll());
    connect(ChangeAllButton, &ButtonCanvas::Action, this,
        [this] { m_core.player().setVolumesChangeAll(ChangeAllButton->Value()); });
    connect(ChangeAllButton, &UndoableButtonCanvas::Modified, this,
        [this](const UndoableActionPtr& a) { uMgr()->MakeUndo2(a, QStringLiteral("Change All"), UndoStack::kSaveNeither); });
}

// left and top count only while the window is hidden. Qt also calls a minimised window visible, so
// that one comes back at the place it had.
void VolsWindow::showAt(int left, int top)
{
    ErrorReporter::Guarded([&] {
        // Placed while hidden: the move is not remembered as the user's.
        if (!isVisible())
            GlobalMethods::placeFrameAt(this, QPoint(left, top));
        SetVolumeSliders();
        ChangeAllButton->setValue(m_core.player().volumesChangeAll());
        SetLabelsAndTags();
        if (isMinimized())
            setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        WindowRecolouring::RefreshWindow(this);
        raise();
        KeyboardRequests::askFor(this);
        m_core.player().setVolumesWindowShown(true);
    });
}

void VolsWindow::SetVolumeSliders()
{
    for (int i = 0; i < 4; ++i)
        SetVolumeSlider(i);
}

void VolsWindow::SetVolumeSlider(int i)
{
    const PlayerState& player = m_core.player();
    UndoableSuperSlider* slider = VolumeSuperSlider[static_cast<size_t>(i)];
    // Tempo, index 3, takes no logarithmic setting and has no mute button or speaker; the second
    // check below also keeps i inside the three-element arrays.
    if (i < 3)
        slider->model().LogValue = m_core.soundSettings().logVolume();
    slider->SetStartValue(player.level(i));
    if (i < 3) {
        // A muted volume's slider rests at the level it keeps.
        const bool muted = player.muted(i);
        slider->setEnabled(!muted);
        // speakerLevel() asks the model and not the widget whether the slider is enabled, so both
        // flags must change together.
        slider->model().setEnabled(!muted);
        UndoableButtonCanvas* mute = VolumeMuteButton[static_cast<size_t>(i)];
        // The two states are opposites: a muted volume has the button value false, but reads as
        // checked to a screen reader because the button's name begins with "Mute".
        mute->setValue(!muted);
        mute->setAccessibleChecked(muted);
        mute->update();
        Speaker[static_cast<size_t>(i)]->update();
    }
    slider->update();
}

void VolsWindow::SetLabelsAndTags()
{
    const bool all = m_core.player().volumesChangeAll();
    for (int i = 0; i < 4; ++i) {
        UndoableSuperSlider* slider = VolumeSuperSlider[static_cast<size_t>(i)];
        slider->model().Label = VolumeTexts::VolSliderFunction(i);
        slider->setToolTip(VolumeTexts::VolSliderHelpTag(i, all));
        slider->setAccessibleDescription(slider->toolTip());
        slider->update();
    }
}

void VolsWindow::VolumeSuperSlider_ValueChanged(int i)
{
    // The mark is taken and cleared before the early return, so a change by the program cannot
    // leave it to a later one by the user. If a drag sends Modified once and ValueChanged five
    // times, the level is set five times but one entry is made.
    const bool entryDue = std::exchange(m_entryDue[static_cast<size_t>(i)], false);
    UndoableSuperSlider* slider = VolumeSuperSlider[static_cast<size_t>(i)];
    if (i < 3)
        Speaker[static_cast<size_t>(i)]->update();
    if (!slider->userChanged())
        return;
    ErrorReporter::Guarded([&] {
        const VolumeChange change = m_core.player().setLevel(i, slider->value());
        if (entryDue)
            m_playerUndo->wrap(change, VolumeTexts::VolSliderFunction(i), QStringLiteral("Slider"), UndoStack::kSaveBoth);
    });
}

void VolsWindow::VolumeMuteButton_Action(int i)
{
    UndoableButtonCanvas* mute = VolumeMuteButton[static_cast<size_t>(i)];
    // Only a click: the program's own changes of the button do nothing.
    if (!mute->userClicked)
        return;
    // The value is true while the volume sounds, so a click that turns it to false asks for muted
    // true.
    const VolumeChange change = m_core.player().setMuted(i, !mute->Value());
    m_playerUndo->wrap(change, QStringLiteral("Volume mute/un-mute"), QStringLiteral("Button"), UndoStack::kSaveMoods);
}

// Reads the slider rather than the player, so the waves match the slider as it is shown.
int VolsWindow::speakerLevel(int i) const
{
    const UndoableSuperSlider* slider = VolumeSuperSlider[static_cast<size_t>(i)];
    return VolumeTexts::SpeakerLevel(slider->value(), slider->model().enabled());
}

void VolsWindow::Speaker_Paint(int i, QPainter& g)
{
    const QColor ink = WinSchemes::ColorText(WindowRecolouring::BackColor(this));
    GraphicUtils::drawSpeaker(&g, 0, 0, ink, true, speakerLevel(i));
}

void VolsWindow::TempoMark_Paint(QPainter& g, const QString& mark, int size, int canvasHeight)
{
    QFont font = g.font();
    font.setPixelSize(size);
    font.setBold(true);
    g.setFont(font);
    g.setPen(WinSchemes::ColorText(WindowRecolouring::BackColor(this)));
    // The y passed to drawText() is the text's baseline: 12 - 3 puts it at 9, three pixels above
    // the bottom edge.
    g.drawText(0, canvasHeight - 3, mark);
}

// False lets the close go on; this window never holds it up and only notes that the user closed
// it.
bool VolsWindow::CancelClose(bool appQuitting)
{
    // A close while quitting keeps the switch, so the window opens again.
    if (!appQuitting && !Quitting::ShutDown)
        m_core.player().setVolumesWindowShown(false);
    return false;
}

void VolsWindow::moveEvent(QMoveEvent* event)
{
    UndoWindow::moveEvent(event);
    if (!isVisible())
        return;
    // Limited first, so that the place kept is the corrected one.
    GlobalMethods::limitPosition(this);
    int top = 0;
    int left = 0;
    // keepFramePlace() takes top before left, while the player takes left before top.
    if (GlobalMethods::keepFramePlace(this, top, left))
        m_core.player().setVolumesWindowPlace(left, top);
}

void VolsWindow::changeEvent(QEvent* event)
{
    UndoWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // While shutting down, a change out of the minimised state is not recorded, so the next start
    // still finds the window minimised. Minimising is recorded at any time.
    if (isMinimized())
        MainWindowSettings::WindowMinimized[kMinimisedSlot] = true;
    else if (!Quitting::ShutDown)
        MainWindowSettings::WindowMinimized[kMinimisedSlot] = false;
}
