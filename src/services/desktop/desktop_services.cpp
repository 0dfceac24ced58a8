/*
 * Connects the common services to their desktop versions at start-up: message display, questions,
 * window placement, the list of visible windows and error reporting. The display setting goes to
 * myMsg, and HasDisplay reads it back from there.
 */
#include "services/desktop/desktop_services.h"

#include "services/desktop/desktop_asker.h"
#include "services/desktop/error_msg_window.h"
#include "services/desktop/message_boxes.h"
#include "services/desktop/ui_services.h"
#include "services/desktop/window_placement.h"
#include "services/desktop/window_stacking.h"
#include "services/my_msg.h"
#include "services/window_list.h"

namespace DesktopServices {

void install(Display display)
{
    myMsg::setNoDisplay(display == Display::None);
    myMsg::setPresenter(myMsg::ShowMessageBox);
    // Static, so the pointer given to Ask outlives this call.
    static DesktopAsker asker;
    Ask::setAsker(&asker);
    GlobalMethods::WindowRegistry::instance();
    GlobalMethods::installOpenPlacement();
    GlobalMethods::setVisibleWindowsSource(GlobalMethods::VisibleWindowList);
    GlobalMethods::SetHelpTagsDisplayed(GlobalMethods::HelpTagsDisplayed());
    ErrorReporter::installDesktopErrorReporting();
}

bool HasDisplay()
{
    return !myMsg::NoDisplay();
}

} // namespace DesktopServices
