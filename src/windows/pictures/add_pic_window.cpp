/*
 * Shows the progress of one picture import and afterwards restores what the run disturbed.
 * AddPictures resets the counters and labels, holds the picture timer, shows the window and starts
 * PictureImport, whose signals then drive the counters, the bar and the list of files left out.
 * Its finished signal leads to runEnded, which gives back sound and timer, saves, and closes the
 * window or leaves it open for reading. m_muted, m_playWas and m_timerWas carry the earlier state
 * from the start of a run to its end.
 */
#include "windows/pictures/add_pic_window.h"

#include "core/glimwaver_core.h"
#include "pictures/picture_import.h"
#include "pictures/scene_state.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_keyboard.h"
#include "services/my_msg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

// The limit is exclusive: a run of 10 pictures leaves the sound alone, one of 11 pauses it.
constexpr int kMutedAbove = 10;

} // namespace

AddPicWindow::AddPicWindow(SceneState& scenes, GlimWaverCore& core, QWidget* parent)
    : QWidget(parent,
          Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
              | Qt::MSWindowsFixedSizeDialogHint)
    , m_scenes(scenes)
    , m_core(core)
    , m_run(new PictureImport(this))
{
    // The slots below and runEnded call through these two members each time, so functions put in
    // after construction take effect at once. Neither may be left empty, since calling an empty
    // std::function throws.
    isPlaying = [this] { return m_core.player().playing(); };
    setPlaying = [this](bool play) { m_core.player().setPlaying(play); };
    setObjectName(QStringLiteral("AddPicWindow"));
    setWindowTitle(QStringLiteral("Add Picture Window"));
    setFixedSize(350, 210);

    Headline = new QLabel(QStringLiteral("Adding Pictures"), this);
    Headline->setObjectName(QStringLiteral("Headline"));
    Headline->setGeometry(20, 10, 310, 20);
    Headline->setAlignment(Qt::AlignCenter);
    Headline->setTextFormat(Qt::PlainText);
    QFont bold = Headline->font();
    bold.setBold(true);
    Headline->setFont(bold);

    AddPicProgressbar = new QProgressBar(this);
    AddPicProgressbar->setObjectName(QStringLiteral("AddPicProgressbar"));
    AddPicProgressbar->setGeometry(20, 40, 310, 20);
    AddPicProgressbar->setRange(0, 100);
    AddPicProgressbar->setValue(0);
    AddPicProgressbar->setTextVisible(false);
    AddPicProgressbar->setAccessibleName(QStringLiteral("Pictures added"));

    InvalidFileLabel = new QLabel(QStringLiteral("Unrecognized Format (not added):"), this);
    InvalidFileLabel->setObjectName(QStringLiteral("InvalidFileLabel"));
    InvalidFileLabel->setGeometry(20, 75, 310, 20);

    // File names are outside text: shown plain, never as mark-up.
    InvalidFileList = new QPlainTextEdit(this);
    InvalidFileList->setObjectName(QStringLiteral("InvalidFileList"));
    InvalidFileList->setGeometry(20, 100, 310, 70);
    InvalidFileList->setReadOnly(true);
    InvalidFileList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    InvalidFileList->setAccessibleName(QStringLiteral("Unrecognized Format (not added):"));
    InvalidFileLabel->setBuddy(InvalidFileList);

    NumPicsAdded = new QLineEdit(QStringLiteral("9999"), this);
    NumPicsAdded->setObjectName(QStringLiteral("NumPicsAdded"));
    NumPicsAdded->setGeometry(20, 179, 40, 22);
    NumPicsAdded->setReadOnly(true);
    NumPicsAdded->setAlignment(Qt::AlignRight);
    NumPicsAdded->setAccessibleName(QStringLiteral("Pictures added so far"));
    // A count to read, not a field to type in: Tab passes it by.
    NumPicsAdded->setFocusPolicy(Qt::NoFocus);

    Total2Add = new QLabel(QStringLiteral("Pictures Added"), this);
    Total2Add->setObjectName(QStringLiteral("Total2Add"));
    Total2Add->setGeometry(65, 180, 175, 20);

    StopPushButton = new QPushButton(QStringLiteral("Stop"), this);
    StopPushButton->setObjectName(QStringLiteral("StopPushButton"));
    StopPushButton->setGeometry(250, 180, 80, 20);
    StopPushButton->setAutoDefault(false);
    // It opens with the focus on no control, so that a stray Space pauses
    // rather than stopping the import; the menu bar's keys act here.
    WindowKeyboard::setUp(this, { .menuKeys = true });
    // One button does both jobs, and the run's state at the click decides, not the caption.
    // Stopping does not close the window here; that is left to runEnded.
    connect(StopPushButton, &QPushButton::clicked, this, [this] {
        if (m_run->running())
            m_run->stop();
        else
            close();
    });

    // The total arrives when the window is already up, so label and bar are set again here. The
    // play state is read before the pause, because runEnded resumes only what m_playWas says was
    // playing.
    connect(m_run, &PictureImport::counted, this, [this](int total) {
        setTotalPics(total);
        PicsUpdate();
        if (total > kMutedAbove) {
            m_muted = true;
            m_playWas = isPlaying();
            if (m_playWas)
                setPlaying(false);
            Headline->setText(Headline->text() + QStringLiteral(" (Sound Muted)"));
        }
    });
    connect(m_run, &PictureImport::pictureStored, this, [this] {
        ++m_picsAdded;
        PicsUpdate();
    });
    connect(m_run, &PictureImport::unrecognised, this, [this](const QString& name) {
        listFile(name);
        ++m_badPicsCount;
        PicsUpdate();
    });
    connect(m_run, &PictureImport::storeFailed, this, [this](const QString& name, const QString& reason) {
        listFile(QStringLiteral("%1 (could not be stored: %2)").arg(name, reason));
        ++m_badPicsCount;
        PicsUpdate();
    });
    // Skipped files leave m_badPicsCount alone, so the bar's divisor does not change. Being listed
    // is still enough to keep the window open at the end.
    connect(m_run, &PictureImport::skipped, this,
        [this](const QString& name, const QString& reason) { listFile(QStringLiteral("%1 (skipped: %2)").arg(name, reason)); });
    connect(
        m_run, &PictureImport::lowDisk, this, [this](const Notice& notice) { myMsg::Tell(notice, this); });
    connect(m_run, &PictureImport::finished, this, &AddPicWindow::runEnded);
}

AddPicWindow::~AddPicWindow() = default;

bool AddPicWindow::running() const
{
    return m_run->running();
}

void AddPicWindow::stopRun()
{
    m_run->stop();
}

bool AddPicWindow::AddPictures(const QStringList& items, QWidget* over)
{
    if (m_run->running() || isVisible()) {
        QApplication::beep();
        return false;
    }
    if (items.isEmpty())
        return false;
    if (over != nullptr) {
        const QRect frame = over->geometry();
        // Half of the spare width goes to the left: over a window 600 wide at x = 100, this one,
        // 350 wide, lands at 100 + 125 = 225. Over a narrower window the offset turns negative,
        // which still centres it.
        move(frame.left() + int(double(frame.width() - width()) / 2.0), frame.top());
    }
    m_picsAdded = 0;
    m_badPicsCount = 0;
    m_muted = false;
    Headline->setText(QStringLiteral("Adding Pictures"));
    setTotalPics(0);
    PicsUpdate();
    InvalidFileList->clear();
    StopPushButton->setText(QStringLiteral("Stop"));
    StopPushButton->setDefault(false);
    // The timer changes no picture while pictures come in.
    m_timerWas = m_scenes.timerOn();
    if (m_timerWas)
        m_scenes.setTimerOn(false);
    show();
    raise();
    KeyboardRequests::askFor(this);
    // The start comes last, so the counters are at zero and the window is up before the run's
    // signals change them.
    return m_run->start(items);
}

void AddPicWindow::keyPressEvent(QKeyEvent* event)
{
    // Stop is no cancel button: Escape ends no run, and closes the window
    // once the run is over.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !m_run->running()) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The label shows the total as given, while m_totalPics is kept at 1 or more. AddPictures passes 0
// until the run has counted its files.
void AddPicWindow::setTotalPics(int total)
{
    Total2Add->setText(QStringLiteral("of %1 Pictures Added").arg(total));
    m_totalPics = std::max(total, 1);
}

void AddPicWindow::PicsUpdate()
{
    NumPicsAdded->setText(QString::number(m_picsAdded));
    // Failed files leave the divisor, so they do not hold the bar back: 5 added of 12 with 2
    // failed gives 5 * 100 / 10 = 50. The max keeps the divisor at 1 or more when the failures
    // reach the total.
    const double share = double(m_picsAdded) * 100.0 / double(std::max(m_totalPics - m_badPicsCount, 1));
    // Unrecognised files were never counted, so the share can pass 100.
    AddPicProgressbar->setValue(std::clamp(int(share), 0, 100));
}

void AddPicWindow::listFile(const QString& line)
{
    InvalidFileList->appendPlainText(line);
}

// Sound comes back only if this run paused it and nothing has started it again since. The signal
// goes out last, so its receivers find the timer restored and the preferences already written.
void AddPicWindow::runEnded(bool anyAdded)
{
    if (m_muted) {
        if (m_playWas && !isPlaying())
            setPlaying(true);
        Headline->setText(QStringLiteral("Done Adding Pictures"));
        m_muted = false;
    }
    // The timer comes back unless the user switched it on meanwhile.
    if (m_timerWas && !m_scenes.timerOn())
        m_scenes.setTimerOn(true);
    if (anyAdded) {
        m_scenes.RefreshDisplay();
        m_scenes.SavePrefsFile();
    }
    // The list's text decides rather than m_badPicsCount, because skipped files show up only in
    // the list.
    if (!InvalidFileList->toPlainText().isEmpty()) {
        StopPushButton->setText(QStringLiteral("Close"));
        StopPushButton->setDefault(true);
        StopPushButton->setFocus(Qt::OtherFocusReason);
    } else {
        close();
    }
    Q_EMIT runFinished(anyAdded);
}
