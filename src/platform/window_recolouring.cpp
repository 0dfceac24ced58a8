#include "platform/window_recolouring.h"

#include "platform/window_toggles.h"
#include "services/desktop/focus_helpers.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/graphics/graphic_utils.h"
#include "state/kept_settings.h"
#include "state/win_schemes.h"
#include "state/window_colours.h"
#include "state/window_settings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMetaMethod>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QWidget>

#include <initializer_list>

namespace WindowRecolouring {
namespace {

const char* const kHasBackColorProperty = "HasBackColor";

using WindowToggles::ProgramWindow;
using WindowToggles::programWindow;

constexpr QPalette::ColorGroup kGroups[] = { QPalette::Active, QPalette::Inactive, QPalette::Disabled };

void setRoleEverywhere(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : kGroups)
        palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

bool invoke(QWidget* control, const char* signature, const char* name, QGenericArgument argument)
{
    if (control->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) < 0)
        return false;
    return QMetaObject::invokeMethod(control, name, Qt::DirectConnection, argument);
}

QWidget* child(QWidget* window, const char* name)
{
    return window == nullptr ? nullptr : window->findChild<QWidget*>(QLatin1String(name));
}

// A status display control takes the colour as its background and derives
// its text from it.
void setControlColour(QWidget* control, const QColor& colour)
{
    if (control == nullptr)
        return;
    if (invoke(control, "setColor(QColor)", "setColor", Q_ARG(QColor, colour)))
        return;
    setRoleEverywhere(control, QPalette::Window, colour);
    control->setAutoFillBackground(true);
    const QColor text = WinSchemes::ColorText(colour);
    setRoleEverywhere(control, QPalette::WindowText, text);
    setRoleEverywhere(control, QPalette::Text, text);
    control->update();
}

// The roles in the active and inactive groups: the disabled look stays the
// style's.
void setActiveRoles(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles, const QColor& colour)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : roles) {
        palette.setColor(QPalette::Active, role, colour);
        palette.setColor(QPalette::Inactive, role, colour);
    }
    widget->setPalette(palette);
}

// Text drawn on the window's background that the scheme gives no colour of
// its own (check boxes, radio buttons, group boxes, the menu bar and the
// toolbars) is black or white, whichever stands out on the background, so
// it stays readable whatever background the user picks. A toolbar button
// draws the same caption on its face where it has one (a chosen page's
// highlight, a pressed or hovered button): the face is made from the
// background to suit that text.
void setFrameworkText(QWidget* window, const QColor& background)
{
    const QColor text = GraphicUtils::ReadableOn(background);
    setActiveRoles(window, { QPalette::WindowText }, text);
    // Their items are drawn in the button text colour, straight on the
    // window's background.
    for (QWidget* bar : window->findChildren<QMenuBar*>())
        setActiveRoles(bar, { QPalette::WindowText, QPalette::ButtonText }, text);
    const QColor face = GraphicUtils::ButtonFace(text, background);
    for (QWidget* bar : window->findChildren<QToolBar*>()) {
        setActiveRoles(bar, { QPalette::WindowText, QPalette::ButtonText }, text);
        setActiveRoles(bar, { QPalette::Button }, face);
    }
}

// The main window's bottom panel fills itself with a colour of its own (the
// form's blue until the first recolouring): it takes the tint through its
// invokable setUserColor(QColor), any other panel in its palette.
void setPanelColour(QWidget* panel, const QColor& colour)
{
    if (panel == nullptr)
        return;
    if (!invoke(panel, "setUserColor(QColor)", "setUserColor", Q_ARG(QColor, colour)))
        SetBackColor(panel, colour);
}

void setTextSize(QWidget* control)
{
    if (control == nullptr)
        return;
    WinSchemes::ListboxRowHeight = WinSchemes::ListRowHeight(WinSchemes::globalFontSize);
    if (invoke(control, "updateTextSize(int)", "updateTextSize", Q_ARG(int, WinSchemes::globalFontSize)))
        return;
    if (control->metaObject()->indexOfMethod("updateTextSize()") >= 0
        && QMetaObject::invokeMethod(control, "updateTextSize", Qt::DirectConnection))
        return;
    // The lists' and information lines' sizes are pixels, as everywhere in
    // the drawn controls: a point size would show them a third larger.
    QFont font = control->font();
    if (WinSchemes::globalFontSize > 0)
        font.setPixelSize(WinSchemes::globalFontSize);
    control->setFont(font);
    if (auto* table = qobject_cast<QTableView*>(control))
        table->verticalHeader()->setDefaultSectionSize(WinSchemes::ListboxRowHeight);
}

void redraw(QWidget* widget)
{
    if (widget != nullptr)
        widget->update();
}

} // namespace

void SetHasBackColor(QWidget* window, bool has)
{
    window->setProperty(kHasBackColorProperty, has);
    window->setAutoFillBackground(has);
}

bool HasBackColor(const QWidget* window)
{
    return window->property(kHasBackColorProperty).toBool();
}

QColor BackColor(const QWidget* window)
{
    return window->palette().color(QPalette::Active, QPalette::Window);
}

void SetBackColor(QWidget* window, const QColor& colour)
{
    setRoleEverywhere(window, QPalette::Window, colour);
    window->setAutoFillBackground(true);
}

void RefreshAllWindows()
{
    ErrorReporter::Guarded([] {
        if (!WinSchemes::isSet)
            return;
        const QColor background = WinSchemes::getIfDeactivatedColor(WinSchemes::CurrentColors[0]);
        const QColor statusDisplay = WinSchemes::getIfDeactivatedColor(WinSchemes::CurrentColors[1]);
        for (QWidget* window : GlobalMethods::WindowRegistry::instance().windows())
            RefreshWindow(window, background, statusDisplay);
    });
}

void RefreshWindow(QWidget* window, const QColor& background, const QColor& statusDisplay)
{
    ErrorReporter::Guarded([&] {
        if (window == nullptr)
            throw NilObjectException();
        if (HasBackColor(window)) {
            if (window == programWindow(ProgramWindow::PictureWindow)) {
                UpdateSceneMarqueeColors(statusDisplay);
            } else if (window == programWindow(ProgramWindow::Main)) {
                SetBackColor(window, background);
                setFrameworkText(window, background);
                UpdateGWmarqueeColors(statusDisplay);
                setPanelColour(child(window, "GWbottomCanvas"), WinSchemes::matchBackColor(background));
            } else if (window != programWindow(ProgramWindow::Colors)) {
                SetBackColor(window, background);
                setFrameworkText(window, background);
            }
            SetLabelControlsColor(window);
        }
        window->update();
    });
}

void RefreshWindow(QWidget* window)
{
    ErrorReporter::Guarded([&] {
        RefreshWindow(window, WinSchemes::getIfDeactivatedColor(WinSchemes::CurrentColors[0]),
            WinSchemes::getIfDeactivatedColor(WinSchemes::CurrentColors[1]));
    });
}

void SetLabelControlsColor(QWidget* window)
{
    ErrorReporter::Guarded([&] {
        if (window == nullptr)
            throw NilObjectException();
        const QColor text = WinSchemes::ColorText(BackColor(window));
        const QColor disabled = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
        for (QWidget* control : GlobalMethods::WindowControls(window)) {
            if (qobject_cast<QLabel*>(control) == nullptr) {
                // A control that draws captions of its own on the window's
                // background (a slider's caption and scale) takes the same
                // colour, even where its form gave them a fixed one, and
                // shows its disabled look itself.
                invoke(control, "setLabelColor(QColor)", "setLabelColor", Q_ARG(QColor, text));
                continue;
            }
            QPalette palette = control->palette();
            const QColor shown = control->isEnabled() ? text : disabled;
            // The same colour while the window is inactive: the program
            // lightens it itself while it is in the background.
            palette.setColor(QPalette::Active, QPalette::WindowText, shown);
            palette.setColor(QPalette::Inactive, QPalette::WindowText, shown);
            palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
            control->setPalette(palette);
        }
    });
}

void UpdateMarqueeColors()
{
    const QColor colour = WinSchemes::getIfDeactivatedColor(WinSchemes::CurrentColors[1]);
    UpdateGWmarqueeColors(colour);
    UpdateSceneMarqueeColors(colour);
}

void UpdateGWmarqueeColors(const QColor& colour)
{
    QWidget* main = programWindow(ProgramWindow::Main);
    for (const char* name :
        { "Marquee", "MoodInfoCanvasLine1", "MoodInfoCanvasLine2", "MoodProgressbarCanvas" })
        setControlColour(child(main, name), colour);
}

void UpdateSceneMarqueeColors(const QColor& colour)
{
    QWidget* scene = programWindow(ProgramWindow::PictureWindow);
    for (const char* name : { "Marquee", "SceneInfoCanvas", "SceneProgressbarCanvas" })
        setControlColour(child(scene, name), colour);
}

void UpdateButtonColor()
{
    ErrorReporter::Guarded([] {
        for (QWidget* window : GlobalMethods::WindowRegistry::instance().windows()) {
            if (window->isVisible())
                window->update();
        }
    });
}

void UpdateFontSize()
{
    QWidget* main = programWindow(ProgramWindow::Main);
    QWidget* moods = child(main, "MoodsListbox");
    setTextSize(moods);
    if (moods != nullptr) {
        const int width = WinSchemes::FirstColumnWidth(WinSchemes::globalFontSize);
        int reported = width;
        if (auto* table = qobject_cast<QTableView*>(moods)) {
            table->setColumnWidth(0, width);
            reported = table->columnWidth(0);
        } else if (auto* tree = qobject_cast<QTreeView*>(moods)) {
            tree->setColumnWidth(0, width);
            reported = tree->columnWidth(0);
        }
        if (MainWindowSettings::ColumnWidth.empty())
            MainWindowSettings::ColumnWidth.resize(1);
        MainWindowSettings::ColumnWidth[0] = reported;
    }
    setTextSize(child(main, "ThemesListbox"));
    setTextSize(child(main, "MoodInfoCanvasLine1"));
    setTextSize(child(main, "MoodInfoCanvasLine2"));
    redraw(child(main, "Marquee"));
    setTextSize(child(programWindow(ProgramWindow::PictureList), "ScenesListbox"));
    QWidget* scene = programWindow(ProgramWindow::PictureWindow);
    setTextSize(child(scene, "SceneInfoCanvas"));
    redraw(child(scene, "Marquee"));
    setTextSize(child(programWindow(ProgramWindow::Preferences), "SynthListbox"));
    QWidget* editor = programWindow(ProgramWindow::MoodEditor);
    for (const char* name : { "ScalesListbox", "NotePatternListbox", "SoundFileListbox" })
        setTextSize(child(editor, name));
    // The schedule window only while it is open.
    QWidget* schedule = programWindow(ProgramWindow::Schedule);
    if (schedule != nullptr && schedule->isVisible())
        setTextSize(child(schedule, "eventList"));
}

QMetaObject::Connection FollowApplicationState()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr)
        return {};
    return QObject::connect(
        app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState state) {
            // Dimmed only while the user allows it (the Misc page's switch).
            const bool background
                = state != Qt::ApplicationActive && ListColourSettings::allowDeactivateColor;
            if (background == WinSchemes::deactivated)
                return;
            WinSchemes::deactivated = background;
            RefreshAllWindows();
        });
}

} // namespace WindowRecolouring
