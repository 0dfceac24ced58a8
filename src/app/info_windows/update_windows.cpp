/*
 * Builds the three update dialogs by hand at fixed pixel places and turns their buttons into
 * signals; what an answer leads to is decided by the receiver. The check and prompt windows close
 * themselves before they signal, while the download window stays up until its owner closes it.
 * Closing goes through done(0), since reject is overridden to hold back Escape. WA_DeleteOnClose
 * then deletes the window, so a plain pointer to it goes stale.
 */
#include "app/info_windows/update_windows.h"

#include "app/update/update_version.h"
#include "controls/drawn/logo_canvas.h"
#include "services/desktop/window_keyboard.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& place, const QFont& font)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(place);
    l->setFont(font);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(palette);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& place, int pixels)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    if (pixels > 0)
        b->setFont(PixelFont(b->font(), pixels));
    // Push buttons in a dialog are auto-default in Qt, and the focused one would then take Return;
    // with this off, only a button given setDefault does.
    b->setAutoDefault(false);
    return b;
}

LogoCanvas* logo(QWidget* parent, const QRect& place)
{
    auto* canvas = new LogoCanvas(parent);
    canvas->setObjectName(QStringLiteral("LogoCanvas"));
    canvas->setGeometry(place);
    return canvas;
}

constexpr Qt::WindowFlags kModalFrame
    = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint; // movable, no close, minimise or zoom box

} // namespace

UpdateCheckWindow::UpdateCheckWindow(QWidget* parent)
    : QDialog(parent, kModalFrame)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Check for Updates"));
    setFixedSize(440, 150);
    // Blocks input to the program's other windows, yet show() in ShowMsg returns at once, so the
    // caller goes on while the window is up.
    setWindowModality(Qt::ApplicationModal);
    m_summary = label(this, "summaryMsg", QStringLiteral("Checking for Updates..."), { 105, 20, 315, 20 },
        PixelFont(font(), 14, true));
    m_button = button(this, "CloseWindowButton", QStringLiteral("OK"), { 345, 110, 75, 20 }, 0);
    m_logo = logo(this, { 20, 20, 64, 64 });
    m_details = label(this, "detailsMsg", QStringLiteral("details"), { 105, 45, 315, 50 }, PixelFont(font(), 12));
    m_details->setWordWrap(true);
    connect(m_button, &QPushButton::clicked, this, &UpdateCheckWindow::press);
    // A dialog box: it opens with the focus on its one button and keeps its
    // own keys.
    WindowKeyboard::setUp(this, { .firstFocus = [this] { return m_button; } });
}

// May be called again while the window is up, to go from waiting to result. The done parameter
// hides QDialog::done here, so nothing in this method closes the window.
void UpdateCheckWindow::ShowMsg(const QString& summary, const QString& details, bool done)
{
    m_done = done;
    m_button->setText(done ? QStringLiteral("OK") : QStringLiteral("Cancel"));
    m_button->setDefault(done);
    m_summary->setText(summary);
    m_details->setText(details);
    show();
    raise();
}

void UpdateCheckWindow::reject()
{
    // Escape works only while the button is the cancel button.
    if (!m_done)
        press();
}

void UpdateCheckWindow::press()
{
    // Read from the caption, so it must match the text ShowMsg sets. With another word there, a
    // cancel would be reported as a plain close and the request would run on.
    const bool cancelled = m_button->text() == QLatin1String("Cancel");
    // Closing only schedules the deletion, so the signal can still be sent from this object
    // afterwards.
    closeWindow();
    Q_EMIT buttonPressed(cancelled);
}

UpdateWindow::UpdateWindow(QWidget* parent)
    : QDialog(parent, kModalFrame)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Nuvolette Update"));
    setFixedSize(565, 425);
    setWindowModality(Qt::ApplicationModal);
    logo(this, { 20, 10, 64, 64 });
    label(this, "ReleaseNotesLabel", QStringLiteral("Release Notes:"), { 20, 85, 115, 20 }, PixelFont(font(), 14, true));
    m_download = button(this, "DownloadUpdate", QStringLiteral("Download Update"), { 410, 385, 135, 20 }, 13);
    m_download->setDefault(true);
    m_remind = button(this, "RemindLater", QStringLiteral("Remind Me Later"), { 260, 385, 130, 20 }, 13);
    label(this, "NewVersionAvailable", QStringLiteral("A new version of GlimWaver is available!"), { 95, 10, 450, 20 },
        PixelFont(font(), 14, true));
    m_prompt = label(this, "UpdatePrompt", QStringLiteral("---"), { 95, 35, 450, 20 }, PixelFont(font(), 12));
    m_skip = button(this, "SkipVersion", QStringLiteral("Skip This Version"), { 20, 385, 135, 20 }, 13);
    m_skip->setToolTip(QStringLiteral("you won't be reminded again unless you manually check for updates"));
    m_miscNotes = label(this, "MiscNotes", QStringLiteral("Notes"), { 20, 335, 525, 40 }, PixelFont(font(), 12));
    m_miscNotes->setWordWrap(true);
    m_notes = new QTextEdit(this);
    m_notes->setObjectName(QStringLiteral("EditNotesViewer"));
    m_notes->setGeometry(20, 105, 525, 200);
    m_notes->setFont(PixelFont(font(), 12));
    m_notes->setReadOnly(true);
    m_notes->setAcceptRichText(false);
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notes->setAccessibleName(QStringLiteral("Release Notes"));
    QPalette palette = m_notes->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    m_notes->setPalette(palette);

    connect(m_download, &QPushButton::clicked, this, [this] { answer(Answer::Download); });
    connect(m_remind, &QPushButton::clicked, this, [this] { answer(Answer::RemindLater); });
    connect(m_skip, &QPushButton::clicked, this, [this] { answer(Answer::Skip); });
    // A dialog box: it opens with the focus on its default button (Remind Me
    // Later where the update cannot be installed here) and keeps its own keys.
    WindowKeyboard::setUp(
        this, { .firstFocus = [this] { return m_download->isEnabled() ? m_download : m_remind; } });
}

void UpdateWindow::fill(const QString& newVersion, const QString& compatibility, const QString& notes,
    Installability installability, const QString& folder)
{
    // Also settles the first focus, since the lambda in the constructor looks at this button; call
    // fill() before opening the prompt.
    m_download->setEnabled(installability == Installability::Allowed);
    m_prompt->setText(QStringLiteral("GlimWaver v") + newVersion + QStringLiteral(" is now available - you have v")
        + QString::fromLatin1(UpdateVersion::kRunningVersion));
    // compatibility is used only when the download is allowed, and folder only for the read-only
    // case; elsewhere they are ignored.
    switch (installability) {
    case Installability::Allowed:
        m_miscNotes->setText(
            QStringLiteral("Would you like to download it now (compatible with ") + compatibility + QStringLiteral(") ?"));
        break;
    case Installability::PackageManaged:
        m_miscNotes->setText(QStringLiteral("This copy of GlimWaver was installed by the system's package manager, "
                                            "so its updates come from the package manager."));
        break;
    case Installability::ReadOnlyFolder:
        m_miscNotes->setText(QStringLiteral("Problem: The folder '") + folder
            + QStringLiteral("' is currently set to 'read only'. ")
            + QStringLiteral("Please change its Permissions so the updater can write the new version there, and try again."));
        break;
    }
    // Set as plain text, so markup in the fetched notes shows as written and is not rendered.
    m_notes->setPlainText(notes.isEmpty() ? QStringLiteral("Version notes not currently available...") : notes);
}

void UpdateWindow::answer(Answer a)
{
    // The prompt is off the screen before answered is sent, so a download window opened in reply
    // does not have to share it with a modal prompt.
    closeWindow();
    Q_EMIT answered(a);
}

DownLoadWindow::DownLoadWindow(QWidget* parent)
    : QDialog(parent, kModalFrame)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Download GlimWaver Update"));
    // No modality is set, so the program stays usable during the download, unlike with the other
    // two windows.
    setFixedSize(516, 134);
    logo(this, { 20, 14, 64, 64 });
    m_downloading = label(this, "DownloadingLabel", QStringLiteral("Downloading update..."), { 95, 14, 400, 20 },
        PixelFont(font(), 14, true));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("DownloadProgressBar"));
    m_bar->setGeometry(95, 45, 400, 20);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(QStringLiteral("Download progress"));
    m_bytes = label(this, "DownloadBytes", QStringLiteral("Waiting to start download..."), { 20, 90, 210, 20 },
        PixelFont(font(), 12));
    m_bytes->setEnabled(false);
    m_cancel = button(this, "CancelButton", QStringLiteral("Cancel"), { 243, 90, 80, 20 }, 13);
    m_relaunch = button(this, "ReLaunchButton", QStringLiteral("Install and Re-launch"), { 335, 90, 160, 20 }, 13);
    m_relaunch->setDefault(true);
    // Stays off until showReady(), so an install cannot be asked for before the download is
    // complete.
    m_relaunch->setEnabled(false);
    connect(m_cancel, &QPushButton::clicked, this, &DownLoadWindow::cancelPressed);
    connect(m_relaunch, &QPushButton::clicked, this, &DownLoadWindow::relaunchPressed);
    // A dialog box: it opens with the focus on Cancel, the one button on
    // while the download runs, and keeps its own keys.
    WindowKeyboard::setUp(this, { .firstFocus = [this] { return m_cancel; } });
}

QString DownLoadWindow::ProgressText(qint64 received, qint64 total)
{
    // Whole division drops the rest: 1999 bytes read as 1 kB. A negative total, such as -1,
    // becomes 0. The bar counts in units of 1024 instead, so its figures differ from these.
    return QStringLiteral("Downloaded %1 kB of %2 kB").arg(received / 1000).arg(std::max<qint64>(total, 0) / 1000);
}

void DownLoadWindow::showDownloading()
{
    // Undoes what showExtracting() and showReady() change, so the window can serve another
    // download; the byte count keeps its old text until the next showProgress().
    m_bar->setVisible(true);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_downloading->setText(QStringLiteral("Downloading update..."));
    m_relaunch->setEnabled(false);
}

void DownLoadWindow::showProgress(qint64 received, qint64 total)
{
    // The bar counts kilobytes, so archives past 2 GB still fit its int range.
    if (total > 0) {
        // A total of 3221225472 bytes gives a range of 3145728, where the plain byte count would
        // not fit an int. The min keeps the value inside the range should more arrive than
        // announced.
        m_bar->setRange(0, static_cast<int>(total / 1024));
        m_bar->setValue(static_cast<int>(std::min(received, total) / 1024));
    }
    // With no known total the bar is left as it was, but the text still counts up, ending in "of 0
    // kB".
    m_bytes->setText(ProgressText(received, total));
}

void DownLoadWindow::showExtracting()
{
    // A range of 0 to 0 turns the bar into a busy indicator, as no amounts are given for the
    // extraction.
    m_bar->setRange(0, 0);
    m_downloading->setText(QStringLiteral("Extracting update..."));
    // Paints now, not at the next turn of the event loop, so the change shows even if this thread
    // is busy right after.
    repaint();
}

void DownLoadWindow::showReady()
{
    m_downloading->setText(QStringLiteral("Ready to install!"));
    // The bar is hidden, not filled: after showExtracting() its range is still 0 to 0 and it would
    // go on looking busy.
    m_bar->setVisible(false);
    m_relaunch->setEnabled(true);
}
