#include "services/desktop/key_repeats.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace KeyRepeats {

namespace {

class RepeatMarker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyRelease:
            remember(*static_cast<QKeyEvent*>(event));
            break;
        case QEvent::ShortcutOverride:
            // Accepted, no shortcut is looked up for the press with the
            // plugin's flag, and the press comes here as a KeyPress.
            if (unmarkedRepeat(*static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (auto* press = static_cast<QKeyEvent*>(event); unmarkedRepeat(*press)) {
                sendMarked(watched, *press);
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void remember(const QKeyEvent& release)
    {
        if (!release.isAutoRepeat() && release.nativeScanCode() != 0) {
            m_releasedKey = release.nativeScanCode();
            m_releasedAt = release.timestamp();
        }
    }
    bool unmarkedRepeat(const QKeyEvent& press) const
    {
        return !press.isAutoRepeat() && press.nativeScanCode() != 0 && press.nativeScanCode() == m_releasedKey
            && press.timestamp() == m_releasedAt;
    }
    // The first receiver to see the press (the window, on a real display)
    // gets it again marked as a repeat. Sent, not spontaneous: on its way to
    // the focused widget Qt offers it to the shortcut map first, with the
    // repeat's flag, as it does every press a program sends, so a menu
    // command that does not repeat is passed over and a volume step is taken.
    static void sendMarked(QObject* receiver, QKeyEvent& press)
    {
        QKeyEvent marked(QEvent::KeyPress, press.key(), press.modifiers(), press.nativeScanCode(),
            press.nativeVirtualKey(), press.nativeModifiers(), press.text(), true, press.count(),
            press.device());
        marked.setTimestamp(press.timestamp());
        QCoreApplication::sendEvent(receiver, &marked);
        press.setAccepted(marked.isAccepted());
    }

    quint32 m_releasedKey = 0;
    quint64 m_releasedAt = 0;
};

} // namespace

void install()
{
    static QPointer<RepeatMarker> marker;
    if (marker.isNull() && QCoreApplication::instance() != nullptr) {
        marker = new RepeatMarker(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(marker);
    }
}

} // namespace KeyRepeats
