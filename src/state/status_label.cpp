/*
 * Turns a code into label text and passes it to the installed hooks, which do the showing.
 */
#include "state/status_label.h"

#include "model/mood_tables.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "state/state_hooks.h"

namespace StatusLabel {

std::optional<QString> GWInfoText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("File: \"") + MoodFileName::MoodsFilenameDisplayable + QLatin1Char('"');
    case 1:
        return QStringLiteral("Setting a new computer wakeup");
    case 2:
        return QStringLiteral("Canceling the old computer wakeup");
    case 3:
        return QStringLiteral("Checking for Updates...");
    default:
        return std::nullopt;
    }
}

void displayGWInfo(int code)
{
    // The guard spans both building the text and the hook call.
    ErrorReporter::Guarded([code] {
        // Code 4, for example, gives nullopt, so the hook is not called.
        if (const auto text = GWInfoText(code))
            StateHooks::installed().statusTextChanged(*text);
    });
}

} // namespace StatusLabel
