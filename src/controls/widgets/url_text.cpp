/*
 * Makes a label act as a link. A mouse press and release, or Space, Return or Enter, leads to
 * openAddress(), which checks theURL and hands it on or logs a refusal. The first show emits
 * Open(), then takes the tooltip and description from theURL; an address set later is opened, but
 * those two keep the earlier one.
 */
#include "controls/widgets/url_text.h"

#include "controls/widgets/widget_accessibility.h"

#include "services/appearance.h"
#include "services/desktop/ui_services.h"
#include "services/error_reporter.h"
#include "services/globals.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>

URLText::URLText(QWidget* parent)
    : QLabel(parent)
{
    setFocusPolicy(Qt::TabFocus);
    // Heard as a link that a screen reader presses, which Qt's own label
    // interface does not offer.
    ControlAccessibility::install();
}

// A host is required as well as the scheme: a bare host name parses as a path with no host and is
// refused, as is a mailto address.
bool URLText::isOpenableAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void URLText::showEvent(QShowEvent* event)
{
    if (!mOpened) {
        // Set before Open() is emitted, so a slot that shows the label again does not run this
        // twice.
        mOpened = true;
        ErrorReporter::Guarded([&] {
            Q_EMIT Open();
            QFont f = font();
            f.setUnderline(true);
            setFont(f);
            setToolTip(theURL);
            if (accessibleName().isEmpty())
                setAccessibleName(text());
            setAccessibleDescription(theURL);
        });
    }
    QLabel::showEvent(event);
}

void URLText::enterEvent(QEnterEvent* event)
{
    if (Appearance::useTheFinger && isEnabled())
        setCursor(Qt::PointingHandCursor);
    QLabel::enterEvent(event);
}

void URLText::leaveEvent(QEvent* event)
{
    unsetCursor();
    QLabel::leaveEvent(event);
}

void URLText::mousePressEvent(QMouseEvent* event)
{
    mPressed = true;
    const QPoint p = event->position().toPoint();
    Q_EMIT MouseDown(p.x(), p.y());
    event->accept();
}

void URLText::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!mPressed)
        return;
    mPressed = false;
    ErrorReporter::Guarded([&] {
        const QPoint p = event->position().toPoint();
        Q_EMIT MouseUp(p.x(), p.y());
        // Wherever the pointer is at the release, as for a press on the label.
        openAddress();
    });
}

void URLText::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A key held down opens the address once, not at every repeat.
        if (!event->isAutoRepeat())
            openAddress();
        // Repeats are swallowed too: passed on, a held Return could reach a dialog's default
        // button.
        return;
    }
    QLabel::keyPressEvent(event);
}

void URLText::openAddress()
{
    if (!isOpenableAddress(theURL)) {
        qWarning().noquote() << "Link label: refused to open" << theURL;
        return;
    }
    // Parsed as strictly as in the check, so the address opened is the one checked.
    GlobalMethods::OpenUrl(QUrl(theURL, QUrl::StrictMode), window());
}
