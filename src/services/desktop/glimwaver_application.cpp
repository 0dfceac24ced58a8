/*
 * Passes each event to the first look, then to key-repeat marking or straight to Qt, all inside
 * one try block.
 */
#include "services/desktop/glimwaver_application.h"

#include "services/desktop/first_look.h"
#include "services/desktop/key_repeats.h"
#include "services/error_reporter.h"

#include <exception>

GlimWaverApplication::GlimWaverApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    std::set_terminate(ErrorReporter::TerminateHandler);
    // Needs the QApplication base already built: KeyRepeats installs its native event filter on
    // the application instance.
    m_keyRepeats = std::make_unique<KeyRepeats>();
}

GlimWaverApplication::~GlimWaverApplication() = default;

bool GlimWaverApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        if (FirstLook::taken(receiver, event))
            return true;
        if (m_keyRepeats != nullptr && KeyRepeats::concerns(event)) {
            // Naming the base class keeps the delivery from coming back into this override.
            return m_keyRepeats->notify(
                receiver, event, [this](QObject* r, QEvent* e) { return QApplication::notify(r, e); });
        }
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ErrorReporter::HandleError(error);
    } catch (...) {
        ErrorReporter::HandleUnknownError();
    }
    return false;
}
