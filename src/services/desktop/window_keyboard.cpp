#include "services/desktop/window_keyboard.h"

#include "services/error_reporter.h"

#include <QAction>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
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

} // namespace

void setUp(QWidget* window, Plan plan)
{
    if (window == nullptr)
        return;
    new FirstFocus(window, std::move(plan.firstFocus));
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
