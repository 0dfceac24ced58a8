/*
 * Puts up a modal form for a new mood and waits in a nested event loop until it closes. The
 * constructor lays out the sliders and the name field, whose text is copied into myMoodName as it
 * changes. MakeAMood reads that copy and the three slider values, passes them to the mood store,
 * keeps the answer in m_created and closes. Closing emits Closed, which ends the loop in
 * ShowModal, and the caller can then ask created().
 */
#include "windows/quick/create_mood.h"

#include "controls/sliders/slider_presets.h"
#include "controls/widgets/form_label.h"
#include "core/glimwaver_core.h"
#include "platform/window_toggles.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_keyboard.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "services/my_msg.h"
#include "undo/controls/undoable_text_field.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/quick/quick_parts.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

constexpr int kCreateMoodWidth = 500;
constexpr int kCreateMoodHeight = 230;

void addSeparator(QWidget* parent, int top)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, top, kCreateMoodWidth, 4);
}

} // namespace

// An explicit parent wins; without one the sheet is a child of the window it opens over, which is
// what window modality and the sheet look attach to.
CreateMood::CreateMood(GlimWaverCore& core, QWidget* window, QWidget* parent)
    : UndoWindow(0, parent != nullptr ? parent : window)
    , m_core(core)
{
    setObjectName(QStringLiteral("CreateMood"));
    setWindowFlags(Qt::Sheet | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Create a Mood"));
    // Window modality blocks the parent window's hierarchy. With no window there would be nothing
    // to block, so the sheet then blocks the whole application.
    setWindowModality(window != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    // Qt can end the application when the last window with this attribute closes; the sheet keeps
    // out of that count.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(kCreateMoodWidth, kCreateMoodHeight);
    setMinimumSize(64, 64);
    skipPrompt = true;
    CreateControls();
    // A sheet for typing a name: it opens with the focus in the name field
    // and takes none of the menu bar's keys (Undo and Redo are its own).
    WindowKeyboard::setUp(this, { .firstFocus = [this] { return Name; } });
    GlobalMethods::SetWindowAlpha(this, 0.9);
}

CreateMood::~CreateMood() = default;

// The caller gives the places of the end words so that the high word ends flush with the slider.
// Speed: the slider runs from 20 to 20 + 130 = 150, and "Lively" from 115 to 115 + 35 = 150. A new
// slider needs the same sum.
UndoableSuperSlider* CreateMood::addSlider(const QString& name, const QString& label, const QString& tag,
    int left, const QString& low, int lowWidth, const QString& high, int highLeft, int highWidth)
{
    auto* slider = new UndoableSuperSlider(this);
    slider->setObjectName(name);
    slider->setGeometry(left, 75, 130, 40);
    SliderModel& s = slider->model();
    // The preset goes first, so the fields set after it have the last word. TrackSetup follows
    // once the model is filled, and the start value comes after that.
    SetUpPlainSlider(s, 0, 10);
    s.HasLabel = true;
    s.Label = label;
    s.TickDigits = true;
    s.LogValue = false;
    s.TextSize = 12;
    // The captions sit between the scale's end words: plain, so they fit.
    s.Bold = false;
    slider->TextColor = Qt::black;
    slider->TrackSetup();
    // 5 is the middle of 0 to 10, so an untouched slider leans to neither end word.
    slider->SetStartValue(5);
    slider->setToolTip(tag);
    slider->setAccessibleName(label);
    slider->setAccessibleDescription(tag);
    // The end words lie over the slider's bottom 15 pixels (75 + 40 = 100 + 15 = 115). They are
    // made after the slider because Qt stacks later children on top.
    const QLabel* lowEnd = FormKit::label(this, QRect(left, 100, lowWidth, 15), low,
        { .pixels = 10, .align = Qt::AlignLeft, .plainText = true });
    const QLabel* highEnd = FormKit::label(this, QRect(highLeft, 100, highWidth, 15), high,
        { .pixels = 10, .align = Qt::AlignRight, .plainText = true });
    slider->setAccessibleEnds(lowEnd, highEnd);
    // The label is captured by value: the parameter is a reference that may be gone when the user
    // moves the slider.
    connect(slider, &UndoableSuperSlider::Modified, this,
        [this, label](const UndoableActionPtr& a) { uMgr()->MakeUndo2(a, label, UndoStack::kSavePrefs); });
    return slider;
}

// Places are absolute and there is no layout, so resizing the sheet moves nothing. Everything has
// to fit 500 by 230: the bottom row ends at 190 + 20 = 210, and Create at 410 + 70 = 480, level
// with the third slider.
void CreateMood::CreateControls()
{
    FormKit::label(this, QRect(190, 10, 120, 20), QStringLiteral("Create a Mood"),
        { .pixels = 14, .align = Qt::AlignHCenter, .plainText = true });
    addSeparator(this, 40);
    FormKit::label(this, QRect(20, 50, 250, 20), QStringLiteral("Step 1 - Choose the Mood's Attributes:"),
        { .pixels = 12, .align = Qt::AlignLeft, .plainText = true });
    SpeedSuperSlider = addSlider(QStringLiteral("SpeedSuperSlider"), QStringLiteral("Speed"),
        QStringLiteral("How lively should the Mood be?"), 20, QStringLiteral("Tranquil"), 50,
        QStringLiteral("Lively"), 115, 35);
    FeelingSuperSlider = addSlider(QStringLiteral("FeelingSuperSlider"), QStringLiteral("Feeling"),
        QStringLiteral("How should the Mood feel?"), 185, QStringLiteral("Moody"), 40, QStringLiteral("Upbeat"),
        270, 45);
    ImpressionSuperSlider = addSlider(QStringLiteral("ImpressionSuperSlider"), QStringLiteral("Impression"),
        QStringLiteral("How should the Mood sound?"), 350, QStringLiteral("Mysterious"), 60,
        QStringLiteral("Mainstream"), 415, 65);
    addSeparator(this, 120);
    FormKit::label(this, QRect(20, 140, 110, 20), QStringLiteral("Step 2 - Name it:"),
        { .pixels = 12, .align = Qt::AlignLeft, .plainText = true });

    Name = new UndoableTextField(this);
    Name->setObjectName(QStringLiteral("Name"));
    Name->setGeometry(140, 140, 335, 20);
    QFont font = Name->font();
    font.setPixelSize(12);
    Name->setFont(font);
    Name->setAccessibleName(QStringLiteral("Mood name"));
    // The copy goes one way: assigning myMoodName from outside leaves the field as it was.
    connect(Name, &UndoableTextField::TextChange, this, [this] { myMoodName = Name->text(); });
    connect(Name, &UndoableTextField::Modified, this,
        [this](const UndoableActionPtr& a) { uMgr()->MakeUndo2(a, QStringLiteral("Name"), UndoStack::kSavePrefs); });
    // Program changes of the field are not recorded, but the name follows them too.
    connect(Name, &QLineEdit::textChanged, this, [this](const QString& text) { myMoodName = text; });

    addSeparator(this, 175);
    FormKit::label(this, QRect(20, 190, 285, 20),
        QStringLiteral("Step 3 - Create it (click Create or hit return):"),
        { .pixels = 12, .align = Qt::AlignLeft, .plainText = true });
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(330, 190, 70, 20);
    CancelButton->setToolTip(QStringLiteral("Click to cancel creating a Mood"));
    CreateButton = new QPushButton(QStringLiteral("Create"), this);
    CreateButton->setObjectName(QStringLiteral("CreateButton"));
    CreateButton->setGeometry(410, 190, 70, 20);
    CreateButton->setToolTip(QStringLiteral("Click to Create!"));
    for (QPushButton* b : { CancelButton, CreateButton }) {
        QFont f = b->font();
        f.setPixelSize(13);
        b->setFont(f);
        // In a dialog an auto-default button becomes the default when it gets the focus. Switched
        // off, Create stays the marked one even while the focus is on Cancel.
        b->setAutoDefault(false);
    }
    // Return creates (keyPressEvent): the button is drawn, and told to a
    // screen reader, as the window's default.
    CreateButton->setDefault(true);
    connect(CreateButton, &QPushButton::clicked, this, [this] { MakeAMood(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { close(); });

    QuickParts::addEditKeys(this);
}

void CreateMood::ShowModal()
{
    QEventLoop loop;
    // Connected before the sheet is shown, so that no close can come before the loop listens for
    // it.
    connect(this, &CreateMood::Closed, &loop, &QEventLoop::quit);
    show();
    raise();
    KeyboardRequests::askFor(this);
    // A quit sent to a loop that is not yet running is lost. If the sheet has already closed by
    // now, exec would wait for a Closed that does not come again.
    if (isVisible())
        loop.exec();
}

void CreateMood::MakeAMood()
{
    if (myMoodName.isEmpty()) {
        QApplication::beep();
        myMsg::Sheet(QStringLiteral("Please provide a name for this Mood"), QString(),
            QStringLiteral("Oops!"), myMsg::kCautionOk, this);
        return;
    }
    // The answer is stored before close(), so whoever reacts to Closed already finds created() up
    // to date. The sheet closes whatever the answer is.
    m_created = m_core.moods().addGeneratedMood(
        myMoodName, SpeedSuperSlider->value(), FeelingSuperSlider->value(), ImpressionSuperSlider->value());
    close();
}

QStringList CreateMood::contextItems() const
{
    return { QStringLiteral("Help") };
}

// The item's text is also its key, compared in lower case; a text that matches nothing is ignored.
void CreateMood::contextMenuAction(const QString& text)
{
    if (text.toLower() == QLatin1String("help"))
        WindowToggles::callForHelp(3, 0, this);
}

void CreateMood::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    for (const QString& item : contextItems())
        menu.addAction(item);
    // exec blocks until the menu is gone and gives null when it was dismissed without a choice.
    if (QAction* chosen = menu.exec(event->globalPos()))
        contextMenuAction(chosen->text());
    event->accept();
}

// Both keys run the same functions as the buttons, so Return with an empty name gets the same
// warning as a click on Create.
void CreateMood::keyPressEvent(QKeyEvent* event)
{
    // Return creates and Escape cancels wherever the focus is: the name
    // field passes both keys on.
    answerDialogKeys(
        event, [this] { MakeAMood(); }, [this] { close(); });
}

void CreateMood::onClose()
{
    Q_EMIT Closed();
}
