/*
 * Builds the Audio Record form and keeps it in step with a Recording object, which holds the state
 * and does the work. Buttons, keys and controls send it commands and choices; its signals come
 * back to updateState(), showMessage() and the enabling methods, so changes made elsewhere show
 * here too. The constructor builds the form, then Startup() places it, has SetControls() load the
 * kept choices and shows it. While SetControls() runs, m_settingUp keeps the handlers from saving
 * half-loaded settings. A one-second timer runs only during recording, blinks the sign and drives
 * Recording::tick().
 */
#include "windows/record/record_window.h"

#include "controls/widgets/form_label.h"
#include "controls/widgets/led_display.h"
#include "controls/widgets/list_button.h"
#include "platform/background_drag.h"
#include "platform/files/program_file_dialog.h"
#include "platform/window_toggles.h"
#include "recording/recording_formats.h"
#include "services/asker.h"
#include "services/desktop/focus_helpers.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_keyboard.h"
#include "services/desktop/window_placement.h"
#include "state/window_settings.h"
#include "timectl/undoable_time_control.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/undo_stack.h"
#include "windows/record/record_button_picture.h"
#include "windows/record/record_window_presets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>

namespace {

namespace P = RecordWindowPresets;

const QString kStartMessage = QStringLiteral(
    "First, click the 'Record File' button to select a file.\nThen select a 'Recording Method', etc., and click Record "
    "when ready.");
const QString kNotAvailable = QStringLiteral("not available on this system");

// Turns a place in content coordinates into one relative to the parent, by adding up the positions
// of the parents below the content. The sample rate list is designed at 220, 190 and sits in a
// group at 210, 155, so it gets 10, 35. The parents need their own geometry before this runs;
// moving one later moves its controls with it.
template <class W> W* place(W* w, const QWidget* parent, int left, int top, int width, int height)
{
    // The designed places are in the window's content coordinates, also for
    // controls inside a group box.
    QPoint origin(0, 0);
    for (const QWidget* p = parent; p && p->objectName() != QLatin1String("content"); p = p->parentWidget())
        origin += p->pos();
    w->setGeometry(left - origin.x(), top - origin.y(), width, height);
    return w;
}

// Makes a control from its row in the preset table, which gives the place, caption and help tag. A
// missing caption or tag has to be an empty string and not null, since the first character is read
// here.
template <class W> W* fromPreset(P::Kind kind, int index, QWidget* parent)
{
    const P::ControlPreset* p = P::preset(kind, index);
    auto* w = new W(parent);
    place(w, parent, p->left, p->top, p->width, p->height);
    if constexpr (std::is_base_of_v<QAbstractButton, W> || std::is_base_of_v<QLabel, W>)
        w->setText(QString::fromUtf8(p->caption));
    if (*p->helpTag)
        w->setToolTip(QString::fromUtf8(p->helpTag));
    w->setAccessibleName(QString::fromUtf8(*p->caption ? p->caption : p->parent));
    return w;
}

// A pop-up with its caption above it, which names it.
UndoableListButton* listButton(
    QLabel* caption, const QString& help, const QString& name, QWidget* parent, int left, int top)
{
    auto* b = new UndoableListButton(parent);
    caption->setBuddy(b);
    place(b, parent, left, top, 160, 18);
    b->TextLabelFontSize = 9;
    b->Bold = false;
    b->setToolTip(help);
    b->setAccessibleName(name);
    return b;
}

} // namespace

RecordWindow::RecordWindow(Recording& recording, QWidget* parent)
    : UndoWindow(0, parent)
    , m_recording(recording)
{
    setWindowTitle(QStringLiteral("Audio Record"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    skipPrompt = true;
    // The designed sizes are in pixels: 12 everywhere unless a control says otherwise.
    QFont windowFont = font();
    // Set before buildForm(), which measures the toolbar and the method buttons by their size
    // hints and so by this font.
    windowFont.setPixelSize(12);
    setFont(windowFont);
    buildForm();
    // It opens with the focus on no control, so that a first Space pauses
    // (and the recording with the music) and never opens the file dialog of
    // the toolbar's first button; the menu bar's keys act here.
    WindowKeyboard::setUp(this, { .menuKeys = true });
    BackgroundDrag::install(this);
    m_tick.setInterval(1000);
    m_tick.callOnTimeout([this] { UpdateRecordDisplay(); });
    // Whoever changed the recording (this window, the menus, play pausing,
    // the recording timer), the window follows.
    connect(&m_recording, &Recording::stateChanged, this, [this] { updateState(); });
    connect(&m_recording, &Recording::targetChanged, this, [this] { updateState(); });
    connect(&m_recording, &Recording::elapsedChanged, this,
        [this](qint64 seconds) { m_elapsed->setValue(static_cast<int>(seconds)); });
    connect(&m_recording, &Recording::messageChanged, this, [this](const QString& m) { showMessage(m); });
    connect(&m_recording, &Recording::kindsOffered, this, [this](bool midi, bool digital) { setMethodEnabled(midi, digital); });
    connect(&m_recording, &Recording::formatOffered, this, [this](bool enabled) { setFormatEnabled(enabled); });
    connect(&m_recording, &Recording::refused, this, [] { QApplication::beep(); });
    connect(&m_recording, &Recording::noticed, this, [this](const RecordingNotice& n) { showNotice(n); });
    // Comes last, when the form is built and the signals are connected, so that whatever the
    // recording sends in answer finds the window ready. The destructor takes it back, so the
    // recording has to outlive the window.
    m_recording.setWindowOpen(true);
}

RecordWindow::~RecordWindow()
{
    m_recording.setWindowOpen(false);
}

void RecordWindow::keepSettings()
{
    if (!m_settingUp)
        m_recording.saveSettings();
}

void RecordWindow::buildForm()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setMovable(false);
    GlobalMethods::TabIntoToolbar(m_toolbar, QStringLiteral("More Buttons"));
    // One expanding spacer before the buttons and one after them share the free width, which
    // centres the buttons.
    auto spacer = [this] {
        auto* s = new QWidget(m_toolbar);
        s->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_toolbar->addWidget(s);
    };
    spacer();
    m_fileAction = m_toolbar->addAction(QIcon::fromTheme(QStringLiteral("drive-harddisk"), style()->standardIcon(QStyle::SP_DriveHDIcon)),
        QStringLiteral("Record File"), this, [this] { RecordFileSelect(); });
    m_fileAction->setToolTip(QStringLiteral("Click to bring up the Save File dialog"));
    m_toolbar->addSeparator();
    // The hard disk and the stop sign are the desktop's own where its theme
    // has them (Qt's drawn ones where not); the record button is the
    // program's picture, as no style draws one.
    m_recordAction = m_toolbar->addAction(
        RecordButtonPicture::icon(), QStringLiteral("Record"), this, [this] { ToggleRecord(); });
    m_recordAction->setCheckable(true);
    m_recordAction->setToolTip(
        QStringLiteral("Click to start/pause recording (or press the \"return\" key); specify a file first"));
    m_stopAction = m_toolbar->addAction(QIcon::fromTheme(QStringLiteral("process-stop"), style()->standardIcon(QStyle::SP_MediaStop)),
        QStringLiteral("Stop Recording"), this, [this] { stopRecording(); });
    m_stopAction->setToolTip(QStringLiteral("Click to end a recording session"));
    spacer();
    // The toolbar is as high as the style and font make it. The content begins below it and the
    // window grows by the same amount, so the designed places hold for any toolbar height.
    const int toolbarHeight = m_toolbar->sizeHint().height();
    m_toolbar->setGeometry(0, 0, kContentWidth, toolbarHeight);

    m_content = new QWidget(this);
    // place() climbs from a control to this name and stops; under another name the content's own
    // position would be subtracted as well.
    m_content->setObjectName(QStringLiteral("content"));
    m_content->setGeometry(0, toolbarHeight, kContentWidth, kContentHeight);
    setFixedSize(kContentWidth, toolbarHeight + kContentHeight);

    // The message panel: a grey rounded panel with the window's message.
    auto* panel = new QWidget(m_content);
    panel->setGeometry(10, 15, 380, 55);
    // The style rule is tied to this name, so the label inside the panel does not take the
    // background and the round corners.
    panel->setObjectName(QStringLiteral("MessageCanvas"));
    panel->setStyleSheet(QStringLiteral("#MessageCanvas { background: #cccccc; border-radius: 8px; }"));
    m_message = new QLabel(QStringLiteral("No Message"), panel);
    m_message->setGeometry(5, 5, 370, 45);
    m_message->setWordWrap(true);
    m_message->setAccessibleName(QStringLiteral("Recording message"));

    m_methodGroup = new UndoableGroupBox(QStringLiteral("Recording Method"), m_content);
    m_methodGroup->setGeometry(10, 80, 380, 70);
    connect(m_methodGroup, &UndoableGroupBox::Modified, this,
        [this](const UndoableActionPtr& action) { recordOption(action, QStringLiteral("Recording Method")); });
    for (int i = 0; i < 2; ++i) {
        // Index 0 is MIDI and 1 is digital audio, the numbering applyMethod() expects.
        UndoableRadioButton* button = fromPreset<UndoableRadioButton>(P::Kind::MethodButton, i, m_methodGroup);
        m_method[static_cast<size_t>(i)] = button;
        // A caption wider than its designed place takes a second line there
        // rather than being cut; screen readers keep it on one.
        if (button->sizeHint().width() > button->width())
            button->setText(button->text().replace(QLatin1Char(' '), QLatin1Char('\n')));
        // Also when undo selects the button again.
        connect(button, &UndoableRadioButton::Action, this, [this, i] {
            // SetControls() checks a button itself and then calls applyMethod(), so a signal
            // caused by that has nothing to do here.
            if (m_settingUp)
                return;
            applyMethod(i);
            m_recording.saveSettings();
        });
    }
    m_notes
        = place(FormKit::label(m_content,
                    QStringLiteral(
                        "GlimWaver records its own output and stays audible while recording Digital Audio")),
            m_content, 125, 100, 190, 45);
    m_notes->setWordWrap(true);

    m_optionsGroup = new UndoableGroupBox(QStringLiteral("Digital Audio Settings"), m_content);
    m_optionsGroup->setGeometry(210, 155, 180, 225);
    connect(m_optionsGroup, &UndoableGroupBox::Modified, this,
        [this](const UndoableActionPtr& action) { recordOption(action, QStringLiteral("Bit Size")); });
    m_rateList = listButton(place(FormKit::label(m_optionsGroup, QStringLiteral("Sample Rate (kHz):")),
                                m_optionsGroup, 220, 175, 160, 15),
        QStringLiteral("Audio recording samples per second"), QStringLiteral("Sample Rate"), m_optionsGroup,
        220, 190);
    for (int i = 0; i < 2; ++i) {
        m_bits[static_cast<size_t>(i)] = fromPreset<UndoableRadioButton>(P::Kind::SampleSizeButton, i, m_optionsGroup);
        connect(m_bits[static_cast<size_t>(i)], &UndoableRadioButton::Action, this, [this, i] { bitSizeChosen(i); });
    }
    m_compressorList = listButton(place(FormKit::label(m_optionsGroup, QStringLiteral("Compression Type:")),
                                      m_optionsGroup, 220, 240, 160, 15),
        QStringLiteral("Audio file compression type (may affect sample bit size)"),
        QStringLiteral("Compression Type"), m_optionsGroup, 220, 255);
    m_fileTypeList
        = listButton(place(FormKit::label(m_optionsGroup, QStringLiteral("Convert recorded file to:")),
                         m_optionsGroup, 220, 285, 160, 15),
            QStringLiteral("Audio file type to convert to. The recorded file is converted to the "
                           "selected file type when the recording is completed."),
            QStringLiteral("Audio File Type"), m_optionsGroup, 220, 300);
    m_progressLabel = place(FormKit::label(m_optionsGroup, QStringLiteral("Conversion Progress:")),
        m_optionsGroup, 220, 325, 160, 15);
    m_progress = new QProgressBar(m_optionsGroup);
    place(m_progress, m_optionsGroup, 220, 340, 160, 15);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(QStringLiteral("Conversion Progress"));
    m_abort = new QPushButton(QStringLiteral("Abort Conversion"), m_optionsGroup);
    place(m_abort, m_optionsGroup, 257, 355, 125, 15);
    m_abort->setToolTip(QStringLiteral("Push to abort the file conversion"));

    MovieRecord::InitSampleRates();
    MovieRecord::InitCompressorStrings();
    MovieRecord::InitFiletypeStrings();
    m_rateList->SetUp(MovieRecord::AudioSampleRates, 0);
    m_compressorList->SetUp(MovieRecord::AudioCompressorLabels, 0);
    m_fileTypeList->SetUp(MovieRecord::AudioFiletypeLabels, 0);
    // Qt menus do not show the tool tips of their actions unless told to; without this the reason
    // for a greyed row would stay hidden.
    m_fileTypeList->menu()->setToolTipsVisible(true);
    m_compressorList->menu()->setToolTipsVisible(true);
    // A row number is also the file type's number, so an unavailable type is greyed and not left
    // out, which would shift the rows after it.
    const QList<QAction*> types = m_fileTypeList->menu()->actions();
    for (int row = 0; row < types.size(); ++row)
        if (!MovieRecord::filetypeAvailable(row)) {
            types[row]->setEnabled(false);
            types[row]->setToolTip(kNotAvailable);
        }
    // Connected after SetUp() has put the lists at row 0, so that this first setting is not taken
    // for a choice and saved.
    connect(m_rateList, &ListButton::Action, this, [this] { sampleRateChosen(); });
    connect(m_compressorList, &ListButton::Action, this, [this] { compressorChosen(m_compressorList->MenuValue()); });
    connect(m_fileTypeList, &ListButton::Action, this, [this] { fileTypeChosen(m_fileTypeList->MenuValue()); });
    const std::pair<UndoableListButton*, const char*> lists[] = { { m_rateList, "Sample Rate" },
        { m_compressorList, "Compression Type" }, { m_fileTypeList, "Audio File Type" } };
    // The pointer in what is copied into each handler; it points to a string literal, so it stays
    // valid after this array is gone.
    for (const auto& [list, what] : lists)
        connect(list, &UndoableListButton::Modified, this,
            [this, what](const UndoableActionPtr& action) { recordOption(action, QString::fromLatin1(what)); });

    // Lies over the place of the digital settings, both ending at 380 (175 + 205 and 155 + 225);
    // SetControls() shows one of the two.
    m_errorMessage = place(FormKit::label(m_content, QString()), m_content, 210, 175, 180, 205);
    m_errorMessage->setWordWrap(true);
    m_errorMessage->hide();

    auto* elapsedGroup = new QGroupBox(QStringLiteral("Elapsed Recording Time"), m_content);
    elapsedGroup->setGeometry(10, 155, 190, 100);
    m_elapsed = fromPreset<HMS_LED_Display>(P::Kind::ElapsedTime, 0, elapsedGroup);
    m_elapsed->setAccessibleName(QStringLiteral("Elapsed Recording Time"));
    m_sign = place(FormKit::label(elapsedGroup, QStringLiteral("Stopped")), elapsedGroup, 20, 215, 170, 35);
    m_sign->setAlignment(Qt::AlignCenter);
    QFont signFont = m_sign->font();
    signFont.setPixelSize(28);
    m_sign->setFont(signFont);
    m_sign->setStyleSheet(QStringLiteral("color: #C40000;"));
    m_sign->setAccessibleName(QStringLiteral("Recording state: Stopped"));

    m_timerGroup = new QGroupBox(QStringLiteral("Recording Timer (off)"), m_content);
    m_timerGroup->setGeometry(10, 265, 190, 115);
    m_timerCheck = new UndoableCheckBox(QStringLiteral("Timer On"), m_timerGroup);
    place(m_timerCheck, m_timerGroup, 15, 285, 90, 20);
    m_timerCheck->setToolTip(QStringLiteral("Stop the recording when Elapsed Recording Time reaches Recording Length"));
    connect(m_timerCheck, &UndoableCheckBox::Modified, this,
        [this](const UndoableActionPtr& action) { recordOption(action, m_timerCheck->text()); });
    connect(m_timerCheck, &UndoableCheckBox::Action, this, [this] {
        m_recording.setTimerEnabled(m_timerCheck->isChecked());
        timerChanged();
        keepSettings();
    });
    m_lengthLabel = place(
        FormKit::label(m_timerGroup, QStringLiteral("Recording Length")), m_timerGroup, 16, 310, 113, 15);
    m_lengthLabel->setAlignment(Qt::AlignCenter);
    m_length = new UndoableTimeControl(false, m_timerGroup);
    m_length->setMyTimeMode(1); // a duration: its changes are recorded as such
    const P::ControlPreset* lengthPreset = P::preset(P::Kind::RecordTimeControl);
    place(m_length, m_timerGroup, lengthPreset->left, lengthPreset->top, lengthPreset->width, lengthPreset->height);
    m_length->setFieldName(QStringLiteral("Recording Length"));
    connect(m_length, &UndoableTimeControl::Modified, this,
        [this](const UndoableActionPtr& action) { recordOption(action, QStringLiteral("Record")); });
    // The length is the duration the control holds, not the clock time it
    // would end at.
    connect(m_length, &TimeControl::updateTime, this, [this](double, double secondsLeft) {
        // Whole seconds, never below zero: 90.7 becomes 90 and -3 becomes 0.
        m_recording.setRecordLength(static_cast<int>(std::max(0.0, secondsLeft)));
        keepSettings();
    });
    for (int i = 0; i < 4; ++i) {
        QLabel* unit = fromPreset<QLabel>(P::Kind::TimeLabel, i, m_timerGroup);
        unit->setAlignment(Qt::AlignCenter);
        QFont f = unit->font();
        f.setPixelSize(10);
        unit->setFont(f);
        m_unitLabels[static_cast<size_t>(i)] = unit;
    }
}

// Places the window and loads its controls before show(), so that it does not jump or change
// before the user's eyes. The place is the one onClose() kept.
void RecordWindow::Startup()
{
    GlobalMethods::placeFrameAt(
        this, QPoint(RecordWindowSettings::RecordWindowLeft, RecordWindowSettings::RecordWindowTop));
    SetControls();
    show();
    raise();
    KeyboardRequests::askFor(this);
}

// Brings the form to what the recording holds, in the order in which the parts depend on each
// other: digital support first, then file type, compressor and bit size, then the method and the
// timer, and last the buttons that depend on the target.
void RecordWindow::SetControls()
{
    m_settingUp = true;
    m_recording.prepareDigital();
    MovieRecord::clampIndices();
    // Without digital audio the kind is forced to MIDI and the reason is shown in place of the
    // settings. The kind is read again below, so the MIDI button becomes the selected one.
    if (!m_recording.digitalAvailable()) {
        m_recording.setKind(Recording::Kind::Midi);
        m_errorMessage->setText(m_recording.digitalError());
        m_errorMessage->show();
        m_optionsGroup->hide();
    } else {
        m_errorMessage->hide();
        m_optionsGroup->show();
        m_rateList->SetValueNoUndo(m_recording.choices().sampleRate());
        // The file type goes first, since it decides which compressors are enabled; the bit size
        // is settled last, by the compressor.
        fileTypeChosen(m_recording.choices().fileType());
        compressorChosen(m_recording.choices().compressor());
        m_optionsGroup->initButtons(m_bits[m_bits[0]->isChecked() ? 0 : 1]);
    }
    // The kind's number serves as button index and as method number, so Midi has to be 0 and
    // DigitalAudio 1.
    const int kind = static_cast<int>(m_recording.kind());
    UndoableRadioButton* method = m_method[static_cast<size_t>(kind)];
    method->setChecked(true);
    m_methodGroup->initButtons(method);
    applyMethod(kind);
    m_progressLabel->setEnabled(false);
    m_progress->setEnabled(false);
    m_abort->setEnabled(false);
    m_elapsed->digitColor = QColor(0, 0, 255);
    m_elapsed->setValue(static_cast<int>(m_recording.elapsedSeconds()));
    m_timerCheck->setChecked(m_recording.timerEnabled());
    // A negative length becomes 0 and one above 2678400 seconds is cut to that. initUndo() below
    // gets the same limited length as the control.
    const int length = std::clamp(m_recording.recordLength(), 0, 2678400);
    m_length->setSecondsLeft(length);
    m_length->setEventTime();
    m_length->initUndo(length);
    timerChanged();
    if (m_messageText.isEmpty())
        showMessage(kStartMessage);
    // updateState() enables Record and Stop by the target, so the target is refreshed before it.
    m_recording.refreshTarget();
    updateState();
    m_settingUp = false;
}

void RecordWindow::applyMethod(int method)
{
    const bool digital = method == 1;
    m_optionsGroup->setEnabled(digital);
    m_notes->setVisible(digital);
    m_recording.setKind(digital ? Recording::Kind::DigitalAudio : Recording::Kind::Midi);
}

// Stores the compressor and fits the bit sizes to it. It is also called when the compressor itself
// has not changed, to apply its limits again, as from setFormatEnabled().
void RecordWindow::compressorChosen(int row)
{
    m_recording.choices().setCompressor(row);
    // Read back, because the choices may keep another row than the one asked for; the list then
    // shows the one in force.
    row = m_recording.choices().compressor();
    m_compressorList->setValueSaveOld(row);
    // Asked after the compressor is set, as it takes no argument. 1 means the first size alone, 2
    // the second alone and 3 both. With 2 the first button is greyed and the second checked; if
    // that moves the check, its Action stores size 1 through bitSizeChosen(). With any other
    // number both are greyed and the check stays where it is.
    const int sizes = MovieRecord::SoundSampleSizes();
    m_bits[0]->setEnabled(sizes == 1 || sizes == 3);
    m_bits[1]->setEnabled(sizes == 2 || sizes == 3);
    if (sizes == 1)
        m_bits[0]->setChecked(true);
    else if (sizes == 2)
        m_bits[1]->setChecked(true);
    else if (sizes == 3)
        m_bits[static_cast<size_t>(std::clamp(m_recording.choices().sampleSize(), 0, 1))]->setChecked(true);
    keepSettings();
}

// Changes the file type and then what hangs on it: which compressors can be picked, the bit sizes
// through compressorChosen(), and the target.
void RecordWindow::fileTypeChosen(int row)
{
    m_recording.choices().setFileType(row);
    row = m_recording.choices().fileType();
    m_fileTypeList->setValueSaveOld(row);
    // The compressors this file type takes.
    const QList<QAction*> rows = m_compressorList->menu()->actions();
    for (int i = 0; i < rows.size(); ++i) {
        const bool available = MovieRecord::compressorAvailable(i, row);
        rows[i]->setEnabled(available);
        rows[i]->setToolTip(available ? QString() : kNotAvailable);
    }
    compressorChosen(m_recording.choices().compressor());
    m_recording.refreshTarget();
}

// The form's Modified signals all come here, so the entries share one save flag, kSavePrefs, and
// differ in their action and text.
void RecordWindow::recordOption(const UndoableActionPtr& action, const QString& what)
{
    uMgr()->MakeUndo2(action, what, UndoStack::kSavePrefs);
}

void RecordWindow::sampleRateChosen()
{
    m_recording.choices().setSampleRate(m_rateList->MenuValue());
    keepSettings();
}

void RecordWindow::bitSizeChosen(int i)
{
    // Also when the compressor's sizes select the button: the stored size follows.
    m_recording.choices().setSampleSize(i);
    keepSettings();
}

QRadioButton* RecordWindow::methodButton(int i) const
{
    return m_method.at(static_cast<size_t>(i));
}

QRadioButton* RecordWindow::bitSizeButton(int i) const
{
    return m_bits.at(static_cast<size_t>(i));
}

ListButton* RecordWindow::sampleRateList() const
{
    return m_rateList;
}

ListButton* RecordWindow::compressorList() const
{
    return m_compressorList;
}

ListButton* RecordWindow::fileTypeList() const
{
    return m_fileTypeList;
}

QGroupBox* RecordWindow::optionsGroup() const
{
    return m_optionsGroup;
}

QCheckBox* RecordWindow::timerCheck() const
{
    return m_timerCheck;
}

void RecordWindow::timerChanged()
{
    const bool on = m_timerCheck->isChecked();
    m_timerGroup->setTitle(QStringLiteral("Recording Timer (%1)").arg(on ? QStringLiteral("enabled") : QStringLiteral("off")));
    m_lengthLabel->setEnabled(on);
    for (QLabel* unit : m_unitLabels)
        unit->setEnabled(on);
}

void RecordWindow::RecordFileSelect()
{
    // The recording runs the command and calls back for the dialog, handing over what it should
    // offer. The time and the buttons are read again afterwards, whatever the user answered.
    m_recording.chooseFileCommand([this](const Recording::SaveDialog& dialog) { return chooseSaveFile(dialog); });
    m_elapsed->setValue(static_cast<int>(m_recording.elapsedSeconds()));
    updateState();
}

// The record action is checkable: after a command that changed nothing (a
// refused start) its check mark is put back to the state.
void RecordWindow::ToggleRecord()
{
    m_recording.recordCommand();
    updateState();
}

void RecordWindow::stopRecording()
{
    m_recording.stopCommand();
    updateState();
}

void RecordWindow::UpdateRecordDisplay()
{
    // The blank half of the blink is one space. The state is tested first, so a tick outside a
    // recording cannot overwrite the Paused or Stopped sign.
    if (m_recording.recording())
        setSign(m_recording.flipSign() ? QStringLiteral("Recording") : QStringLiteral(" "));
    m_recording.tick();
}

void RecordWindow::setSign(const QString& text)
{
    m_sign->setText(text);
    // Screen readers hear the state the sign shows, and through the blink's
    // blank still the recording: the name holds it, so it does not change
    // with the blink.
    const QString state = text.trimmed().isEmpty() ? QStringLiteral("Recording") : text;
    const QString name = QStringLiteral("Recording state: ") + state;
    if (m_sign->accessibleName() != name)
        m_sign->setAccessibleName(name);
}

QString RecordWindow::signText() const
{
    return m_sign->text();
}

// Sets the buttons, the sign and the timer from the recording's present state, so it can be called
// at any time and repeatedly. Recording is tested before paused; what is neither counts as
// stopped.
void RecordWindow::updateState()
{
    const bool target = m_recording.targetChosen();
    if (m_recording.recording()) {
        m_recordAction->setText(QStringLiteral("Pause"));
        m_recordAction->setChecked(true);
        m_recordAction->setEnabled(true);
        m_fileAction->setEnabled(false);
        m_stopAction->setEnabled(true);
        // State signals can come several times during one recording. Only the first call finds the
        // timer idle and starts it; later ones leave it alone, so that they do not put off the
        // next tick or disturb the blink.
        if (!m_tick.isActive()) {
            m_recording.setSignOn(true);
            setSign(QStringLiteral("Recording"));
            m_tick.start();
        }
    } else if (m_recording.paused()) {
        m_recordAction->setText(QStringLiteral("Resume"));
        m_recordAction->setChecked(false);
        m_recordAction->setEnabled(true);
        m_stopAction->setEnabled(true);
        m_tick.stop();
        setSign(QStringLiteral("Paused"));
    } else {
        m_recordAction->setText(QStringLiteral("Record"));
        m_recordAction->setChecked(false);
        m_recordAction->setEnabled(target);
        m_fileAction->setEnabled(true);
        m_stopAction->setEnabled(target);
        m_tick.stop();
        setSign(QStringLiteral("Stopped"));
    }
    // Tool buttons show the icon text and menus the text, so both get the same word.
    m_recordAction->setIconText(m_recordAction->text());
}

// Asks for the file to save to; no value means that the user cancelled. When saveDialog is set, it
// answers in place of the dialog and its result is passed on as it is.
std::optional<QString> RecordWindow::chooseSaveFile(const Recording::SaveDialog& dialog)
{
    if (saveDialog)
        return saveDialog(dialog);
    ProgramFileDialog d(this, dialog.title, dialog.initialFolder);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
    d.setNameFilters(dialog.nameFilters);
    d.selectFile(dialog.suggestedName);
    d.setOption(QFileDialog::DontConfirmOverwrite, false);
    d.setWindowModality(Qt::WindowModal);
    if (!dialog.prompt.isEmpty())
        d.setLabelText(QFileDialog::FileName, dialog.prompt);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    return d.selectedFiles().first();
}

void RecordWindow::showNotice(const RecordingNotice& notice)
{
    Ask::Sheet(notice.message, notice.explanation, notice.button, Ask::kCautionOk, this);
}

void RecordWindow::showMessage(const QString& message)
{
    // Kept apart from the label, which starts out with a text of its own; SetControls() tests this
    // one to see whether a message has come.
    m_messageText = message;
    m_message->setText(message);
    // The line tells what to do next: the window's instructions, which a
    // screen reader says with the window.
    setAccessibleDescription(message);
}

void RecordWindow::setMethodEnabled(bool midi, bool digital)
{
    m_method[0]->setEnabled(midi);
    m_method[1]->setEnabled(digital);
}

void RecordWindow::setFormatEnabled(bool enabled)
{
    m_rateList->setEnabled(enabled);
    m_compressorList->setEnabled(enabled);
    // Both sizes are switched on here and then cut back by compressorChosen(): for a compressor
    // that takes the first size alone, the second button is greyed again. Switching off needs no
    // such step.
    m_bits[0]->setEnabled(enabled);
    m_bits[1]->setEnabled(enabled);
    if (enabled)
        compressorChosen(m_recording.choices().compressor());
}

// Returns true to keep the window open. It asks while a recording runs, is paused or is being
// converted; when the program quits, the close goes on without a question.
bool RecordWindow::CancelClose(bool appQuitting)
{
    if (appQuitting || (!m_recording.recording() && !m_recording.paused() && !m_recording.converting()))
        return false;
    const QString middle = m_recording.converting() ? QStringLiteral("Your recording will not finish converting")
                                                     : QStringLiteral("Your recording will end");
    const int answer
        = Ask::Sheet(QStringLiteral("Are you sure?\n") + middle + QStringLiteral(" (but will be saved)"),
            QStringLiteral("This can NOT be undone!"), QStringLiteral("Close Window"), Ask::kAskQuestion,
            this, true);
    // 1 stands for Close Window; any other answer keeps the window open and leaves the recording
    // as it is.
    if (answer != 1)
        return true;
    m_recording.finishRecording();
    return false;
}

// The place and the switch are stored before closed() goes out, so whoever hears it finds the
// settings up to date.
void RecordWindow::onClose()
{
    m_tick.stop();
    GlobalMethods::keepFramePlace(
        this, RecordWindowSettings::RecordWindowTop, RecordWindowSettings::RecordWindowLeft);
    RecordWindowSettings::ShowRecordWindow = false;
    Q_EMIT closed();
}

void RecordWindow::keyPressEvent(QKeyEvent* event)
{
    // The keys take the same ways as the mouse: ToggleRecord() is the Record button's handler, and
    // close() is an ordinary close, so CancelClose() can still ask.
    answerDialogKeys(
        event, [this] { ToggleRecord(); }, [this] { close(); });
}

void RecordWindow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* help = menu.addAction(QStringLiteral("Help"));
    menu.addSeparator();
    // The toolbar's own actions are reused, so their text, check mark and enabled state match the
    // toolbar, and they run their own handlers. The result is therefore compared with Help alone;
    // dismissing the menu gives null, which does not match it.
    menu.addAction(m_fileAction);
    menu.addAction(m_recordAction);
    menu.addAction(m_stopAction);
    if (menu.exec(event->globalPos()) == help)
        WindowToggles::callForHelp(7, 0, this);
}
