#include "services/desktop/glimwaver_application.h"

#include "services/desktop/key_repeats.h"
#include "services/error_reporter.h"

#include <exception>

GlimWaverApplication::GlimWaverApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    std::set_terminate(ErrorReporter::TerminateHandler);
    KeyRepeats::install();
}

bool GlimWaverApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ErrorReporter::HandleError(error);
    } catch (...) {
        ErrorReporter::HandleUnknownError();
    }
    return false;
}
