#include "visual/piano_keyboard_window.h"

#include "core/glimwaver_core.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "visual/piano_keys.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>

namespace {

constexpr QPoint kKeyboardOrigin { 2, 110 };
constexpr QRgb kKeyboardFill = 0xCCCCCC;

// The grey rounded frame the keys lie on.
class KeyboardArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(kKeyboardFill));
        p.drawRoundedRect(rect(), 4, 4);
    }
};

struct SliderSetup {
    int left, top, width, height;
    int maximum;
    double scale;
    const char* caption;
    int digitSpacing;
    const char* tip;
};

} // namespace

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
          [this](int keyIndex, bool pressed) { m_keys.at(size_t(keyIndex))->setLit(pressed); }, {} })
{
    skipPrompt = true;
    setWindowTitle(QStringLiteral("Piano Keyboard"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(710, 180);
    setFocusPolicy(Qt::StrongFocus);
    buildForm();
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
    m_keyboardArea->installEventFilter(this);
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

    m_instrumentMenu = new QComboBox(this);
    m_instrumentMenu->setGeometry(10, 10, 250, 20);
    m_instrumentMenu->setToolTip(QStringLiteral("Select a musical instrument to play using the keyboard"));
    m_instrumentMenu->setAccessibleName(QStringLiteral("Instrument"));
    m_instrumentMenu->setFocusPolicy(Qt::NoFocus);
    QFont menuFont = m_instrumentMenu->font();
    menuFont.setPixelSize(13);
    m_instrumentMenu->setFont(menuFont);
    connect(m_instrumentMenu, &QComboBox::activated, this, [this](int row) { instrumentChosen(row); });

    auto* insertGroup = new QGroupBox(QStringLiteral("Edit Scale Notes"), this);
    insertGroup->setGeometry(10, 43, 225, 60);
    const auto button = [this](QWidget* parent, QRect place, const QString& text, int size, const QString& tip) {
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
        b->setFocusPolicy(Qt::NoFocus);
        b->SetUp();
        return b;
    };
    const QPoint g = insertGroup->pos();
    m_clearAll = button(insertGroup, QRect(QPoint(165, 70) - g, QSize(60, 20)), QStringLiteral("Clear All"), 12,
        QStringLiteral("Click to clear ALL the notes in the highlighted Scale list"));
    m_clearLast = button(insertGroup, QRect(QPoint(125, 70) - g, QSize(30, 20)), QString(QChar(0x232B)), 19,
        QStringLiteral("Click to erase the rightmost note in the highlighted Scale list"));
    m_clearLast->setAccessibleName(QStringLiteral("Erase last note"));
    m_insertOff = new QRadioButton(QStringLiteral("Off"), insertGroup);
    m_insertOff->setGeometry(QRect(QPoint(20, 70) - g, QSize(45, 20)));
    m_insertOff->setToolTip(QStringLiteral("Click 'Off' to play notes without inserting them in the Scale list"));
    m_insertOn = new QRadioButton(QStringLiteral("On"), insertGroup);
    m_insertOn->setGeometry(QRect(QPoint(70, 70) - g, QSize(45, 20)));
    m_insertOn->setToolTip(
        QStringLiteral("Click 'On' to allow piano key insertion of notes into the Edit window's 'Scale' list"));
    // Inserting notes needs the mood editor's scale list, which is not
    // part of the program yet.
    for (QWidget* w : std::initializer_list<QWidget*> { m_insertOn, m_clearAll, m_clearLast })
        w->setEnabled(false);
    m_insertOff->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*> { m_insertOn, m_insertOff })
        w->setFocusPolicy(Qt::NoFocus);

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
        m.TickDigits = s.digitSpacing > 0;
        m.DigitSize = 9;
        m.Label = QString::fromLatin1(s.caption);
        m.HasLabel = true;
        m.TextSize = 12;
        m.Bold = false;
        slider->setGeometry(s.left, s.top, s.width, s.height);
        slider->setToolTip(QString::fromLatin1(s.tip));
        slider->setAccessibleName(QString::fromLatin1(s.caption));
        slider->setFocusPolicy(Qt::NoFocus);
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
    label(m_velocity, QRect(QPoint(542, 35) - v, QSize(45, 15)), QStringLiteral("Soft"), 10, Qt::AlignLeft);
    label(m_velocity, QRect(QPoint(653, 35) - v, QSize(45, 15)), QStringLiteral("Hard"), 10, Qt::AlignRight);

    m_sustain = button(this, QRect(280, 65, 100, 30), QStringLiteral("Sustain"), 16,
        QStringLiteral("Toggles on/off note 'sustain' (or press the 'Tab' key)"));
    m_sustain->ButtonType = 1;

    auto* sourceGroup = new QGroupBox(QStringLiteral("Instrument Source"), this);
    sourceGroup->setGeometry(275, 5, 250, 45);
    const QPoint sg = sourceGroup->pos();
    m_allInstruments = new QRadioButton(QStringLiteral("All Instruments"), sourceGroup);
    m_allInstruments->setGeometry(QRect(QPoint(401, 24) - sg, QSize(115, 20)));
    m_allInstruments->setToolTip(QStringLiteral("Click to show ALL instruments"));
    m_moodInstruments = new QRadioButton(QStringLiteral("Current Mood"), sourceGroup);
    m_moodInstruments->setGeometry(QRect(QPoint(286, 24) - sg, QSize(110, 20)));
    m_moodInstruments->setToolTip(QStringLiteral("Click to show the 3 instruments used in this Mood"));
    // The mood's own three instruments need the mood's columns through the
    // core, which the keyboard does not reach yet: every instrument is listed.
    m_moodInstruments->setEnabled(false);
    m_allInstruments->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*> { m_allInstruments, m_moodInstruments })
        w->setFocusPolicy(Qt::NoFocus);

    auto* keysLabel = label(this, QRect(545, 88, 150, 10), QStringLiteral("C  C# D D# E   F  F# G G# A A#  B"), 9,
        Qt::AlignHCenter);
    keysLabel->setAccessibleName(QStringLiteral("Keys"));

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
}

void PianoKeyboardWindow::fillInstrumentMenu()
{
    m_instrumentMenu->clear();
    m_instrumentMenu->addItems(PianoChannel::instrumentNames());
}

void PianoKeyboardWindow::instrumentChosen(int row)
{
    // A note started with the old instrument would never get its note-off
    // through the new one.
    StopAllNotes();
    PianoChannel::Settings s = PianoChannel::settings();
    s.instrumentRow = row;
    PianoChannel::setSettings(s);
    m_core.piano().setInstrument(row + 1);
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
    m_insertOff->setChecked(true);
    fillInstrumentMenu();
    const int row = s.instrumentRow >= 0 && s.instrumentRow < m_instrumentMenu->count() ? s.instrumentRow : 0;
    m_instrumentMenu->setCurrentIndex(row);
    m_core.piano().setInstrument(row + 1);
    nameKeys();
    m_starting = false;
    if (s.top == 0 && s.left == 0 && anchor != nullptr)
        move(anchor->geometry().left(), anchor->geometry().top() + 360);
    else if (s.top != 0 || s.left != 0)
        move(s.left, s.top);
    show();
    raise();
    activateWindow();
    PianoChannel::Settings shown = PianoChannel::settings();
    shown.shown = true;
    PianoChannel::setSettings(shown);
}

void PianoKeyboardWindow::StopAllNotes()
{
    m_notes.stopAll();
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
    case Qt::Key_Tab:
        m_sustain->click(); // recorded as the button's own click
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Left:
        m_key->setValue((m_transpose + 11) % 12);
        return true;
    case Qt::Key_Right:
        m_key->setValue((m_transpose + 1) % 12);
        return true;
    case Qt::Key_Up:
        m_octave->setValue((m_octaveValue + 1) % 8);
        return true;
    case Qt::Key_Down:
        m_octave->setValue((m_octaveValue + 7) % 8);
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
    s.top = geometry().top();
    s.left = geometry().left();
    if (!QGuiApplication::closingDown())
        s.shown = false;
    PianoChannel::setSettings(s);
}

bool PianoKeyboardWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_keyboardArea && event->type() == QEvent::Leave)
        StopAllNotes();
    return UndoWindow::eventFilter(watched, event);
}
