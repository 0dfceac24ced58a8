/*
 * Sets the services' shared values directly and calls two services' own resets, then ends with
 * ModuleReset::runAll, so the resets held there run with the quitting flags already cleared and
 * the generator already reseeded.
 */
#include "services/globals.h"

#include "services/appearance.h"
#include "services/error_reporter.h"
#include "services/module_reset.h"
#include "services/my_msg.h"
#include "services/pending_saves.h"
#include "services/quitting.h"
#include "services/random.h"

namespace Globals {

void resetModuleState()
{
    Quitting::GWwindowClosed = false;
    Quitting::StopRequested = false;
    Quitting::QuestionUnanswered = false;
    Quitting::StartUpReadGivenUp = false;
    Random::shared().Seed(0);
    ErrorReporter::FirstLaunchDate = QDateTime::currentDateTime();
    myMsg::AskFirst = true;
    PendingSaves::resetModuleState();
    Appearance::resetModuleState();
    ModuleReset::runAll();
}

} // namespace Globals
