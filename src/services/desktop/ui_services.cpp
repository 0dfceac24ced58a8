#include "services/desktop/ui_services.h"

#include "services/error_reporter.h"
#include "services/file_helpers.h"
#include "services/my_msg.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStyleHints>
#include <QToolTip>
#include <QWidget>

namespace GlobalMethods {
namespace {

UrlOpener g_opener;
bool g_tagsOn = true;
bool g_cursorOverridden = false;

// Swallows tooltip requests for every widget while help tags are off.
class HelpTagFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        return !g_tagsOn && event->type() == QEvent::ToolTip;
    }
};

// The address as it is handed to the desktop and as the user reads it when
// nothing opened it: the same text, so a copy into a browser finds the same
// page (every blank "%20", never a raw blank the browser would cut at).
QString addressText(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

void reportNotOpened(const QUrl& url, QWidget* from)
{
    myMsg::Box(QStringLiteral("No web browser could be opened."),
        QStringLiteral(
            "GlimWaver asked the desktop to open this address, but no browser opened it:\n\n%1\n\n"
            "Install a web browser (and the xdg-utils package), or copy the address into a browser.")
            .arg(addressText(url)),
        QStringLiteral("OK"), myMsg::kCautionOk, true, from);
}

// The desktop's own opener, xdg-open, is run directly (no shell; the
// address is one argument) so that its answer can be heard: it ends with a
// failure when no browser takes the address. It may run as long as the
// browser it starts, so it is never waited for and never ended by us.
// Without xdg-open, Qt's own way is tried.
bool openWithDesktop(const QUrl& url, QWidget* from)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(url);
    auto* process = new QProcess;
    process->setProgram(xdgOpen);
    process->setArguments({ addressText(url) });
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The opener may give up after the window it was asked from has closed.
    const QPointer<QWidget> window(from);
    QObject::connect(
        process, &QProcess::finished, process, [process, url, window](int code, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || code != 0)
                reportNotOpened(url, window.data());
            process->deleteLater();
        });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, url, window](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            reportNotOpened(url, window.data());
            process->deleteLater();
        });
    process->start();
    return true;
}

void installHelpTagFilter()
{
    static QPointer<HelpTagFilter> filter;
    if (filter.isNull() && QCoreApplication::instance() != nullptr) {
        filter = new HelpTagFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
}

} // namespace

QString HelpFolder()
{
    const QString found = GlobalMethods::InstalledData(QStringLiteral("help"));
    return found.isEmpty()
        ? QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/glimwaver/help"))
        : found;
}

QUrl HelpPageUrl(const QString& book, const QString& page, const QString& anchor)
{
    QString file = HelpFolder() + u'/' + book + u'/' + page;
    const qsizetype hash = anchor.indexOf(u'#');
    // Text before a "#" belongs to the file name, as when the parts were
    // simply joined.
    file += hash < 0 ? anchor : anchor.left(hash);
    QUrl url = QUrl::fromLocalFile(file);
    if (hash >= 0)
        url.setFragment(anchor.mid(hash + 1));
    return url;
}

void helpGotoPage(const QString& book, const QString& page, const QString& anchor, QWidget* from)
{
    ErrorReporter::Guarded([&] { OpenUrl(HelpPageUrl(book, page, anchor), from); });
}

void setUrlOpener(UrlOpener opener)
{
    g_opener = std::move(opener);
}

bool OpenUrl(const QUrl& url, QWidget* from)
{
    const bool opened = g_opener ? g_opener(url) : openWithDesktop(url, from);
    if (!opened)
        reportNotOpened(url, from);
    return opened;
}

void SetHelpTagsDisplayed(bool on)
{
    installHelpTagFilter();
    g_tagsOn = on;
    if (!on)
        QToolTip::hideText();
}

bool HelpTagsDisplayed()
{
    return g_tagsOn;
}

void SetCursor(int themeCursor)
{
    if (themeCursor == 0) {
        if (g_cursorOverridden)
            QGuiApplication::restoreOverrideCursor();
        g_cursorOverridden = false;
    } else if (themeCursor == 1) {
        // One override at most, however often the copy cursor is asked for,
        // so one arrow always gives the normal cursor back.
        if (g_cursorOverridden)
            QGuiApplication::changeOverrideCursor(Qt::DragCopyCursor);
        else
            QGuiApplication::setOverrideCursor(Qt::DragCopyCursor);
        g_cursorOverridden = true;
    }
}

int GetDoubleClickTime()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval() * 60 / 1000;
}

bool ShiftKeysAreUsed()
{
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    return (held & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

bool mouseIsClickingMenu()
{
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        return false;
    for (QWidget* w = QApplication::widgetAt(QCursor::pos()); w != nullptr; w = w->parentWidget())
        if (qobject_cast<QMenuBar*>(w) != nullptr)
            return true;
    return false;
}

} // namespace GlobalMethods
