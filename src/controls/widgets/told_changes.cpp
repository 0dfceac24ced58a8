#include "controls/widgets/told_changes.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace ControlAccessibility {

namespace {

// The control whose coming focus is being handled now, until the event
// loop is back (Qt tells that focus once the control has handled it).
QPointer<QWidget> g_arriving;

class FocusArrivals final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            g_arriving = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, this, [] { g_arriving.clear(); });
        }
        return false;
    }
};

// The changed control as a screen reader says it: its name, then its state
// in the reader's words or its value as it reads.
QString heardNow(QWidget* changed)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(changed);
    if (iface == nullptr || !iface->isValid())
        return {};
    const QString name = iface->text(QAccessible::Name);
    const QAccessible::State state = iface->state();
    QString now;
    if (iface->role() == QAccessible::RadioButton)
        now = state.checked ? QStringLiteral("selected") : QStringLiteral("not selected");
    else if (state.checkable)
        now = state.checked ? QStringLiteral("checked") : QStringLiteral("not checked");
    else if (QAccessibleTextInterface* text = iface->textInterface())
        now = text->text(0, text->characterCount());
    else
        now = iface->text(QAccessible::Value);
    if (name.isEmpty())
        return now;
    if (now.isEmpty())
        return name;
    return name + QLatin1Char(' ') + now;
}

// What a focused control told of the changes its keys made, kept while it
// has the focus: the description it had before a change came with its
// focus, and the control a later change had the screen reader's focus told
// at. The description carries the change only until the reader has had it:
// it is given back at the person's next key or click there (the reader took
// the focus up long before; not after a time, which a busy desktop
// outlasts), or, where the reader would say the control's own description
// again as a new one (it says each new description of the element its
// focus is at), as the focus leaves; at the latest as the focus comes to the
// control again, before Qt tells it.
// Its own event filter: it runs before the control's own handling.
class News final : public QObject {
public:
    explicit News(QWidget* control)
        : QObject(control)
        , m_control(control)
    {
        setObjectName(QStringLiteral("gwToldChanges"));
        control->installEventFilter(this);
    }

    static News* of(QWidget* control)
    {
        auto* news = control->findChild<News*>(QStringLiteral("gwToldChanges"), Qt::FindDirectChildrenOnly);
        return news != nullptr ? news : new News(control);
    }

    // Told with the focus coming to the control: the control's description.
    void withTheFocus(const QString& heard)
    {
        if (!m_ownKept) {
            m_own = m_control->accessibleDescription();
            m_ownKept = true;
        }
        m_borrowed = heard;
        // Qt tells the new description as it is set: a screen reader takes
        // it up as it says the focus, told next.
        m_control->setAccessibleDescription(heard);
    }

    // Told with the focus coming next: as it comes, before Qt tells it.
    void withTheComingFocus(const QString& heard)
    {
        m_coming = heard;
        QPointer<News> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self.isNull())
                self->m_coming.clear();
        });
    }

    // Told while the focus stays: the focus is told at the changed control.
    void asTheFocusStays(QWidget* changed)
    {
        // A control not shown is not said; one heard there already tells
        // its own change.
        if (!changed->isVisible() || m_toldAt == changed)
            return;
        m_toldAt = changed;
        // After the changed control has told its change, which it does as
        // it paints (now, not with the next frame): the reader passes over
        // that news until its focus is there, and would say it again after
        // the focus.
        changed->repaint();
        QAccessibleEvent focus(changed, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_control)
            return false;
        if (event->type() == QEvent::FocusOut) {
            m_toldAt.clear();
            giveBack();
        }
        if (event->type() == QEvent::FocusIn)
            giveBack();
        const bool acts = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress
            || event->type() == QEvent::MouseButtonPress;
        if (acts && !ownIsHeard())
            giveBack();
        if (event->type() == QEvent::FocusIn && !m_coming.isEmpty()) {
            withTheFocus(m_coming);
            m_coming.clear();
        }
        return false;
    }

private:
    // Whether the control's own description reads as words: the element
    // reads its help text where it has no description of its own.
    bool ownIsHeard() const { return !m_own.isEmpty() || !m_control->toolTip().isEmpty(); }

    void giveBack()
    {
        if (!m_ownKept)
            return;
        m_ownKept = false;
        // A description the control was given since is its own.
        if (m_control->accessibleDescription() == m_borrowed)
            m_control->setAccessibleDescription(m_own);
        m_borrowed.clear();
    }

    QWidget* m_control;
    QString m_own;
    bool m_ownKept = false;
    QString m_borrowed;
    QString m_coming;
    QPointer<QWidget> m_toldAt;
};

// tellNews: a status bar of its own in the window in front, shown nowhere,
// in a frame of its own. Orca opens a notification with the name and the
// description of the dialog it lies in (as context for what is said in a
// dialog), and says one in a frame alone; it takes the nearest frame,
// dialog or window above the notification for the one it lies in.

const QString kFrameName = QStringLiteral("gwNewsFrame");
const QString kBarName = QStringLiteral("gwNewsBar");
const QString kLineName = QStringLiteral("gwNewsLine");
const QString kHolderName = QStringLiteral("gwNewsHolder");

// The line a news is told by, shown for the news alone: a reader says it as
// it shows, and says it again each time it shows once more (as its window
// comes back from hidden, all its controls shown anew), whatever has
// happened since. So once the reader cannot want the words any more (the
// window is hidden or goes to the back), the line is hidden and holds no
// words: a window's return says no old news, and nothing a reader reads
// there later says a state that is gone. Not as the reader asks the words:
// Orca asks for them as the news reaches it and again, later, as it says
// it, and found them gone; nor after a time, which a busy desktop outlasts.
// Each news replaces the one before.
class NewsLine final : public QObject {
public:
    explicit NewsLine(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(kHolderName);
        auto* frame = new QWidget(window);
        frame->setObjectName(kFrameName);
        frame->setGeometry(0, 0, 0, 0);
        frame->setFocusPolicy(Qt::NoFocus);
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* bar = new QWidget(frame);
        bar->setObjectName(kBarName);
        bar->setGeometry(0, 0, 0, 0);
        bar->setFocusPolicy(Qt::NoFocus);
        m_line = new QWidget(bar);
        m_line->setObjectName(kLineName);
        m_line->setGeometry(0, 0, 0, 0);
        m_line->setFocusPolicy(Qt::NoFocus);
        m_line->hide();
        bar->show();
        frame->show();
        window->installEventFilter(this);
    }

    static NewsLine* of(QWidget* window)
    {
        auto* line = window->findChild<NewsLine*>(kHolderName, Qt::FindDirectChildrenOnly);
        return line != nullptr ? line : new NewsLine(window);
    }

    void tell(const QString& words)
    {
        // Hidden first: a reader says a notification as it shows.
        m_line->hide();
        m_line->setAccessibleName(words);
        m_line->show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Hidden before its controls are: the line is not shown again with
        // the window.
        if (watched == m_window && (event->type() == QEvent::Hide || event->type() == QEvent::WindowDeactivate))
            forget();
        return false;
    }

private:
    void forget()
    {
        if (m_line->isHidden() && m_line->accessibleName().isEmpty())
            return;
        m_line->hide();
        m_line->setAccessibleName(QString());
    }

    QWidget* m_window;
    QWidget* m_line = nullptr;
};

// The frame, its bar and the bar's one line take no room and no keys: they
// are heard, never seen.
QAccessibleInterface* newsFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return nullptr;
    if (widget->objectName() == kFrameName)
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (widget->objectName() == kBarName)
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    if (widget->objectName() == kLineName)
        return new QAccessibleWidget(widget, QAccessible::Notification);
    return nullptr;
}

} // namespace

void watchFocusArrivals()
{
    static FocusArrivals* watcher = nullptr;
    if (watcher != nullptr || QCoreApplication::instance() == nullptr)
        return;
    watcher = new FocusArrivals(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
}

void tellChange(QWidget* changed)
{
    QWidget* focus = QApplication::focusWidget();
    if (!QAccessible::isActive() || changed == nullptr || focus == nullptr || focus == changed)
        return;
    if (focus == g_arriving) {
        const QString heard = heardNow(changed);
        if (!heard.isEmpty())
            News::of(focus)->withTheFocus(heard);
        return;
    }
    News::of(focus)->asTheFocusStays(changed);
}

void tellChangeAsFocusMovesTo(QWidget* changed, QWidget* comingTo)
{
    if (!QAccessible::isActive() || changed == nullptr || comingTo == nullptr || comingTo == changed
        || comingTo->hasFocus())
        return;
    const QString heard = heardNow(changed);
    if (!heard.isEmpty())
        News::of(comingTo)->withTheComingFocus(heard);
}

void tellNews(const QString& words)
{
    QWidget* window = QApplication::activeWindow();
    if (!QAccessible::isActive() || window == nullptr || words.isEmpty())
        return;
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(newsFactory);
    }
    NewsLine::of(window)->tell(words);
}

} // namespace ControlAccessibility
