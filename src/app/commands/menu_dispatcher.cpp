#include "app/commands/menu_dispatcher.h"

#include "app/shell/menu_bars.h"
#include "controls/widgets/widget_accessibility.h"
#include "platform/menus/menu_accessibility.h"
#include "services/desktop/focus_helpers.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>
#include <QWindow>

#include <functional>

MenuDispatcher::MenuDispatcher(
    MenuBars::SharedActions& actions, MenuCommandTarget& application, QObject* parent)
    : QObject(parent)
    , m_actions(actions)
    , m_application(application)
    , m_states(actions)
{
    m_actions.setRouter([this](const QString& name, int index) { return dispatch(name, index); });
    // A bar opened by keys holds the keyboard: the pass asks for the control
    // it took it from.
    GlobalMethods::FollowMenuBarFocus();
    connect(&m_actions, &MenuBars::SharedActions::MenuAboutToShow, this, [this](QMenu* menu) {
        connect(menu, &QMenu::aboutToHide, this, &MenuDispatcher::scheduleRefresh, Qt::UniqueConnection);
        menuAboutToShow();
    });
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->installEventFilter(this);
        connect(app, &QApplication::focusChanged, this, &MenuDispatcher::scheduleRefresh);
        connect(app, &QGuiApplication::focusWindowChanged, this, &MenuDispatcher::scheduleRefresh);
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            connect(clipboard, &QClipboard::dataChanged, this, &MenuDispatcher::scheduleRefresh);
    }
    // A screen reader's press or value set is the user's act as a click is.
    ControlAccessibility::setAfterAct([this] { scheduleRefresh(); });
    // A shut menu read between a change and the pass it asked for reads the
    // items as the pass leaves them, as the menu would draw them on opening.
    MenuAccessibility::setBeforeShutMenuRead([this] { runPendingNow(); });
}

MenuDispatcher::~MenuDispatcher()
{
    MenuAccessibility::setBeforeShutMenuRead({});
    ControlAccessibility::setAfterAct({});
    m_actions.setRouter({});
}

QWidget* MenuDispatcher::commandWindow()
{
    QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active->isVisible()) {
        const int frame = GlobalMethods::WindowRegistry::frame(active);
        if (frame == GlobalMethods::DocumentFrame || frame == GlobalMethods::SheetFrame)
            return active;
    }
    return GlobalMethods::FrontWindow();
}

MenuCommandTarget* MenuDispatcher::focusedTarget()
{
    for (QWidget* w = GlobalMethods::MenuFocusWidget(); w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        if (auto* target = dynamic_cast<MenuCommandTarget*>(w))
            return target;
    }
    return nullptr;
}

MenuCommandTarget* MenuDispatcher::windowTarget()
{
    return dynamic_cast<MenuCommandTarget*>(commandWindow());
}

std::vector<MenuCommandTarget*> MenuDispatcher::windowsBehind(const MenuCommandTarget* front)
{
    std::vector<MenuCommandTarget*> behind;
    for (QWidget* window : GlobalMethods::WindowRegistry::instance().windows()) {
        auto* target = dynamic_cast<MenuCommandTarget*>(window);
        if (target != nullptr && target != front && window->isVisible())
            behind.push_back(target);
    }
    return behind;
}

namespace {

// Who carries an item out: the focused control or the front window when it
// answers the item, else the first window behind that answers it from
// behind; nullptr leaves it to the application.
MenuCommandTarget* answerer(const QString& name, MenuCommandTarget* control, MenuCommandTarget* window,
    const std::vector<MenuCommandTarget*>& behind)
{
    if (control != nullptr && control->HasMenuHandler(name))
        return control;
    if (window != nullptr && window->HasMenuHandler(name))
        return window;
    for (MenuCommandTarget* target : behind) {
        if (target->AnswersFromBehind(name) && target->HasMenuHandler(name))
            return target;
    }
    return nullptr;
}

// Which window behind has the say on an item's state: the first that takes
// it from behind, unless the focused control or the front window answers it
// (their own passes come later). Items the application carries out on a
// window's content (its selection) count as well.
MenuCommandTarget* speakerBehind(const QString& name, MenuCommandTarget* control, MenuCommandTarget* window,
    const std::vector<MenuCommandTarget*>& behind)
{
    if ((control != nullptr && control->HasMenuHandler(name)) || (window != nullptr && window->HasMenuHandler(name)))
        return nullptr;
    for (MenuCommandTarget* target : behind) {
        if (target->AnswersFromBehind(name))
            return target;
    }
    return nullptr;
}

// A window's part of the pass, for the items it answers from behind only:
// whatever it says of the others is the front window's business.
class ItemsAnsweredBy : public MenuItemStates {
public:
    ItemsAnsweredBy(MenuItemStates& items, std::function<bool(const QString& name)> answered)
        : m_items(items)
        , m_answered(std::move(answered))
    {
    }

    void setEnabled(const QString& name, bool enabled, int index) override
    {
        if (m_answered(name))
            m_items.setEnabled(name, enabled, index);
    }
    void setChecked(const QString& name, bool checked, int index) override
    {
        if (m_answered(name))
            m_items.setChecked(name, checked, index);
    }
    void setVisible(const QString& name, bool visible, int index) override
    {
        if (m_answered(name))
            m_items.setVisible(name, visible, index);
    }
    void setText(const QString& name, const QString& text, int index) override
    {
        if (m_answered(name))
            m_items.setText(name, text, index);
    }

private:
    MenuItemStates& m_items;
    std::function<bool(const QString& name)> m_answered;
};

} // namespace

bool MenuDispatcher::dispatch(const QString& name, int index)
{
    bool handled = false;
    try {
        MenuCommandTarget* control = focusedTarget();
        MenuCommandTarget* window = windowTarget();
        if (control != nullptr)
            handled = control->MenuAction(name, index);
        if (!handled && window != nullptr && window != control)
            handled = window->MenuAction(name, index);
        if (!handled) {
            for (MenuCommandTarget* behind : windowsBehind(window)) {
                if (behind != control && behind->AnswersFromBehind(name) && behind->HasMenuHandler(name)) {
                    handled = behind->MenuAction(name, index);
                    break;
                }
            }
        }
        if (!handled)
            handled = m_application.MenuAction(name, index);
    } catch (const std::exception& e) {
        ErrorReporter::HandleError(e);
    } catch (...) {
        ErrorReporter::HandleUnknownError();
    }
    // Whatever the command changed shows on the items.
    scheduleRefresh();
    return handled;
}

void MenuDispatcher::refresh()
{
    if (m_refreshDepth > 0)
        return;
    ++m_refreshDepth;
    try {
        MenuCommandTarget* window = windowTarget();
        MenuCommandTarget* control = focusedTarget();
        if (control == window)
            control = nullptr;
        std::vector<MenuCommandTarget*> behind = windowsBehind(window);
        std::erase(behind, control);
        m_actions.refreshEnabling([&](const QString& name) { return answerer(name, control, window, behind) != nullptr; });
        m_application.EnableMenuItems(m_states);
        // Back to front, so that a nearer window's word stands; each for
        // the items that would reach it.
        for (auto it = behind.rbegin(); it != behind.rend(); ++it) {
            MenuCommandTarget* target = *it;
            ItemsAnsweredBy answered(m_states,
                [&, target](const QString& name) { return speakerBehind(name, control, window, behind) == target; });
            target->EnableMenuItems(answered);
        }
        if (window != nullptr)
            window->EnableMenuItems(m_states);
        if (control != nullptr)
            control->EnableMenuItems(m_states);
    } catch (const std::exception& e) {
        ErrorReporter::HandleError(e);
    } catch (...) {
        ErrorReporter::HandleUnknownError();
    }
    --m_refreshDepth;
    Q_EMIT Refreshed();
}

void MenuDispatcher::scheduleRefresh()
{
    if (m_refreshDepth > 0 || m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &MenuDispatcher::runPending, Qt::QueuedConnection);
}

void MenuDispatcher::runPending()
{
    if (!m_pending)
        return;
    m_pending = false;
    // An open menu keeps the state it opened with; its closing asks again.
    if (QApplication::activePopupWidget() != nullptr)
        return;
    m_mouseMenu = false;
    refresh();
}

void MenuDispatcher::runPendingNow()
{
    // Not during a pass, nor while a menu or pop-up is open (the pass then
    // stays on its way, for the menu's closing).
    if (m_refreshDepth == 0 && QApplication::activePopupWidget() == nullptr)
        runPending();
}

bool MenuDispatcher::mouseInMenu() const
{
    return m_mouseMenu && (m_opening || QApplication::activePopupWidget() != nullptr);
}

void MenuDispatcher::watchMenu(QMenu* menu)
{
    if (menu == nullptr)
        return;
    connect(menu, &QMenu::aboutToShow, this, &MenuDispatcher::menuAboutToShow, Qt::UniqueConnection);
    connect(menu, &QMenu::aboutToHide, this, &MenuDispatcher::scheduleRefresh, Qt::UniqueConnection);
}

void MenuDispatcher::menuAboutToShow()
{
    // A press opens a bar's menu; moving on to the next menu of the bar
    // while one is open keeps the mouse's claim until all are closed.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        m_mouseMenu = true;
    m_pending = false;
    m_opening = true;
    refresh();
    m_opening = false;
}

bool MenuDispatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (m_refreshDepth > 0 || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Sent to the focused widget before Qt matches the key to a shortcut:
        // the last moment to set the items the key may reach. The event
        // climbs the focused widget's parents; one pass is enough.
        if (QApplication::activePopupWidget() == nullptr
            && (widget == QApplication::focusWidget() || QApplication::focusWidget() == nullptr)) {
            m_pending = false;
            m_mouseMenu = false;
            refresh();
        }
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
        scheduleRefresh();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (widget->isWindow() && !widget->windowFlags().testFlag(Qt::Popup)
            && widget->windowType() != Qt::ToolTip)
            scheduleRefresh();
        break;
    default:
        break;
    }
    return false;
}
