#include "services/desktop/window_keyboard.h"

#include "services/desktop/focus_helpers.h"
#include "services/error_reporter.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMultiHash>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace WindowKeyboard {
namespace {

// The menu bar's keys, and the windows that asked for them.
struct MenuKeys {
    QList<QPointer<QAction>> keys;
    std::vector<QPointer<QWidget>> windows;
};

MenuKeys& menuKeys()
{
    static MenuKeys keys;
    return keys;
}

void give(QWidget* window, const QList<QPointer<QAction>>& keys)
{
    for (const QPointer<QAction>& key : keys) {
        if (key)
            window->addAction(key);
    }
}

void takeBack(QWidget* window, const QList<QPointer<QAction>>& keys)
{
    for (const QPointer<QAction>& key : keys) {
        if (key)
            window->removeAction(key);
    }
}

// Lives with its window and gives the first focus each time the window is
// shown by the program (not when the window system shows it again after a
// minimise: the user's focus stays).
class FirstFocus : public QObject {
public:
    FirstFocus(QWidget* window, std::function<QWidget*()> control)
        : QObject(window)
        , m_window(window)
        , m_control(std::move(control))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && !event->spontaneous())
            ErrorReporter::Guarded([this] { focusFirst(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void focusFirst()
    {
        QWidget* control = m_control ? m_control() : nullptr;
        const bool usable = control != nullptr && control->window() == m_window && control->isEnabled()
            && control->isVisibleTo(m_window);
        // The window itself takes the focus even where it takes none from
        // Tab or a click: no control of it is then focused, and Qt gives
        // none the focus on its own as the window becomes active.
        (usable ? control : m_window)->setFocus(Qt::OtherFocusReason);
    }

    QWidget* m_window;
    std::function<QWidget*()> m_control;
};

// Which way Qt moves the focus for a key press sent to focus, where the
// control lets it: forward (true), back (false), or not at all. Tab and
// Shift+Tab without Ctrl or Alt anywhere (QWidget::event); the arrows on a
// button, mirrored right to left (QAbstractButton::keyPressEvent).
std::optional<bool> focusStep(const QWidget* focus, const QKeyEvent* key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && modifiers & Qt::ShiftModifier))
            return false;
        if (key->key() == Qt::Key_Tab)
            return true;
    }
    if (qobject_cast<const QAbstractButton*>(focus) == nullptr)
        return std::nullopt;
    const QWidget* side = focus->parentWidget() != nullptr ? focus->parentWidget() : focus;
    const bool mirrored = side->layoutDirection() == Qt::RightToLeft;
    switch (key->key()) {
    case Qt::Key_Down:
        return true;
    case Qt::Key_Up:
        return false;
    case Qt::Key_Right:
        return !mirrored;
    case Qt::Key_Left:
        return mirrored;
    default:
        return std::nullopt;
    }
}

// Lives with its window and readies the reading order
// (GlobalMethods::PrepareTabInReadingOrder) only for the moves of the focus
// Qt makes along the window's focus chain: for a key on its way that Qt
// moves the focus with (Tab, Shift+Tab, the arrows on a button), and for the
// move on that Qt makes by itself from a control turned off or hidden while
// it has the focus. A control hiding is seen as it hides, but Qt gives no
// warning before it moves on from a control turned off, so the order is
// readied as the focus comes to a control (one turned off after the
// window's controls moved while it kept the focus goes on along the order
// of that moment). Qt hands a key press to the control that has the focus,
// whose focusNextPrevChild or event decides whether it keeps the key or lets
// Qt move the focus, so the filter sits on that control as well as on the
// window, and sees each event first. A control that keeps Tab has it as if
// nothing were here. Other keys and clicks cost a look at the key and
// nothing more.
class ReadingOrderTab : public QObject {
public:
    explicit ReadingOrderTab(QWidget* window);
    ~ReadingOrderTab() override;

    // Follows the focus into the window's controls (nullptr: out of them);
    // the window's own filter stays.
    void follow(QWidget* now)
    {
        if (m_focus)
            m_focus->removeEventFilter(this);
        m_focus = now != nullptr && now != m_window && now->window() == m_window ? now : nullptr;
        if (m_focus) {
            m_focus->installEventFilter(this);
            GlobalMethods::KeepGroupTabStops(m_focus);
            prepare(true);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window && watched != m_focus)
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (watched == m_focus
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                && GlobalMethods::MoveWithinChoiceGroup(m_focus, key->key()))
                return true;
            if (const std::optional<bool> next = focusStep(static_cast<QWidget*>(watched), key))
                prepare(*next);
            break;
        }
        case QEvent::Hide:
            // The whole window hiding moves no focus.
            if (watched == m_focus && m_window->isVisible())
                prepare(true);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void prepare(bool next)
    {
        // While the widget is a part of another window's form, the focus
        // moves are that window's.
        if (m_window->isWindow())
            GlobalMethods::PrepareTabInReadingOrder(m_window, next);
    }

    QWidget* m_window;
    QPointer<QWidget> m_focus;
};

// The windows set up, each with its reading order. One listener follows the
// application's focus for all of them and hands each change only to the
// window it leaves and the window it comes to, where they were set up here.
class FocusFollower : public QObject {
public:
    static FocusFollower& instance()
    {
        if (!existing())
            existing() = new FocusFollower;
        return *existing();
    }
    // Gone with the application.
    static QPointer<FocusFollower>& existing()
    {
        static QPointer<FocusFollower> follower;
        return follower;
    }
    void add(QWidget* window, ReadingOrderTab* tab) { m_windows.insert(window, tab); }
    void remove(QWidget* window, ReadingOrderTab* tab) { m_windows.remove(window, tab); }

private:
    FocusFollower()
        : QObject(qApp)
    {
        connect(qApp, &QApplication::focusChanged, this, &FocusFollower::changed);
    }

    void changed(QWidget* old, QWidget* now)
    {
        QWidget* left = old != nullptr ? old->window() : nullptr;
        QWidget* came = now != nullptr ? now->window() : nullptr;
        if (left != came && left != nullptr) {
            for (ReadingOrderTab* tab : m_windows.values(left))
                tab->follow(nullptr);
        }
        if (came != nullptr) {
            for (ReadingOrderTab* tab : m_windows.values(came))
                tab->follow(now);
        }
    }

    QMultiHash<QWidget*, ReadingOrderTab*> m_windows;
};

ReadingOrderTab::ReadingOrderTab(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
    FocusFollower::instance().add(window, this);
    follow(QApplication::focusWidget());
}

ReadingOrderTab::~ReadingOrderTab()
{
    if (FocusFollower* follower = FocusFollower::existing())
        follower->remove(m_window, this);
}

} // namespace

void setUp(QWidget* window, Plan plan)
{
    if (window == nullptr)
        return;
    new FirstFocus(window, std::move(plan.firstFocus));
    new ReadingOrderTab(window);
    if (plan.menuKeys) {
        MenuKeys& all = menuKeys();
        std::erase_if(all.windows, [](const QPointer<QWidget>& w) { return w.isNull(); });
        all.windows.emplace_back(window);
        give(window, all.keys);
    }
}

void setMenuKeys(const QList<QAction*>& keys)
{
    MenuKeys& all = menuKeys();
    std::erase_if(all.windows, [](const QPointer<QWidget>& w) { return w.isNull(); });
    for (const QPointer<QWidget>& window : all.windows)
        takeBack(window, all.keys);
    all.keys.clear();
    for (QAction* key : keys)
        all.keys.append(key);
    for (const QPointer<QWidget>& window : all.windows)
        give(window, all.keys);
}

} // namespace WindowKeyboard
