/*
 * Places the windows for a first run and resets or reports their settings. SetFirstRunPlaces works
 * everything out from the main window's centred place and also remembers the keyboard's, which
 * AtFirstRunPlace later compares with the current one. The error report reads the live settings
 * through an installed callback.
 */
#include "state/window_settings.h"

#include "services/state_report.h"
#include "state/player_values.h"

#include <QStringList>

namespace {

// The keyboard's first-run place for this start's main screen.
int g_keyboardFirstRunTop = 0;
// Kept apart from the settings, so that later changes to KeyboardLeft leave the comparison value
// alone.
int g_keyboardFirstRunLeft = 0;

} // namespace

namespace MainWindowSettings {

void SetFirstRunPlaces(int screenWidth, int screenHeight)
{
    WindowWidth = 610;
    WindowHeight = 350;
    // On a 1280 by 800 screen this gives top 225 and left 335; the other windows then start at
    // left 955 and the keyboard at top 585.
    GlimWaverTop = (screenHeight - WindowHeight) / 2;
    GlimWaverLeft = (screenWidth - WindowWidth) / 2;
    GlimWaverSmallTop = GlimWaverTop;
    GlimWaverSmallLeft = GlimWaverLeft;
    const int top = GlimWaverTop;
    const int beside = GlimWaverLeft + WindowWidth + 10;
    PictureWindowSettings::SceneWindowTop = top;
    PictureWindowSettings::SceneWindowLeft = beside;
    EditorWindowSettings::EditWindowTop = top;
    EditorWindowSettings::EditWindowLeft = beside;
    PrefsWindowSettings::PrefWindowTop = top;
    PrefsWindowSettings::PrefWindowLeft = beside;
    MiniControlSettings::MiniControlWindowTop = top;
    MiniControlSettings::MiniControlWindowLeft = beside;
    RecordWindowSettings::RecordWindowTop = top;
    RecordWindowSettings::RecordWindowLeft = beside;
    ColorWindowSettings::ColorWindowTop = top;
    ColorWindowSettings::ColorWindowLeft = beside;
    ChimeWindowSettings::ChimeWindowTop = top;
    ChimeWindowSettings::ChimeWindowLeft = beside;
    keptPlayerValues().volumesWindowTop = top;
    keptPlayerValues().volumesWindowLeft = beside;
    KeyboardSettings::KeyboardTop = top + WindowHeight + 10;
    KeyboardSettings::KeyboardLeft = GlimWaverLeft;
    g_keyboardFirstRunTop = KeyboardSettings::KeyboardTop;
    g_keyboardFirstRunLeft = KeyboardSettings::KeyboardLeft;
}

void resetModuleState()
{
    settings = {};
    PictureWindowSettings::settings = {};
    EditorWindowSettings::settings = {};
    PrefsWindowSettings::settings = {};
    MiniControlSettings::settings = {};
    KeyboardSettings::settings = {};
    RecordWindowSettings::settings = {};
    ColorWindowSettings::settings = {};
    ChimeWindowSettings::settings = {};
    // Must come last: the fresh settings above have their places at 0, and this call fills them
    // in.
    SetFirstRunPlaces(kNominalScreenWidth, kNominalScreenHeight);
}

namespace {

QString editorPageCaption(int page)
{
    static const QStringList captions { QStringLiteral("Individual Instrument Settings"),
        QStringLiteral("Shared Instrument Settings"), QStringLiteral("Soundfile Settings") };
    // value() returns an empty string for a page outside 0 to 2, where indexing would fail.
    return captions.value(page);
}

} // namespace

void InstallStateReport()
{
    // The lambda reads the settings each time it runs, not once at installation.
    ErrorReporter::setGWstateSource(ErrorReporter::GWstatePart::Windows, [](ErrorReporter::GWstate& s) {
        s.windowSmall = WindowSmall;
        s.toolbarVisible = GlimWaverToolbarVisible;
        s.editorPage = editorPageCaption(EditorWindowSettings::EditPageNumber);
    });
}

} // namespace MainWindowSettings

bool KeyboardSettings::AtFirstRunPlace()
{
    // Compares positions only, so a keyboard moved back to exactly this place counts as never
    // moved.
    return KeyboardTop == g_keyboardFirstRunTop && KeyboardLeft == g_keyboardFirstRunLeft;
}
