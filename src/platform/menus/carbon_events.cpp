#include "platform/menus/carbon_events.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <set>

namespace {

// One event filter per installed handler, on its target.
class Dispatcher : public QObject {
public:
    Dispatcher(CarbonEventHandler* handler, QObject* target)
        : m_handler(handler)
        , m_target(target)
    {
        target->installEventFilter(this);
    }
    ~Dispatcher() override
    {
        if (m_target)
            m_target->removeEventFilter(this);
    }

    void addType(QEvent::Type type) { m_types.insert(type); }
    QObject* target() const { return m_target; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_types.count(event->type()) == 0)
            return false;
        // A failure inside the handler is not caught here: it travels on to
        // the application's own handler of escaped failures.
        const bool handled = m_handler->HandleCarbonEvent(watched, event);
        event->setAccepted(handled);
        return handled;
    }

private:
    CarbonEventHandler* m_handler;
    QPointer<QObject> m_target;
    std::set<int> m_types;
};

// Keyed by the handler's address: two live handlers never share it.
std::map<const CarbonEventHandler*, std::unique_ptr<Dispatcher>>& installed()
{
    // Never destroyed: handlers that outlive static destruction still leave it.
    static auto* table = new std::map<const CarbonEventHandler*, std::unique_ptr<Dispatcher>>;
    return *table;
}

} // namespace

CarbonEventHandler::~CarbonEventHandler()
{
    CarbonEvents::RemoveAhandler(this);
}

namespace CarbonEvents {

void AddAhandler(CarbonEventHandler* handler, QObject* target)
{
    if (handler == nullptr || target == nullptr)
        return;
    if (installed().count(handler) != 0)
        return;
    installed().emplace(handler, std::make_unique<Dispatcher>(handler, target));
}

void AddAhandler(CarbonEventHandler* handler)
{
    AddAhandler(handler, QCoreApplication::instance());
}

void AddEvent(CarbonEventHandler* handler, QEvent::Type type)
{
    if (handler == nullptr)
        return;
    const auto it = installed().find(handler);
    if (it == installed().end())
        return;
    it->second->addType(type);
}

void RemoveAhandler(CarbonEventHandler* handler)
{
    if (handler == nullptr)
        return;
    installed().erase(handler);
}

QObject* TargetOf(const CarbonEventHandler* handler)
{
    const auto it = installed().find(handler);
    return it == installed().end() ? nullptr : it->second->target();
}

} // namespace CarbonEvents
