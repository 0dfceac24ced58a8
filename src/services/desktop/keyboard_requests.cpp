/*
 * Keeps one shared request that askFor overwrites and last copies out.
 */
#include "services/desktop/keyboard_requests.h"

namespace KeyboardRequests {

namespace {

Request& lastRequest()
{
    static Request request;
    return request;
}

} // namespace

void askFor(QWidget* window)
{
    if (window == nullptr)
        return;
    Request& request = lastRequest();
    request.window = window;
    ++request.serial;
    // Comes after the recording, so activation handlers already find this request.
    window->activateWindow();
}

Request last()
{
    return lastRequest();
}

} // namespace KeyboardRequests
