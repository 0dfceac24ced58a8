#include "visual/piano_keyboard_window.h"

#include "controls/sliders/step_names_label.h"
#include "controls/widgets/control_keys.h"
#include "controls/widgets/told_changes.h"
#include "controls/widgets/widget_accessibility.h"
#include "core/glimwaver_core.h"
#include "platform/background_drag.h"
#include "platform/window_toggles.h"
#include "services/desktop/focus_helpers.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_keyboard.h"
#include "services/desktop/window_placement.h"
#include "services/quitting.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/player/history_numbers.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "visual/piano_keys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMoveEvent>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>

namespace {

constexpr QPoint kKeyboardOrigin { 2, 110 };
constexpr QRgb kKeyboardFill = 0xCCCCCC;
// Between the main window's frame and the keyboard's below it, at a first
// start.
constexpr int kBelowMainGap = 10;

// Where the keyboard's frame opens at a first start, beside the main
// window's frame: 10 pixels below it, as its first place says. Where the
// screen is too short for that, above the main window where the keyboard
// then lies clear of it, else below all the same: a window kept on the
// screen would otherwise be pushed up over the main window's bottom bar.
QPoint firstPlaceBeside(const QWidget* main, int keyboardHeight)
{
    const QRect mainFrame = main->frameGeometry();
    // The keyboard's frame is guessed from the main window's: the same title
    // bar and borders round its content.
    const int frameHeight = keyboardHeight + mainFrame.height() - main->height();
    const QPoint below = mainFrame.bottomLeft() + QPoint(0, 1 + kBelowMainGap);
    const QScreen* screen = main->screen();
    if (screen == nullptr)
        return below;
    const QRect room = screen->availableGeometry();
    if (below.y() + frameHeight <= room.bottom() + 1)
        return below;
    const int above = std::max(room.top(), mainFrame.top() - kBelowMainGap - frameHeight);
    return above + frameHeight <= mainFrame.top() ? QPoint(mainFrame.left(), above) : below;
}

// The grey rounded frame the keys lie on. While it has the focus the
// computer keys play notes; a click on it or on a key gives it the focus,
// and the focus mark rings it in the margin round the keys. Screen readers
// hear it as the panel that holds the keys.
class KeyboardArea : public QWidget, public AccessibleWidgetInfo {
public:
    explicit KeyboardArea(QWidget* parent)
        : QWidget(parent)
    {
        ControlAccessibility::install();
        setFocusPolicy(Qt::StrongFocus);
    }

    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    QString accessibleText() const override { return QStringLiteral("Piano keys"); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(kKeyboardFill));
        p.drawRoundedRect(rect(), 4, 4);
        ControlKeys::paintFocusMark(p, this, rect(), 4);
    }
    // A press between the keys plays nothing and moves nothing.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

// The window's drawn push and toggle buttons: white, rounded, plain text.
UndoableButtonCanvas* drawnButton(QWidget* parent, QRect place, const QString& text, int size, const QString& tip)
{
    auto* b = new UndoableButtonCanvas(parent);
    b->setGeometry(place);
    b->btnType = 105;
    b->btnShape = 1;
    b->RectButtonRadius = 8;
    b->ShadeAmount = 0.45;
    b->ButtonColor = Qt::white;
    b->TextColor = Qt::black;
    b->Bold = false;
    b->addShadow = false;
    b->TextLabel = text;
    b->TextLabelFontSize = size;
    b->setToolTip(tip);
    b->setAccessibleName(text);
    b->SetUp();
    return b;
}

struct SliderSetup {
    int left, top, width, height;
    int maximum;
    double scale;
    const char* caption;
    int digitSpacing;
    const char* tip;
};

} // namespace

// Records "⌫" and "Clear All" with the scale they changed and its counts
// before and after, so undo and redo act on that scale whatever is
// highlighted by then, and never hide or show the wrong notes.
class ScaleCountRecorder : public QObject, public UndoProvider {
public:
    using Record = std::function<void(const UndoableActionPtr& action, const QString& what)>;
    ScaleCountRecorder(MoodEditing& edit, Record record, QObject* parent)
        : QObject(parent)
        , m_edit(edit)
        , m_record(std::move(record))
    {
    }

    // Shows count notes of scale (none: -1, nothing changes) and records it.
    void change(int scale, int count, bool all)
    {
        const int before = m_edit.scaleNoteCount(scale);
        m_edit.setScaleNoteCount(scale, count);
        report(scale, before, m_edit.scaleNoteCount(scale), all);
    }

    void Undo(const UndoableActionPtr& action) override
    {
        auto c = std::dynamic_pointer_cast<ChangeAction>(action);
        if (!c)
            return;
        const int now = m_edit.scaleNoteCount(c->pos);
        m_edit.setScaleNoteCount(c->pos, c->oldContents.toInt());
        report(c->pos, now, m_edit.scaleNoteCount(c->pos), c->pos2 != 0);
    }
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override
    {
        action->menuText = menuText;
        const auto* c = static_cast<const ChangeAction*>(action.get());
        m_record(action, c->pos2 != 0 ? QStringLiteral("Clear All") : QStringLiteral("Clear Last"));
    }
    void EndCurrentAction() override { }
    QString ClassName() const override { return QStringLiteral("ScaleCountRecorder"); }

private:
    void report(int scale, int before, int after, bool all)
    {
        FireModifiedEvent(std::make_shared<ChangeAction>(this, scale, all ? 1 : 0, before, after),
            QStringLiteral("Button"));
    }

    MoodEditing& m_edit;
    Record m_record;
};

// ---- PianoKeyButton ------------------------------------------------------------

PianoKeyButton::PianoKeyButton(int keyIndex, QWidget* parent)
    : QAbstractButton(parent)
    , m_keyIndex(keyIndex)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setGeometry(PianoKeys::keyRect(keyIndex).translated(-kKeyboardOrigin));
}

void PianoKeyButton::setLit(bool lit)
{
    if (m_lit == lit)
        return;
    m_lit = lit;
    setDown(lit); // screen readers read the pressed state from it
    update();
}

void PianoKeyButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor::fromRgb(PianoKeys::keyColour(m_keyIndex, m_lit)));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void PianoKeyButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    Q_EMIT pressed();
}

void PianoKeyButton::mouseMoveEvent(QMouseEvent* event)
{
    event->accept(); // passing over other keys plays nothing
}

void PianoKeyButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    Q_EMIT released();
}

// ---- PianoKeyboardWindow ---------------------------------------------------------

PianoKeyboardWindow::PianoKeyboardWindow(GlimWaverCore& core, QWidget* parent)
    : UndoWindow(0, parent)
    , m_core(core)
    , m_notes({ [this](int note, int velocity) { m_core.piano().playNote(note, velocity); },
          [this](int keyIndex, bool pressed) { m_keys.at(size_t(keyIndex))->setLit(pressed); },
          [this](int note) { AddScaleNote(note); } })
{
    skipPrompt = true;
    setWindowTitle(QStringLiteral("Piano Keyboard"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(710, 180);
    setFocusPolicy(Qt::StrongFocus);
    buildForm();
    // It opens with the focus on the keys, where the computer keys play
    // and Space pauses; the menu bar's keys act here.
    WindowKeyboard::setUp(this, { .firstFocus = [this] { return m_keyboardArea; }, .menuKeys = true });
    BackgroundDrag::install(this);
    connect(&m_core.player(), &PlayerState::playingChanged, this, [this](bool playing) {
        if (!playing)
            StopAllNotes();
    });
}

PianoKeyboardWindow::~PianoKeyboardWindow()
{
    StopAllNotes();
}

void PianoKeyboardWindow::buildForm()
{
    m_keyboardArea = new KeyboardArea(this);
    m_keyboardArea->setGeometry(QRect(kKeyboardOrigin, QSize(706, 70)));
    m_keyboardArea->setToolTip(QStringLiteral(
        "Click Key to play it, move mouse away from keyboard to stop - also use computer keyboard: 'c' is middle "
        "C, 'f' is C#, etc. Hold \"shift\" key down to shift up one octave."));
    m_keyboardArea->setAccessibleName(QStringLiteral("Piano keys"));
    // White keys first, so every black key lies above its neighbours.
    for (bool black : { false, true }) {
        for (int i = 0; i < PianoKeys::kKeyCount; ++i) {
            if (PianoKeys::isBlack(i) != black)
                continue;
            auto* key = new PianoKeyButton(i, m_keyboardArea);
            m_keys.at(size_t(i)) = key;
            connect(key, &QAbstractButton::pressed, this, [this, i] {
                const bool shift = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
                m_notes.press(i, -1, m_octaveValue, shift, m_transpose);
            });
            connect(key, &QAbstractButton::released, this, [this, i] { m_notes.releaseMouse(i); });
        }
    }

    m_instrumentMenu = new UndoablePopupMenu(this);
    m_instrumentMenu->setGeometry(10, 10, 250, 20);
    m_instrumentMenu->setToolTip(QStringLiteral("Select a musical instrument to play using the keyboard"));
    m_instrumentMenu->setAccessibleName(QStringLiteral("Instrument"));
    // The pop-up, the sliders and the radio buttons take the focus from the
    // keys (Ctrl+Tab), not from a click: the letters and the arrows go on
    // playing and moving the key and the octave after the mouse used one.
    m_instrumentMenu->setFocusPolicy(Qt::TabFocus);
    QFont menuFont = m_instrumentMenu->font();
    menuFont.setPixelSize(13);
    m_instrumentMenu->setFont(menuFont);
    connect(m_instrumentMenu, &PopupMenuUser::Change, this, [this] {
        if (!m_buildingMenu)
            InstrumentMenu_Change();
    });
    connect(m_instrumentMenu, &UndoablePopupMenu::Modified, this,
        [this](const UndoableActionPtr& a) { uMgr()->MakeUndo2(a, QStringLiteral("Instrument"), UndoStack::kSavePrefs); });

    const SliderSetup sliders[] = {
        { 540, 10, 160, 40, 100, 1.28, "Velocity", 0,
            "Slide to adjust the volume of the piano (won't affect the Mood playing)" },
        { 545, 65, 150, 35, 11, 1.0, "Musical Key", 0, "Slide to change the \"musical key\" for this Mood" },
        { 400, 65, 120, 35, 7, 1.0, "Octave", 1, "The Base (lowest) Octave this instrument uses" },
    };
    UndoableSuperSlider** slots[] = { &m_velocity, &m_key, &m_octave };
    for (size_t n = 0; n < 3; ++n) {
        const SliderSetup& s = sliders[n];
        auto* slider = new UndoableSuperSlider(this);
        SliderModel& m = slider->model();
        m.Minimum = 0;
        m.Maximum = s.maximum;
        m.displayScaleFactor = 1.0;
        m.valueScaleFactor = s.scale;
        m.small = true;
        m.PointsDownRight = true;
        m.LiveScroll = true;
        m.TickMarks = true;
        m.StartDigit = 0;
        m.EndDigit = n == 0 ? 10 : s.maximum;
        m.TickSpacing = 1;
        m.DigitSpacing = s.digitSpacing;
        // Ticks from StartDigit to EndDigit for all three (11, 12 and 8);
        // numbers only where DigitSpacing asks for them (the octaves).
        m.TickDigits = true;
        m.DigitSize = 9;
        m.Label = QString::fromLatin1(s.caption);
        m.HasLabel = true;
        m.TextSize = 12;
        m.Bold = false;
        slider->setGeometry(s.left, s.top, s.width, s.height);
        slider->setToolTip(QString::fromLatin1(s.tip));
        slider->setAccessibleName(QString::fromLatin1(s.caption));
        slider->setFocusPolicy(Qt::TabFocus);
        slider->TrackSetup();
        *slots[n] = slider;
    }
    const auto label = [this](QWidget* parent, QRect place, const QString& text, int size, Qt::Alignment align) {
        auto* l = new QLabel(text, parent);
        l->setGeometry(place);
        QFont f = l->font();
        f.setPixelSize(size);
        l->setFont(f);
        l->setAlignment(align | Qt::AlignVCenter);
        return l;
    };
    const QPoint v = m_velocity->pos();
    const QLabel* soft = label(
        m_velocity, QRect(QPoint(542, 35) - v, QSize(45, 15)), QStringLiteral("Soft"), 10, Qt::AlignLeft);
    const QLabel* hard = label(
        m_velocity, QRect(QPoint(653, 35) - v, QSize(45, 15)), QStringLiteral("Hard"), 10, Qt::AlignRight);
    m_velocity->setAccessibleEnds(soft, hard);

    m_sustain = drawnButton(this, QRect(280, 65, 100, 30), QStringLiteral("Sustain"), 16,
        QStringLiteral("Toggles on/off note 'sustain' (or press the 'Tab' key)"));
    m_sustain->ButtonType = 1;

    buildInstrumentSource();
    buildScaleGroup();
    const std::array<QAbstractButton*, 4> radios { m_moodInstruments, m_allInstruments, m_insertOff,
        m_insertOn };
    // Each keeps Tab as one of its group gets the focus
    // (WindowKeyboard::setUp).
    for (QAbstractButton* b : radios)
        b->setFocusPolicy(Qt::TabFocus);

    auto* keysLabel = new StepNamesLabel(this);
    keysLabel->setText(QStringLiteral("C  C# D D# E   F  F# G G# A A#  B"));
    keysLabel->setGeometry(545, 88, 150, 10);
    QFont keysFont = keysLabel->font();
    keysFont.setPixelSize(9);
    keysLabel->setFont(keysFont);
    keysLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    keysLabel->setAccessibleName(QStringLiteral("Keys"));
    // Each key's name stands under the thumb at that key, and the key is
    // read as that name.
    keysLabel->setSlider(m_key);
    m_key->setAccessibleValueNames(keysLabel->names());

    // Values reach the notes as they change; the user's changes are recorded.
    connect(m_velocity, &UndoableSuperSlider::ValueChanged, this, [this] {
        m_notes.setVelocity(m_velocity->value());
        saveSettings();
    });
    connect(m_key, &UndoableSuperSlider::ValueChanged, this, [this] {
        m_transpose = m_key->value();
        nameKeys();
        saveSettings();
    });
    connect(m_octave, &UndoableSuperSlider::ValueChanged, this, [this] {
        m_octaveValue = m_octave->value();
        nameKeys();
        saveSettings();
    });
    const auto record = [this](auto* control, const char* what) {
        connect(control, &std::remove_pointer_t<decltype(control)>::Modified, this,
            [this, what](const UndoableActionPtr& a) {
                uMgr()->MakeUndo2(a, QString::fromLatin1(what), UndoStack::kSavePrefs);
            });
    };
    record(m_velocity, "Velocity");
    record(m_key, "Key");
    record(m_octave, "Octave");
    record(m_sustain, "Sustain");
    connect(m_sustain, &ButtonCanvas::Action, this, [this] { setHold(m_sustain->Value()); });

    // Tab and Ctrl+Tab reach the window before the control that has the
    // focus would move the focus with them (see tabKey).
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void PianoKeyboardWindow::buildInstrumentSource()
{
    m_sourceGroup = new UndoableGroupBox(QStringLiteral("Instrument Source"), this);
    m_sourceGroup->setGeometry(275, 5, 250, 45);
    const QPoint sg = m_sourceGroup->pos();
    m_allInstruments = new UndoableRadioButton(QStringLiteral("All Instruments"), m_sourceGroup);
    m_allInstruments->setGeometry(QRect(QPoint(401, 24) - sg, QSize(115, 20)));
    m_allInstruments->setToolTip(QStringLiteral("Click to show ALL instruments"));
    m_moodInstruments = new UndoableRadioButton(QStringLiteral("Current Mood"), m_sourceGroup);
    m_moodInstruments->setGeometry(QRect(QPoint(286, 24) - sg, QSize(110, 20)));
    m_moodInstruments->setToolTip(QStringLiteral("Click to show the 3 instruments used in this Mood"));
    m_moodInstruments->setChecked(true);
    for (UndoableRadioButton* b : { m_allInstruments, m_moodInstruments }) {
        connect(b, &UndoableRadioButton::Action, this, [this] { SetupInstMenu(); });
    }
    connect(m_sourceGroup, &UndoableGroupBox::Modified, this, [this](const UndoableActionPtr& a) {
        uMgr()->MakeUndo2(a, QStringLiteral("Instrument Source"), UndoStack::kSavePrefs);
    });

    // "Current Mood" follows the instruments of the mood it lists.
    MoodEditing& edit = m_core.editing();
    const auto follow = [this] {
        if (isVisible() && m_moodInstruments->isChecked())
            SetupInstMenu();
    };
    connect(&edit, &MoodEditing::programChanged, this, [this, follow](int mood, int) {
        if (mood == currentMood())
            follow();
    });
    connect(&edit, &MoodEditing::editedMoodChanged, this, follow);
    connect(&edit, &MoodEditing::editorOpenChanged, this, [this, follow](bool open) {
        // An editor set up anew: its page and scale as it shows them.
        if (open && isVisible()) {
            updateScaleInfo(m_core.editing().highlightedScale());
            UpdateInsertNotes();
        }
        follow();
    });
    connect(&m_core.moods(), &MoodStore::currentMoodChanged, this, [this, follow](int) {
        if (m_core.editing().editedMood() < 0)
            follow();
    });
    // The editor's page and highlighted scale, wherever the editor changed them.
    connect(&edit, &MoodEditing::editorPageChanged, this, [this] { UpdateInsertNotes(); });
    connect(&edit, &MoodEditing::highlightedScaleChanged, this, [this](int scale) { updateScaleInfo(scale); });
    // The history's Clear entries name scales by their numbers.
    HistoryNumbers::follow(*uMgr(), m_core.moods(), MoodStore::Numbered::Scales);
}

void PianoKeyboardWindow::buildScaleGroup()
{
    m_insertGroup = new UndoableGroupBox(QStringLiteral("Edit Scale Notes"), this);
    m_insertGroup->setGeometry(10, 43, 225, 60);
    const QPoint g = m_insertGroup->pos();
    m_clearAll = drawnButton(m_insertGroup, QRect(QPoint(165, 70) - g, QSize(60, 20)), QStringLiteral("Clear All"),
        12, QStringLiteral("Click to clear ALL the notes in the highlighted Scale list"));
    m_clearLast = drawnButton(m_insertGroup, QRect(QPoint(125, 70) - g, QSize(30, 20)), QString(QChar(0x232B)), 19,
        QStringLiteral("Click to erase the rightmost note in the highlighted Scale list"));
    m_clearLast->setAccessibleName(QStringLiteral("Erase last note"));
    m_insertOff = new UndoableRadioButton(QStringLiteral("Off"), m_insertGroup);
    m_insertOff->setGeometry(QRect(QPoint(20, 70) - g, QSize(45, 20)));
    m_insertOff->setToolTip(QStringLiteral("Click 'Off' to play notes without inserting them in the Scale list"));
    m_insertOn = new UndoableRadioButton(QStringLiteral("On"), m_insertGroup);
    m_insertOn->setGeometry(QRect(QPoint(70, 70) - g, QSize(45, 20)));
    m_insertOn->setToolTip(
        QStringLiteral("Click 'On' to allow piano key insertion of notes into the Edit window's 'Scale' list"));
    m_insertOff->setChecked(true);
    m_insertGroup->initButtons(m_insertOff);
    for (UndoableRadioButton* b : { m_insertOn, m_insertOff }) {
        connect(b, &UndoableRadioButton::Action, this, [this] { InsertNotesRadioButton_Action(); });
    }
    m_insertOn->setEnabled(false);
    for (ButtonCanvas* b : { m_clearAll, m_clearLast })
        b->setIsEnabled(false);
    connect(m_insertGroup, &UndoableGroupBox::Modified, this,
        [this](const UndoableActionPtr& a) { uMgr()->MakeUndo2(a, QStringLiteral("On/Off"), UndoStack::kSavePrefs); });

    m_scaleUndo = new ScaleCountRecorder(
        m_core.editing(),
        [this](const UndoableActionPtr& a, const QString& what) { uMgr()->MakeUndo(-1, a, what); }, this);
    // The buttons' own records would undo on whatever scale is highlighted
    // by then: the recorder's records are kept instead.
    connect(m_clearLast, &ButtonCanvas::Action, this, [this] { clearScaleNotes(false); });
    connect(m_clearAll, &ButtonCanvas::Action, this, [this] { clearScaleNotes(true); });

    connect(&m_core.editing(), &MoodEditing::editorOpenChanged, this, [this](bool open) {
        if (!open) {
            updateScaleInfo(-1);
            UpdateInsertNotes();
        }
    });
}

int PianoKeyboardWindow::currentMood() const
{
    const int edited = m_core.editing().editedMood();
    return edited >= 0 ? edited : m_core.editing().playingMood();
}

bool PianoKeyboardWindow::listsMoodInstruments() const { return m_moodInstruments->isChecked(); }

void PianoKeyboardWindow::SetupInstMenu()
{
    const QStringList names = PianoChannel::instrumentNames();
    const bool mood = m_moodInstruments->isChecked();
    PianoChannel::Settings s = PianoChannel::settings();
    int keep = s.instrumentRow;
    if (m_instrumentMenu->count() > 0 && m_instrumentMenu->currentIndex() >= 0)
        keep = int(names.indexOf(m_instrumentMenu->currentText()));
    m_buildingMenu = true;
    m_instrumentMenu->clear();
    int row = 0;
    if (mood) {
        const int m = currentMood();
        for (int i = 0; i < 3; ++i)
            m_instrumentMenu->addItem(names.value(m_core.editing().program(m, i) - 1));
        row = s.instrumentRow % 3;
    } else {
        m_instrumentMenu->addItems(names);
        row = keep;
    }
    // A damaged or negative row selects the first, never no row.
    if (row < 0 || row >= m_instrumentMenu->count())
        row = 0;
    s.allInstruments = !mood;
    s.instrumentRow = row;
    PianoChannel::setSettings(s);
    m_instrumentMenu->initUndo(row);
    m_instrumentMenu->setCurrentIndex(row);
    m_buildingMenu = false;
    InstrumentMenu_Change();
}

void PianoKeyboardWindow::InstrumentMenu_Change()
{
    const int row = m_instrumentMenu->currentIndex();
    if (row < 0 || row >= m_instrumentMenu->count())
        return;
    if (m_allInstruments->isChecked())
        sendInstrument(row + 1);
    else if (row < 3)
        sendInstrument(m_core.editing().program(currentMood(), row));
    PianoChannel::Settings s = PianoChannel::settings();
    s.instrumentRow = row;
    s.allInstruments = m_allInstruments->isChecked();
    PianoChannel::setSettings(s);
}

void PianoKeyboardWindow::sendInstrument(int program)
{
    // A note started with the old instrument would never get its note-off
    // through the new one.
    if (program != m_core.piano().instrument())
        StopAllNotes();
    m_core.piano().setInstrument(program);
}

void PianoKeyboardWindow::updateScaleInfo(int scale)
{
    MoodEditing& edit = m_core.editing();
    if (scale >= edit.scaleCount())
        scale = -1; // a row that no longer exists
    m_selectedScale = std::max(scale, -1);
    QString title = QStringLiteral("Piano Keyboard");
    if (m_selectedScale >= 0)
        title += QStringLiteral(" (") + edit.scaleName(m_selectedScale) + QLatin1Char(')');
    setWindowTitle(title);
}

void PianoKeyboardWindow::UpdateInsertNotes()
{
    if (m_core.editing().editorPage() == 1) {
        m_insertOn->setEnabled(true);
        return;
    }
    m_insertOff->setChecked(true); // runs InsertNotesRadioButton_Action
    m_insertOn->setEnabled(false);
    InsertNotesRadioButton_Action();
}

void PianoKeyboardWindow::InsertNotesRadioButton_Action()
{
    m_insertNotes = m_insertOn->isChecked() && m_core.editing().editorPage() == 1;
    for (ButtonCanvas* b : { m_clearAll, m_clearLast })
        b->setIsEnabled(m_insertNotes);
}

void PianoKeyboardWindow::AddScaleNote(int note)
{
    if (!m_insertNotes)
        return;
    if (m_selectedScale < 0 || !m_core.editing().insertScaleNote(m_selectedScale, note))
        QApplication::beep(); // no scale highlighted, or it is full
}

void PianoKeyboardWindow::clearScaleNotes(bool all)
{
    if (m_selectedScale < 0) {
        m_scaleUndo->change(-1, 0, all); // recorded all the same; changes nothing
        return;
    }
    const int n = m_core.editing().scaleNoteCount(m_selectedScale);
    if (!all && n < 1)
        QApplication::beep();
    m_scaleUndo->change(m_selectedScale, all ? 0 : std::max(n - 1, 0), all);
}

void PianoKeyboardWindow::setHold(bool on)
{
    m_notes.setSustain(on);
    saveSettings();
}

void PianoKeyboardWindow::nameKeys()
{
    for (PianoKeyButton* key : m_keys) {
        const int note = PianoKeys::noteNumber(key->keyIndex(), m_octaveValue, false, m_transpose);
        key->setAccessibleName(PianoKeys::noteName(note) + QString::number(note / 12 - 1));
    }
}

void PianoKeyboardWindow::saveSettings()
{
    if (m_starting)
        return;
    PianoChannel::Settings s = PianoChannel::settings();
    s.key = m_transpose;
    s.octave = m_octaveValue;
    s.velocity = m_notes.velocity();
    s.sustain = m_notes.sustain();
    PianoChannel::setSettings(s);
}

void PianoKeyboardWindow::StartUp(const QWidget* anchor)
{
    const PianoChannel::Settings s = PianoChannel::settings();
    m_starting = true;
    m_velocity->SetValueNoUndo(s.velocity);
    m_notes.setVelocity(s.velocity);
    m_key->SetValueNoUndo(s.key);
    m_transpose = s.key;
    m_octave->SetValueNoUndo(s.octave);
    m_octaveValue = s.octave;
    m_sustain->setValue(s.sustain);
    m_notes.setSustain(s.sustain);
    updateScaleInfo(m_core.editing().highlightedScale());
    // The source's button builds the menu when it becomes the selected one;
    // when it is already, the menu is built all the same.
    UndoableRadioButton* source = s.allInstruments ? m_allInstruments : m_moodInstruments;
    const bool built = !source->isChecked();
    source->setChecked(true);
    m_sourceGroup->initButtons(source);
    if (!built || m_instrumentMenu->count() == 0)
        SetupInstMenu();
    m_insertOff->setChecked(true);
    m_insertGroup->initButtons(m_insertOff);
    UpdateInsertNotes();
    nameKeys();
    m_starting = false;
    // The first start's place names a place below the main window, whose
    // frame as drawn is taller than the height it keeps by its menu bar and
    // its title bar: the frame opens 10 pixels below that frame.
    const bool belowAnchor = s.firstPlace || (s.top == 0 && s.left == 0);
    if (belowAnchor && anchor != nullptr && anchor->isVisible())
        GlobalMethods::placeFrameAt(this, firstPlaceBeside(anchor, height()));
    else if (s.top != 0 || s.left != 0)
        GlobalMethods::placeFrameAt(this, QPoint(s.left, s.top));
    show();
    raise();
    KeyboardRequests::askFor(this);
    // The instrument its menu chose, ready before the first key.
    m_core.piano().prepare();
    PianoChannel::Settings shown = PianoChannel::settings();
    shown.shown = true;
    PianoChannel::setSettings(shown);
    Q_EMIT shownChanged(true);
}

void PianoKeyboardWindow::StopAllNotes()
{
    m_notes.stopAll();
}

bool PianoKeyboardWindow::tabKey(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool back = event->key() == Qt::Key_Backtab || modifiers.testFlag(Qt::ShiftModifier);
    if (modifiers.testFlag(Qt::ControlModifier)) {
        GlobalMethods::FocusNextInReadingOrder(this, !back);
        return true;
    }
    // A held Tab's repeats would turn Sustain on and off again, each an
    // undo entry, and each "off" would end the notes it holds.
    if (modifiers == Qt::NoModifier && !back && !event->isAutoRepeat()) {
        m_sustain->click(); // recorded as the button's own click
        ControlAccessibility::tellChange(m_sustain);
    }
    return true; // Shift+Tab: nothing
}

bool PianoKeyboardWindow::handleKey(QKeyEvent* event)
{
    if (event->modifiers().testFlag(Qt::ControlModifier))
        return false; // menu shortcuts go on to the menus
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        StopAllNotes();
        return false;
    case Qt::Key_Escape:
        close();
        return true;
    // The arrows set the key and the octave, which a screen reader hears of
    // as the keys set them.
    case Qt::Key_Left:
        m_key->setValue((m_transpose + 11) % 12);
        ControlAccessibility::tellChange(m_key);
        return true;
    case Qt::Key_Right:
        m_key->setValue((m_transpose + 1) % 12);
        ControlAccessibility::tellChange(m_key);
        return true;
    case Qt::Key_Up:
        m_octave->setValue((m_octaveValue + 1) % 8);
        ControlAccessibility::tellChange(m_octave);
        return true;
    case Qt::Key_Down:
        m_octave->setValue((m_octaveValue + 7) % 8);
        ControlAccessibility::tellChange(m_octave);
        return true;
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() != 1)
        return false;
    const int keyIndex = PianoKeys::keyIndexForChar(text.at(0));
    if (keyIndex < 0)
        return false;
    const int code = PianoKeys::keyCode(text.at(0));
    if (!m_notes.holdsCode(code)) // an auto-repeat of a held key plays nothing
        m_notes.press(
            keyIndex, code, m_octaveValue, event->modifiers().testFlag(Qt::ShiftModifier), m_transpose);
    return true;
}

void PianoKeyboardWindow::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        UndoWindow::keyPressEvent(event);
}

void PianoKeyboardWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat() || event->text().size() != 1) {
        UndoWindow::keyReleaseEvent(event);
        return;
    }
    m_notes.releaseCode(PianoKeys::keyCode(event->text().at(0)));
}

void PianoKeyboardWindow::changeEvent(QEvent* event)
{
    // Releases of computer keys go to the window with the focus: once it
    // is gone they would never arrive.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        m_notes.releaseAllCodes();
    UndoWindow::changeEvent(event);
}

void PianoKeyboardWindow::closeEvent(QCloseEvent* event)
{
    UndoWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    StopAllNotes(); // sustained notes would otherwise sound on for ever
    PianoChannel::Settings s = PianoChannel::settings();
    GlobalMethods::keepFramePlace(this, s.top, s.left);
    // Quit closes the windows before the application goes down: the
    // keyboard open at a quit opens again at the next start.
    const bool byUser = !Quitting::ShutDown && !QGuiApplication::closingDown();
    if (byUser)
        s.shown = false;
    PianoChannel::setSettings(s);
    if (byUser)
        Q_EMIT shownChanged(false);
}

void PianoKeyboardWindow::moveEvent(QMoveEvent* event)
{
    UndoWindow::moveEvent(event);
    PianoChannel::Settings s = PianoChannel::settings();
    if (GlobalMethods::keepFramePlace(this, s.top, s.left))
        PianoChannel::setSettings(s);
}

void PianoKeyboardWindow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* help = menu.addAction(QStringLiteral("Help"));
    if (menu.exec(event->globalPos()) == help)
        WindowToggles::callForHelp(5, 4, this);
}

bool PianoKeyboardWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && tabKey(static_cast<QKeyEvent*>(event)))
        return true;
    if (watched == m_keyboardArea && event->type() == QEvent::Leave)
        StopAllNotes();
    return UndoWindow::eventFilter(watched, event);
}
