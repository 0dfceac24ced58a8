// The settings pages of the preferences window: their controls from the
// form tables, how each is loaded, and what each handler writes and applies.

#include "controls/drawn/button_canvas.h"
#include "controls/listbox/drag_image.h"
#include "controls/listbox/listbox_plus.h"
#include "controls/widgets/add_remove_buttons.h"
#include "controls/widgets/form_label.h"
#include "core/glimwaver_core.h"
#include "core/synth_banks.h"
#include "platform/window_recolouring.h"
#include "platform/window_toggles.h"
#include "services/appearance.h"
#include "services/desktop/ui_services.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "services/my_msg.h"
#include "services/pending_saves.h"
#include "state/win_schemes.h"
#include "state/window_settings.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/widgets/undoable_color_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/prefs/prefs_forms.h"
#include "windows/prefs/prefs_window.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMetaMethod>
#include <QMetaObject>
#include <QPainter>
#include <QUrl>

#include <cmath>

using WindowToggles::ProgramWindow;

namespace {

// A method of another window by name, when that window exists and has it:
// the windows are peers of this one and are reached through their slots.
void invokeOn(ProgramWindow which, const char* method, bool onlyShown)
{
    // The window may not have been made yet, so null is an ordinary case and ends the call
    // quietly. With onlyShown a hidden window is passed over too.
    QWidget* window = WindowToggles::programWindow(which);
    if (window == nullptr || (onlyShown && !window->isVisible()))
        return;
    // The signature is built with empty brackets, so "AdjPic" is looked up as "AdjPic()" and only
    // a method without parameters matches. It must be a slot, a signal or marked Q_INVOKABLE to be
    // found. A name that does not match is skipped without a message, so renaming such a method in
    // its own window silently cuts this link.
    if (window->metaObject()->indexOfMethod(QByteArray(method) + "()") >= 0)
        QMetaObject::invokeMethod(window, method);
}

// Runs apply on those of the listed windows that exist at this moment, in the order given and
// whether or not they are shown. A window that has not been made is left out.
void eachWindow(std::initializer_list<ProgramWindow> which, const std::function<void(QWidget*)>& apply)
{
    for (ProgramWindow w : which) {
        if (QWidget* window = WindowToggles::programWindow(w))
            apply(window);
    }
}

} // namespace

namespace {

// The form's sliders.
const SliderForm kSaveDelay { "SaveDelaySuperSlider", 210, 55, 190, 35, "save changes delay",
    "Time delay before any changes are saved (if \"Auto Save Changes\" is checked)", "Save Delay", 1, 30, 10,
    6, 10, 300, 60, 10, "sec", "Save Changes Delay" };
// The scale is 1, so a step is one second: 0 to 30 seconds, starting at 5. The blank belongs to
// the unit here, while the save delay's unit has none and its handler puts the blank in.
const SliderForm kFadeDown { "fadeDnMoodVolTimeSlider", 210, 100, 190, 35, "Volume Fade Down",
    "The time it takes to fade down to silence when a timer ends a Mood", "Fade Down Time", 0, 30, 1, 5, 0,
    30, 5, 1, " sec", "Volume Fade Down" };
const SliderForm kFadeUp { "fadeUpMoodVolTimeSlider", 210, 135, 190, 35, "Volume Fade Up",
    "The time it takes to fade up to full volume when a timer starts a Mood", "Fade Up Time", 0, 30, 1, 5, 0,
    30, 5, 1, " sec", "Volume Fade Up" };
// Without a settingName the caption stays "Font Size" whatever the value is.
const SliderForm kFontSize { "FontSizeSuperslider", 210, 180, 190, 35, "Font Size",
    "The font size for lists and some other text", "Font Size", 8, 14, 1, 10, 8, 14, 1, 1, "" };
// The lowest step is 50, so this slider cannot take the windows below half opacity.
const SliderForm kOpacity { "WindowTransparencySuperSlider", 210, 45, 190, 50, "window opacity (%)",
    "Control the transparency of most windows", "Window Opacity", 50, 100, 1, 100, 50, 100, 10, 5, "%",
    "Window Opacity" };
const SliderForm kChimeMotion { "ChimeMotionSuperSlider", 210, 10, 190, 65, "Chime Motion Intensity",
    "The magnitude of chime motion", "Chime Motion", 1, 11, 1, 6, 0, 10, 2, 1, "" };
// A step is 102400 bytes, which is 100 KB, while the digits count kilobytes. Step 50 is 5120000
// bytes and stands at the digit 5000; the starting step 5 is 512000 bytes, or 500 KB. Scale,
// maximum and end digit have to be changed together, or the digits no longer match the stored
// size.
const SliderForm kSoundfileSize { "SoundfileMaxSizeSuperSlider", 90, 150, 310, 50, "Maximum Soundfile Size",
    "The maximum allowed soundfile size (0 = no limit); Press \"Update\" after setting size.",
    "Soundfile Max Size", 0, 50, 102400, 5, 0, 5000, 1000, 200, "", "Maximum Soundfile Size" };
const SliderForm kSleepFade { "sleepWakeFadeTime", 165, 14, 223, 50, "Sound Fade Time (seconds)",
    "Set the sleep fade down and wake fade up time (in seconds)", "Fade Time", 0, 120, 1, 60, 0, 120, 20, 10,
    " sec" };

// The in-use mark of the synthesizer list: a space and a heavy arrow.
const QString kInUseMark = QStringLiteral(" \u2794");

} // namespace

// Makes a slider from its record in the form table and sends its undoable changes to record under
// the form's undo name. What a new value does is not connected here but in connectSliders, and the
// stored setting comes later through SetControls. A caller that changes the model afterwards has
// to call TrackSetup again, as is done for the font size and the sleep fade time.
UndoableSuperSlider* PrefsWindow::addSlider(QWidget* page, const SliderForm& form)
{
    auto* slider = new UndoableSuperSlider(page);
    slider->setObjectName(QLatin1String(form.name));
    SliderModel& m = slider->model();
    // Minimum and maximum are counted in steps, and the scale factor turns a step into the
    // program's unit. The save delay's steps 1 to 30 with a scale of 10 therefore mean 10 to 300
    // seconds.
    m.Minimum = form.minimum;
    m.Maximum = form.maximum;
    m.valueScaleFactor = form.scale;
    m.displayScaleFactor = 1.0;
    m.valueOffset = 0;
    m.LiveScroll = true;
    m.LogValue = false;
    m.PointsDownRight = true;
    m.TickDigits = true;
    m.TickMarks = false;
    m.Round = false;
    m.small = true;
    m.reverseDirection = false;
    m.AbortOnDragOut = false;
    m.AutoShade = false;
    m.showValue = false;
    m.TextFont = QStringLiteral("System");
    m.TextSize = 12;
    m.DigitSize = 9;
    m.Bold = false;
    m.Label = QString::fromLatin1(form.caption);
    m.HasLabel = true;
    m.StartDigit = form.startDigit;
    m.EndDigit = form.endDigit;
    m.DigitSpacing = form.digitSpacing;
    m.TickSpacing = form.tickSpacing;
    m.units = QString::fromLatin1(form.units);
    slider->useTextColor = true;
    slider->TextColor = Qt::black;
    slider->setGeometry(form.left, form.top, form.width, form.height);
    slider->setToolTip(QString::fromLatin1(form.helpTag));
    // Tab reaches it; a click leaves the focus where it was.
    slider->setFocusPolicy(Qt::TabFocus);
    // The start value is given in program units, not in steps: the save delay's step 6 becomes 6 *
    // 10 = 60 seconds. The product is a double, so it is rounded to the nearest whole number
    // rather than cut off.
    slider->SetStartValue(int(std::lround(form.formStep * form.scale)));
    slider->TrackSetup();
    // The handler keeps its own copy of the name, so it does not depend on the form record after
    // this call.
    const QString undoName = QString::fromLatin1(form.undoName);
    connect(slider, &UndoableSuperSlider::Modified, this,
        [this, undoName](const UndoableActionPtr& a) { record(a, undoName); });
    return slider;
}

// Makes a check box from its record and ties it to its setting through two functions: load reads
// the setting when SetControls fills the window, and action runs on the box's Action signal.
// Neither is called here, so a new box does not show its setting until SetControls has run, and
// building a page writes no settings.
UndoableCheckBox* PrefsWindow::addCheck(QWidget* page, const CheckForm& form, std::function<bool()> load,
    std::function<void(UndoableCheckBox*)> action)
{
    auto* box = new UndoableCheckBox(QString::fromLatin1(form.caption), page);
    box->setObjectName(QLatin1String(form.name));
    box->setGeometry(form.left, form.top, form.width, form.height);
    box->setToolTip(QString::fromLatin1(form.helpTag));
    QFont f = box->font();
    f.setPixelSize(form.textSize);
    box->setFont(f);
    // The form is usually a temporary made in the call, gone when this method returns, so the
    // handler takes a copy of the name and not a reference to the form.
    const QString undoName = QString::fromLatin1(form.undoName);
    connect(box, &UndoableCheckBox::Modified, this,
        [this, undoName](const UndoableActionPtr& a) { record(a, undoName); });
    connect(box, &UndoableCheckBox::Action, this, [box, action = std::move(action)] { action(box); });
    // SetControls goes through this list to load the boxes; a box made without addCheck would have
    // to be loaded there by hand, as the scheme editing switch is.
    m_checks.push_back({ box, std::move(load) });
    return box;
}

// ---- General page --------------------------------------------------------------------------

void PrefsWindow::buildGeneralPage(QWidget* page)
{
    // A box marked "user" writes its setting only on the user's change (and
    // its undo and redo); the others on every change.
    const auto userOnly = [](auto store, std::function<void()> apply = {}) {
        // The store function and the apply function are copied into the handler, because the
        // handler runs long after this helper's arguments are gone.
        return [store, apply](UndoableCheckBox* box) {
            if (!box->userChecked)
                return;
            store(box->isChecked());
            if (apply)
                apply();
        };
    };

    versionCheck = addCheck(page,
        { "versionCheck", 10, 10, 190, 30, "Check for a newer version at launch",
            "Check if there's a newer version (and offer to download and install it) when GlimWaver starts",
            "New Version" },
        [this] { return m_core.options().checkForNewVersion(); },
        userOnly([this](bool on) { m_core.options().setCheckForNewVersion(on); }));
    ShowHelpTagsCheck = addCheck(page,
        { "ShowHelpTagsCheck", 10, 45, 190, 20, "Show 'Help' tags",
            "Disable (hide) the yellow floating tags (like this one)", "Help Tags" },
        [] { return Appearance::ShowHelpTags; },
        [](UndoableCheckBox* box) {
            // The setting is written on every change, also while SetControls loads the box, when
            // it only gets back the value just read from it. Turning the tags on or off in the
            // program is left to a change by the user.
            Appearance::ShowHelpTags = box->isChecked();
            if (box->userChecked)
                GlobalMethods::SetHelpTagsDisplayed(Appearance::ShowHelpTags);
        });
    PauseMIDIcheck = addCheck(page,
        { "PauseMIDIcheck", 10, 70, 190, 30, "Pause audio recording if GlimWaver is paused",
            "If you're recording, have the recording pause when GlimWaver is paused", "Pause MIDI" },
        [this] { return m_core.soundSettings().pausesRecording(); },
        userOnly([this](bool on) { m_core.soundSettings().setPausesRecording(on); }));
    // The setting is a plain program-wide variable, so the action needs nothing from the window
    // and captures nothing.
    AskCheck = addCheck(page,
        { "AskCheck", 10, 105, 190, 30, "Ask before adding, deleting, or resetting",
            "Prompt before any action is taken", "Ask First" },
        [] { return myMsg::AskFirst; }, userOnly([](bool on) { myMsg::AskFirst = on; }));
    useTheFingerCheck = addCheck(page,
        { "useTheFingerCheck", 10, 140, 190, 30, "Show finger pointer over button and slider controls",
            "Have a 'finger pointer' appear when the mouse cursor is over a button or a slider control",
            "Use Finger" },
        [] { return Appearance::useTheFinger; }, userOnly([](bool on) { Appearance::useTheFinger = on; }));
    ZoomNormalCheckbox = addCheck(page,
        { "ZoomNormalCheckbox", 10, 175, 190, 30, "Green \"+\" zooms main window full-screen",
            "Zoom to full-screen instead of a tiny size. In this case use \"Option Green +\" to zoom small. If "
            "unchecked, use \"Command Green +\" to zoom full-screen",
            "Green '+' Behavior" },
        [this] { return m_core.options().zoomToFullScreen(); },
        userOnly([this](bool on) { m_core.options().setZoomToFullScreen(on); }));
    RestartCheck = addCheck(page,
        { "RestartCheck", 10, 210, 190, 20, "Restart sound every 24 hrs",
            "Enable a MIDI sound restart every 24 hours of continuous play to keep GlimWaver from falling silent "
            "due to a QuickTime bug",
            "Reset Sound" },
        [this] { return m_core.soundSettings().dailyRestart(); },
        userOnly([this](bool on) { m_core.soundSettings().setDailyRestart(on); }));

    m_undoLabel = FormKit::label(page, QRect(210, 10, 110, 20), QStringLiteral("# of Undo levels:"),
        { .pixels = 12, .align = Qt::AlignRight });
    m_undoLabel->setObjectName(QStringLiteral("Label1"));
    UndoLimitButton = new UndoableListButton(page);
    UndoLimitButton->setObjectName(QStringLiteral("UndoLimitButton"));
    UndoLimitButton->setGeometry(325, 10, 65, 20);
    UndoLimitButton->HasMenu = true;
    UndoLimitButton->ShowIcon = true;
    UndoLimitButton->Bold = false;
    UndoLimitButton->TextLabelFontSize = 10;
    UndoLimitButton->DeleteAllRows();
    // The row number carries the meaning: row 0 is no limit and row r is 10 * r levels, up to 100
    // in row 10. The Action handler below multiplies by ten and SetControls divides by ten, so a
    // row added or moved here has to be matched in both.
    UndoLimitButton->AddRow(QStringLiteral("No limit"));
    for (int r = 1; r <= 10; ++r)
        UndoLimitButton->AddRow(QString::number(10 * r));
    UndoLimitButton->setToolTip(QStringLiteral("The number of Undo levels"));
    UndoLimitButton->setAccessibleName(QStringLiteral("Number of Undo levels"));
    m_undoLabel->setBuddy(UndoLimitButton);
    connect(UndoLimitButton, &UndoableListButton::Modified, this,
        [this](const UndoableActionPtr& a) { record(a, QStringLiteral("Number of Undo Levels")); });
    connect(UndoLimitButton, &ListButton::Action, this, [this] {
        // Row 3 gives a limit of 30 and row 0 gives 0, which stands for no limit. A negative menu
        // value, as when no row is chosen, is raised to 0 and so means no limit as well.
        UndoTools::theUndoLimit = 10 * std::max(UndoLimitButton->MenuValue(), 0);
        // The limit is applied to the undo stacks only after a click by the user; when the program
        // sets the button, just the number is stored.
        if (UndoLimitButton->userClicked)
            UndoTools::SetLimit();
    });

    AutoSaveCheck = addCheck(page,
        { "AutoSaveCheck", 218, 35, 150, 20, "Auto Save Changes", "Changes are automatically saved without asking",
            "Auto Save" },
        [] { return PendingSaves::AutoSaveFiles; },
        [this](UndoableCheckBox* box) {
            // The save delay has a meaning only while automatic saving is on, so its slider is
            // enabled and disabled with this box. The slider is created further down on this page;
            // that order works because the handler does not run while the page is being built.
            PendingSaves::AutoSaveFiles = box->isChecked();
            SaveDelaySuperSlider->setEnabled(PendingSaves::AutoSaveFiles);
        });
    // This box stores its setting on every change, not only on the user's. While loading, that
    // hands back the value that was just read.
    LogVolCheckbox = addCheck(page,
        { "LogVolCheckbox", 210, 230, 195, 30, "Use a log scale for volume sliders",
            "Check to use logarithmic changes on the volume sliders", "Log Vol" },
        [this] { return m_core.soundSettings().logVolume(); },
        [this](UndoableCheckBox* box) { m_core.soundSettings().setLogVolume(box->isChecked()); });

    SaveDelaySuperSlider = addSlider(page, kSaveDelay);
    fadeDnMoodVolTimeSlider = addSlider(page, kFadeDown);
    fadeUpMoodVolTimeSlider = addSlider(page, kFadeUp);
    FontSizeSuperslider = addSlider(page, kFontSize);
    // addSlider has already laid out the track for a small slider, so TrackSetup has to run again
    // after this change.
    FontSizeSuperslider->model().small = false;
    FontSizeSuperslider->TrackSetup();
}

// ---- Windows page ---------------------------------------------------------------------------

void PrefsWindow::buildWindowsPage(QWidget* page)
{
    WindowDragCheck = addCheck(page,
        { "WindowDragCheck", 10, 10, 190, 30, "Move by dragging within a window",
            "Allow window dragging using any non-active part of a window, instead of just the title bar",
            "Window Drag" },
        [] { return MainWindowSettings::WindowDrag; },
        [](UndoableCheckBox* box) {
            // Loading the box also raises its Action when the value changes, so the check on
            // userChecked keeps a load from writing the setting.
            if (box->userChecked)
                MainWindowSettings::WindowDrag = box->isChecked();
        });
    LimitWindowPositionCheck = addCheck(page,
        { "LimitWindowPositionCheck", 10, 45, 190, 20, "Limit window's position",
            "Limit each window's position to the screen area", "Limit Position" },
        [] { return Appearance::limitWindowPosition; },
        [](UndoableCheckBox* box) {
            if (box->userChecked)
                Appearance::limitWindowPosition = box->isChecked();
        });
    // The box and the setting are opposites: the box is checked when WindowShadow is false. Both
    // the load function and the handler turn the value round, and a change to one needs the same
    // change in the other.
    WindowShadowCheck = addCheck(page,
        { "WindowShadowCheck", 10, 70, 190, 20, "Hide window's shadow", "Remove the shadow that's under each window",
            "Hide Shadow" },
        [] { return !Appearance::WindowShadow; },
        [this](UndoableCheckBox* box) {
            ErrorReporter::Guarded([this, box] {
                // The setting is stored before the test for a user's change, so a load writes back
                // the value it read. The windows themselves are touched only when the user moved
                // the box.
                Appearance::WindowShadow = !box->isChecked();
                if (!box->userChecked)
                    return;
                eachWindow({ ProgramWindow::Main, ProgramWindow::PictureWindow, ProgramWindow::MoodEditor },
                    [](QWidget* w) { GlobalMethods::SetWindowShadow(w, Appearance::WindowShadow); });
                // This window is reached directly, not through a program window slot, so it needs
                // a call of its own between the two groups.
                GlobalMethods::SetWindowShadow(this, Appearance::WindowShadow);
                eachWindow({ ProgramWindow::Chimes, ProgramWindow::Colors, ProgramWindow::PianoKeyboard,
                               ProgramWindow::MiniController },
                    [](QWidget* w) { GlobalMethods::SetWindowShadow(w, Appearance::WindowShadow); });
            });
        });
    LiveResizeCheck = addCheck(page,
        { "LiveResizeCheck", 210, 10, 190, 30, "Live resize window's contents",
            "Show a window's contents while resizing; uncheck to see only the window outline", "Live Resize" },
        [] { return Appearance::DoLiveResize; },
        [](UndoableCheckBox* box) {
            if (!box->userChecked)
                return;
            // UpdateLiveResize takes no argument, so the new setting has to be in place before it
            // is called.
            Appearance::DoLiveResize = box->isChecked();
            WindowToggles::UpdateLiveResize();
        });
    WindowTransparencySuperSlider = addSlider(page, kOpacity);
    // The end labels are children of the slider, but their places are written in page coordinates,
    // so the slider's own position is taken off. With the slider at (210, 45), the left label's
    // (211, 80) becomes (1, 35) inside it.
    const QPoint at = WindowTransparencySuperSlider->pos();
    QLabel* transparent
        = FormKit::label(WindowTransparencySuperSlider, QRect(QPoint(211, 80) - at, QSize(65, 15)),
            QStringLiteral("Transparent"), { .pixels = 10, .align = Qt::AlignLeft });
    transparent->setObjectName(QStringLiteral("Label15"));
    // Here (354, 80) becomes (144, 35). With a width of 45 the label ends at 189, just inside the
    // slider's width of 190.
    QLabel* opaque = FormKit::label(WindowTransparencySuperSlider, QRect(QPoint(354, 80) - at, QSize(45, 15)),
        QStringLiteral("Opaque"), { .pixels = 10, .align = Qt::AlignRight });
    opaque->setObjectName(QStringLiteral("Label16"));
    WindowTransparencySuperSlider->setAccessibleEnds(transparent, opaque);
    buildSchemeControls(page);
}

// ---- Misc page ------------------------------------------------------------------------------

void PrefsWindow::buildMiscPage(QWidget* page)
{
    NoMainOpenCheck = addCheck(page,
        { "NoMainOpenCheck", 10, 10, 190, 30, "Don't open GlimWaver window if dock icon clicked",
            "Keep the main window from opening when the Dock icon is clicked", "Don't Open Window" },
        [] { return MainWindowSettings::NoMainOpen; },
        [](UndoableCheckBox* box) {
            if (box->userChecked)
                MainWindowSettings::NoMainOpen = box->isChecked();
        });
    // This box stores its setting on every change, also when dimListsBehindChanged moves it. That
    // does not run in a circle: a box raises its Action only when its value changes, so setting it
    // to the value it already has ends the exchange.
    useDeactivateColorCheck = addCheck(page,
        { "useDeactivateColorCheck", 10, 45, 190, 30, "Change window colors when GlimWaver loses focus",
            "Set window background colors dimmer when GlimWaver loses focus", "Dim colors" },
        [this] { return m_core.options().dimListsBehind(); },
        [this](UndoableCheckBox* box) { m_core.options().setDimListsBehind(box->isChecked()); });
    // Makes the handler for a box that changes how the picture is fitted. The handler keeps a
    // reference to the setting, not a copy, so the variable passed in has to live as long as the
    // box. The two picture settings used below are program-wide variables; a local variable here
    // would leave the handler with a dangling reference.
    const auto pictureOption = [](bool& setting) {
        return [&setting](UndoableCheckBox* box) {
            ErrorReporter::Guarded([&setting, box] {
                if (!box->userChecked)
                    return;
                // The setting is stored first because AdjPic takes no arguments. A picture window
                // that is hidden or not yet made is left alone, and the stored setting is all that
                // changes.
                setting = box->isChecked();
                invokeOn(ProgramWindow::PictureWindow, "AdjPic", true);
            });
        };
    };
    AutoSizeSceneWindowCheck = addCheck(page,
        { "AutoSizeSceneWindowCheck", 10, 90, 190, 20, "Auto size Picture window", "Size the Scene window to fit the Scene",
            "Autosize Scene Window" },
        [] { return PictureWindowSettings::AutoSizeSceneWindow; },
        pictureOption(PictureWindowSettings::AutoSizeSceneWindow));
    PreserveAspectRatioCheck = addCheck(page,
        { "PreserveAspectRatioCheck", 10, 115, 190, 20, "Keep Picture's aspect ratio",
            "Keep a constant Scene width/height ratio", "Keep Aspect Ratio" },
        [] { return PictureWindowSettings::PreserveAspectRatio; },
        pictureOption(PictureWindowSettings::PreserveAspectRatio));
    HideFileExtCheck = addCheck(page,
        { "HideFileExtCheck", 10, 210, 380, 20, "Hide each Soundfile's extension (.MP3, etc)",
            "Hide each soundfile's file name extension in the list on the Soundfiles page of the Edit window",
            "Hide Ext" },
        [] { return Appearance::HideFileExt; },
        [](UndoableCheckBox* box) {
            ErrorReporter::Guarded([box] {
                if (!box->userChecked)
                    return;
                // The extension setting is stored before the mood editor is asked to fill its
                // lists again, as the two calls pass no value along. They go by name through
                // invokeOn, so an editor that is hidden or lacks one of the methods is simply
                // skipped.
                Appearance::HideFileExt = box->isChecked();
                invokeOn(ProgramWindow::MoodEditor, "SetupSoundfilesListbox", true);
                invokeOn(ProgramWindow::MoodEditor, "SetupSoundfilesList", true);
            });
        });
    RandomStartVolumeCheck = addCheck(page,
        { "RandomStartVolumeCheck", 10, 235, 380, 20, "Start each Soundfile with a random volume",
            "Let GlimWaver choose a random starting volume for each soundfile when a Mood starts, if \"Play & "
            "Pause\" is checked for that soundfile on the Soundfiles page of the Edit window",
            "Random Start Vol" },
        [this] { return m_core.soundSettings().randomStartVolume(); },
        [this](UndoableCheckBox* box) {
            if (box->userChecked)
                m_core.soundSettings().setRandomStartVolume(box->isChecked());
        });

    // The button has two lines of text: the large caption "Press" is its TextLabel, and "To
    // Update" is added below as its Text.
    UpdateSoundfilesButton = PrefsForms::button(page, "UpdateSoundfilesButton", QRect(10, 150, 75, 50),
        QStringLiteral("Press"), 14,
        QStringLiteral("Press this button after adjusting the \"Maximum Soundfile Size\" slider so the list of "
                       "useable soundfiles is updated"));
    // These fields replace values that PrefsForms::button has already set up, which is why SetUp
    // is called a second time after them. The accessible name is replaced as well, since the
    // helper took it from the caption and would leave just "Press".
    UpdateSoundfilesButton->Text = QStringLiteral("To Update");
    UpdateSoundfilesButton->TextFontSize = 10;
    UpdateSoundfilesButton->textOffsetY = 6;
    UpdateSoundfilesButton->textLabelOffsetY = -2;
    UpdateSoundfilesButton->RectButtonRadius = 8;
    UpdateSoundfilesButton->setAccessibleName(QStringLiteral("Press To Update"));
    UpdateSoundfilesButton->SetUp();
    connect(UpdateSoundfilesButton, &ButtonCanvas::Action, this, [this] {
        // The soundfiles are scanned on this press and not while the size slider moves, since the
        // slider can pass through many values on its way. The button then goes off until the
        // slider's handler enables it for another change.
        m_core.soundSettings().rescanSoundfiles();
        UpdateSoundfilesButton->setIsEnabled(false);
    });

    ChimeMotionSuperSlider = addSlider(page, kChimeMotion);
    // As on the Windows page, the end labels are placed in page coordinates and moved into the
    // slider. With the slider at (210, 10), (213, 50) becomes (3, 40) and (342, 50) becomes (132,
    // 40).
    const QPoint at = ChimeMotionSuperSlider->pos();
    QLabel* calm = FormKit::label(ChimeMotionSuperSlider, QRect(QPoint(213, 50) - at, QSize(50, 25)),
        QStringLiteral("Horse\nLatitudes"), { .pixels = 10, .align = Qt::AlignLeft });
    calm->setObjectName(QStringLiteral("Label2"));
    QLabel* stormy = FormKit::label(ChimeMotionSuperSlider, QRect(QPoint(342, 50) - at, QSize(55, 25)),
        QStringLiteral("Hurricane\nAlley"), { .pixels = 10, .align = Qt::AlignRight });
    stormy->setObjectName(QStringLiteral("Label3"));
    ChimeMotionSuperSlider->setAccessibleEnds(calm, stormy);

    ChimesGroupbox = new UndoableGroupBox(QStringLiteral("Chimes Arrangement"), page);
    ChimesGroupbox->setObjectName(QStringLiteral("ChimesGroupbox"));
    ChimesGroupbox->setGeometry(228, 80, 155, 45);
    connect(ChimesGroupbox, &UndoableGroupBox::Modified, this,
        [this](const UndoableActionPtr& a) { record(a, QStringLiteral("Chimes Arrangement")); });
    // The place in these arrays is the number stored as the chime arrangement: 0 for Linear and 1
    // for Circular. Changing the order would change the meaning of settings already stored.
    const char* arrangement[] = { "Linear", "Circular" };
    const char* arrangementTags[] = { "Chimes are in a row", "Chimes are in a circle" };
    const QRect arrangementPlace[] = { QRect(233, 100, 65, 20), QRect(303, 100, 75, 20) };
    // Counting down creates the Circular button before the Linear one. Creation order is also Qt's
    // default tab order among the widgets, so turning the loop round can change how the keyboard
    // moves through the group.
    for (int i = 1; i >= 0; --i) {
        auto* radio = new UndoableRadioButton(QString::fromLatin1(arrangement[i]), ChimesGroupbox);
        radio->setObjectName(QStringLiteral("ChimesArrangementRadioButton%1").arg(i));
        // The buttons belong to the group box at (228, 80), so page coordinates are shifted by
        // that much: Linear's (233, 100) becomes (5, 20) and Circular's (303, 100) becomes (75,
        // 20).
        radio->setGeometry(arrangementPlace[i].translated(-ChimesGroupbox->pos()));
        radio->setToolTip(QString::fromLatin1(arrangementTags[i]));
        radio->setAutoExclusive(true);
        connect(radio, &UndoableRadioButton::Modified, this,
            [this](const UndoableActionPtr& a) { record(a, QStringLiteral("Chimes Arrangement")); });
        connect(radio, &UndoableRadioButton::Action, this, [this, radio, i] {
            ErrorReporter::Guarded([this, radio, i] {
                // When the choice moves, one button goes off as the other goes on. The one that
                // goes off must not store its number, so only a checked button gets past this
                // test.
                if (!radio->isChecked())
                    return;
                // The arrangement is stored for a change by the program as well, but the chime
                // window is laid out again only after a change by the user, and only while it is
                // shown.
                ChimeWindowSettings::ChimeArrangement = i;
                if (radio->userChecked)
                    invokeOn(ProgramWindow::Chimes, "SetupChimeSize", true);
            });
        });
        // Stored under the arrangement number and not in the order of creation, because
        // setChimeArrangementChecked uses the stored setting as the index.
        ChimesArrangementRadioButton.at(size_t(i)) = radio;
    }

    SoundfileMaxSizeSuperSlider = addSlider(page, kSoundfileSize);
    // The note lies inside the slider along its bottom edge: 35 + 15 is the slider's height of 50,
    // and 310 is its full width. Its place is already relative to the slider, so nothing is taken
    // off.
    FormKit::label(SoundfileMaxSizeSuperSlider, QRect(0, 35, 310, 15),
        QStringLiteral("(kilobytes - 0 for no limit)"), { .pixels = 10, .align = Qt::AlignHCenter })
        ->setObjectName(QStringLiteral("SoundfileMaxSizeLabel"));
}

// ---- Synths page ----------------------------------------------------------------------------

void PrefsWindow::buildSynthsPage(QWidget* page)
{
    SynthListbox = new UndoableListboxPlus(page);
    // Choosing a row and choosing a synth are undoable; the synth in use
    // belongs to the mood file.
    SynthListbox->UndoChangeEvent = true;
    // The entry goes straight to the undo manager and not through record, so that it can name the
    // moods as what has to be saved.
    connect(SynthListbox, &UndoableListboxPlus::Modified, this,
        [this](const UndoableActionPtr& action) { uMgr()->MakeUndo2(action, QStringLiteral("Synth"), UndoStack::kSaveMoods); });
    SynthListbox->setObjectName(QStringLiteral("SynthListbox"));
    SynthListbox->setGeometry(10, 10, 390, 270);
    SynthListbox->setToolTip(
        QStringLiteral("Double-click to select a different synthesizer - Drag and drop DLS or SF2 files to add"));
    SynthListbox->setAccessibleName(QStringLiteral("Synthesizers"));
    AddRemoveSynthButton = new AddRemoveButtons(page);
    AddRemoveSynthButton->setObjectName(QStringLiteral("AddRemoveSynthButton"));
    AddRemoveSynthButton->setGeometry(10, 285, 45, 22);
    AddRemoveSynthButton->setToolTip(
        QStringLiteral("Add or remove .SF2 and .DLS synths to/from this list AND the \"Banks\" folder"));
    AddRemoveSynthButton->setAccessibleName(QStringLiteral("Add or remove synths"));
    // The window's Windows page has an "Add" of its own.
    AddRemoveSynthButton->setHalfNames(QStringLiteral("Add synths"), QStringLiteral("Remove synths"));
    ShowSynthsFolderButton = PrefsForms::button(page, "ShowSynthsFolderButton", QRect(155, 285, 100, 22),
        QStringLiteral("Open Folder"), 12,
        QStringLiteral("Open the \"Banks\" folder where the synths in this list are located"));
    RefreshSynthListButton = PrefsForms::button(page, "RefreshSynthListButton", QRect(325, 285, 75, 22),
        QStringLiteral("Refresh"), 12,
        QStringLiteral("Refresh the list of synthesizers by re-reading the \"Banks\" folder"));
    connect(AddRemoveSynthButton, &AddRemoveButtons::Add, this, [this] { GetAddSynth(); });
    connect(AddRemoveSynthButton, &AddRemoveButtons::Remove, this, [this] { clearSynths(); });

    // The columns are the in-use mark, the synth number and the name. Other code here uses these
    // numbers directly: column 0 for the mark in markSynthInUse and column 2 for the greyed name.
    SynthListbox->setColumnCount(3);
    SynthListbox->setHasHeading(true);
    SynthListbox->setHeading(0, QStringLiteral(" "));
    SynthListbox->setHeading(1, QStringLiteral("Synth #"));
    SynthListbox->setHeading(2, QStringLiteral("Synth Name"));
    SynthListbox->setColumnWidths(QStringLiteral("6%, 14%, 80%"));
    SynthListbox->setColumnAlignment(0, 2);
    SynthListbox->setColumnAlignment(1, 2);
    SynthListbox->setSelectionType(Listbox::SelectionMultiple);
    SynthListbox->acceptDropType(QStringLiteral("text/uri-list"));
    SynthListbox->events.DragEnter = [](DragItem& drag, Qt::DropAction) { return drag.files().isEmpty(); };
    SynthListbox->events.DropObject = [this](DragItem& drag, Qt::DropAction) {
        // All dropped files are gathered as local paths and handed to AddSynth in one call, so a
        // drop of several banks is treated as one addition. A drop without files does nothing.
        QStringList files;
        for (const QUrl& url : drag.files())
            files.append(url.toLocalFile());
        if (!files.isEmpty())
            AddSynth(files);
    };
    SynthListbox->events.CellDrawnText = [this](int row, int column) {
        // The mark's cell answers with the word "Loaded" in place of the arrow, and other cells
        // answer with an empty string. The cell is compared with kInUseMark itself, so whatever
        // writes the mark has to use the same constant.
        return column == 0 && SynthListbox->Cell(row, 0) == kInUseMark ? QStringLiteral("Loaded") : QString();
    };
    // A bank that cannot be used shows its name greyed.
    SynthListbox->events.CellTextPaint = [this](QPainter& g, int row, int column, int x, int y) {
        // A row outside m_synthUsable counts as usable, so a flag list shorter than the table
        // greys nothing by mistake and is not read past its end. Only a name in column 2 whose
        // flag is false goes on to be drawn here.
        if (column != 2 || row < 0 || row >= m_synthUsable.size() || m_synthUsable.at(row))
            return false;
        g.setPen(QColor(140, 140, 140));
        g.drawText(x, y, SynthListbox->Cell(row, column));
        return true;
    };
    SynthListbox->viewport()->installEventFilter(this);
    // The first editable column lies beyond the last, which leaves an empty range of columns to
    // edit.
    SynthListbox->firstEditCol = 999;
    SynthListbox->lastEditCol = -1;
    // Rows have to stay in bank order, because row r stands for synth r + 1 when a synth is loaded
    // and when the mark is set. Sorting the table by a heading would break that match.
    SynthListbox->events.HeaderPressed = [](int) { return true; };
    SynthListbox->events.DoubleClick = [this] {
        // ListIndex is negative when no row is chosen, for instance in an empty list, and there is
        // then nothing to load.
        if (SynthListbox->ListIndex() >= 0)
            UpdateSynthListbox(SynthListbox->ListIndex());
    };
    SynthListbox->events.KeyDown = [this](const QString& key) {
        // Delete and Backspace: the Edit menu's Clear while the list has the focus.
        if (key == QString(QChar(8)) || key == QString(QChar(127))) {
            clearSynths();
            return true;
        }
        // Return and character 3 load the chosen row, as a double-click does. Any other key
        // answers false. These two answer true even when no row is chosen, so they count as
        // handled and do nothing.
        if (key != QStringLiteral("\r") && key != QString(QChar(3)))
            return false;
        if (SynthListbox->ListIndex() >= 0)
            UpdateSynthListbox(SynthListbox->ListIndex());
        return true;
    };
    // The texts matter beyond their looks: ContextualMenuAction below recognizes an item by its
    // text in lower case. A changed text that is not changed there as well leaves an item that
    // does nothing.
    SynthListbox->events.ConstructContextualMenu = [](QMenu& menu, int, int) {
        menu.addAction(QStringLiteral("Help"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("Add Synth(s)"));
        menu.addAction(QStringLiteral("Open Synth Folder"));
        menu.addAction(QStringLiteral("Refresh Synth List"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("Delete Synth(s)"));
        return true;
    };
    SynthListbox->events.ContextualMenuAction = [this](QAction* chosen) {
        // Without a chosen item the text is empty and matches none of the branches.
        const QString item = chosen != nullptr ? chosen->text().toLower() : QString();
        if (item == QLatin1String("help"))
            WindowToggles::callForHelp(10, 5, this);
        else if (item == QLatin1String("add synth(s)"))
            GetAddSynth();
        else if (item == QLatin1String("delete synth(s)"))
            clearSynths();
        else if (item == QLatin1String("open synth folder"))
            ShowSynthsFolder();
        else if (item == QLatin1String("refresh synth list")) {
            // The banks are read again before the list is filled, because SetupSynthListbox takes
            // the names and the number in use from the sound settings. In the other order the list
            // would show the state from before the refresh.
            m_core.soundSettings().reloadSynthBanks();
            SetupSynthListbox();
            SynthListbox->setFocus();
        }
        return true;
    };
    connect(ShowSynthsFolderButton, &ButtonCanvas::Action, this, [this] { ShowSynthsFolder(); });
    connect(RefreshSynthListButton, &ButtonCanvas::Action, this, [this] {
        // Does the same as the "Refresh Synth List" item of the context menu, except that the
        // focus goes to the window here and to the list there.
        m_core.soundSettings().reloadSynthBanks();
        SetupSynthListbox();
        setFocus();
    });
}

// ---- Sleep/Wake page ------------------------------------------------------------------------

void PrefsWindow::buildSleepWakePage(QWidget* page)
{
    sleepWakeComputerCheck = addCheck(page,
        { "sleepWakeComputerCheck", 10, 14, 145, 30, "Sleep/Wake computer (requires authentication)",
            "Check to have the computer sleep and wake up from sleep when GlimWaver sleeps and wakes up (requires an "
            "admin password)",
            "Sleep/Wake Computer", 10 },
        [this] { return m_core.timedPlay().computerSleepAllowed(); },
        [this](UndoableCheckBox* box) {
            // The box is also moved by computerSleepAllowedChanged; without this test such a move
            // would ask for the wake check again or write the setting back.
            if (!box->userChecked)
                return;
            // When something is connected to wakeCheckAsked, the request is handed to it and the
            // setting is not written here. With no listener the signal would be lost, so the
            // setting is then written directly. In both cases the box follows the setting through
            // computerSleepAllowedChanged.
            if (isSignalConnected(QMetaMethod::fromSignal(&PrefsWindow::wakeCheckAsked)))
                Q_EMIT wakeCheckAsked(box->isChecked());
            else
                m_core.timedPlay().setComputerSleepAllowed(box->isChecked());
        });
    sleepWakeFadeTime = addSlider(page, kSleepFade);
    // The model is changed after addSlider has laid out the track, so TrackSetup is called once
    // more. The value is switched on here because this form has no settingName, and so its caption
    // does not carry the seconds.
    sleepWakeFadeTime->model().DigitSize = 10;
    sleepWakeFadeTime->model().showValue = true;
    sleepWakeFadeTime->TrackSetup();
}

// ---- The sliders' handlers ------------------------------------------------------------------

void PrefsWindow::connectSliders()
{
    // A caption that carries its setting is drawn from the setting's name
    // and its value, which screen readers hear apart.
    const auto caption = [](UndoableSuperSlider* slider, const SliderForm& form, const QString& value) {
        // Only for forms that have a settingName. The font size, chime motion and sleep fade forms
        // have none, and their handlers do not call this.
        slider->setCaption(QString::fromLatin1(form.settingName), value);
    };
    // Each handler takes its own copy of the caption helper. The helper is a local variable of
    // this method and would be gone by the time a slider moves, so it must not be captured by
    // reference.
    connect(SaveDelaySuperSlider, &UndoableSuperSlider::ValueChanged, this, [this, caption] {
        PendingSaves::SaveDelayTime = SaveDelaySuperSlider->value();
        // The seconds, a blank and the slider's unit.
        caption(SaveDelaySuperSlider, kSaveDelay,
            QString::number(PendingSaves::SaveDelayTime) + QLatin1Char(' ')
                + SaveDelaySuperSlider->model().units);
    });
    connect(fadeDnMoodVolTimeSlider, &UndoableSuperSlider::ValueChanged, this, [this, caption] {
        // The value is read once and used for both the setting and the caption, so the two agree.
        // At 5 the caption carries "5 sec".
        const int seconds = fadeDnMoodVolTimeSlider->value();
        m_core.soundSettings().setFadeDownTime(seconds);
        caption(fadeDnMoodVolTimeSlider, kFadeDown, PrefsForms::secondsValue(seconds));
    });
    connect(fadeUpMoodVolTimeSlider, &UndoableSuperSlider::ValueChanged, this, [this, caption] {
        const int seconds = fadeUpMoodVolTimeSlider->value();
        m_core.soundSettings().setFadeUpTime(seconds);
        caption(fadeUpMoodVolTimeSlider, kFadeUp, PrefsForms::secondsValue(seconds));
    });
    connect(FontSizeSuperslider, &UndoableSuperSlider::ValueChanged, this, [this] {
        // UpdateFontSize takes no argument, so the new size has to be stored before it is called.
        WinSchemes::globalFontSize = FontSizeSuperslider->value();
        WindowRecolouring::UpdateFontSize();
    });
    connect(WindowTransparencySuperSlider, &UndoableSuperSlider::ValueChanged, this, [this, caption] {
        ErrorReporter::Guarded([this, caption] {
            // The slider counts whole percent while the setting is a fraction: 85 is stored as
            // 0.85, and the caption carries "85%".
            const int percent = WindowTransparencySuperSlider->value();
            Appearance::WindowTransparency = percent / 100.0;
            caption(WindowTransparencySuperSlider, kOpacity, PrefsForms::percentValue(percent));
            // The preferences window itself, the mini controller and the
            // picture list keep their opacity.
            eachWindow({ ProgramWindow::Main, ProgramWindow::PictureWindow, ProgramWindow::MoodEditor,
                           ProgramWindow::Chimes, ProgramWindow::Colors, ProgramWindow::PianoKeyboard,
                           ProgramWindow::RecordWindow },
                [](QWidget* w) { GlobalMethods::SetWindowAlpha(w, Appearance::WindowTransparency); });
        });
    });
    // Only the setting is written here; no chime window is called for a new motion value.
    connect(ChimeMotionSuperSlider, &UndoableSuperSlider::ValueChanged, this,
        [this] { ChimeWindowSettings::ChimeMotion = ChimeMotionSuperSlider->value(); });
    connect(SoundfileMaxSizeSuperSlider, &UndoableSuperSlider::ValueChanged, this, [this, caption] {
        // The value is already in bytes, as the form's scale has been applied: step 3 gives 3 *
        // 102400 = 307200. At 0 there is no limit.
        const int bytes = SoundfileMaxSizeSuperSlider->value();
        m_core.soundSettings().setSoundfileMaxSize(bytes);
        caption(SoundfileMaxSizeSuperSlider, kSoundfileSize, PrefsForms::sizeValue(bytes));
        // The new limit is stored at once, but the list of usable soundfiles still follows the old
        // one until the button is pressed. Enabling it shows that a press is due.
        UpdateSoundfilesButton->setIsEnabled(true);
    });
    // TimedPlay's signal connected below brings the new time back to this slider. It is set with
    // SetValueNoUndo, so the user's one move does not leave a second undo entry.
    connect(sleepWakeFadeTime, &UndoableSuperSlider::ValueChanged, this,
        [this] { m_core.timedPlay().setSleepFadeTime(sleepWakeFadeTime->value()); });
    // A change made in the "Sleep Timer" sheet shows here too.
    connect(&m_core.timedPlay(), &TimedPlay::sleepFadeTimeChanged, sleepWakeFadeTime,
        [this](int seconds) { sleepWakeFadeTime->SetValueNoUndo(seconds); });
    // The boxes follow changes made elsewhere (the "Sleep Timer" sheet, the
    // computer's permission check); a box the program moves is no undo entry
    // and writes nothing back.
    connect(&m_core.timedPlay(), &TimedPlay::computerSleepAllowedChanged, sleepWakeComputerCheck,
        &UndoableCheckBox::setChecked);
    // The box is the receiver, so Qt drops the connection when the box is deleted, even though the
    // options object belongs to the core and is not owned by this window.
    connect(&m_core.options(), &ProgramOptions::checkForNewVersionChanged, versionCheck, &UndoableCheckBox::setChecked);
    connect(&m_core.options(), &ProgramOptions::zoomToFullScreenChanged, ZoomNormalCheckbox,
        &UndoableCheckBox::setChecked);
    connect(&m_core.options(), &ProgramOptions::dimListsBehindChanged, useDeactivateColorCheck,
        &UndoableCheckBox::setChecked);
    const SoundSettings& sound = m_core.soundSettings();
    // Three of the sound settings have a signal connected to their box here. The log volume box is
    // not among them and takes its value from SetControls.
    connect(&sound, &SoundSettings::pausesRecordingChanged, PauseMIDIcheck, &UndoableCheckBox::setChecked);
    connect(&sound, &SoundSettings::dailyRestartChanged, RestartCheck, &UndoableCheckBox::setChecked);
    connect(&sound, &SoundSettings::randomStartVolumeChanged, RandomStartVolumeCheck,
        &UndoableCheckBox::setChecked);
}

// ---- Loading --------------------------------------------------------------------------------

void PrefsWindow::setChimeArrangementChecked(int arrangement)
{
    // The program stores only 0 and 1; anything else (an edited file) is
    // taken as the nearer of the two and written back.
    const int shown = std::clamp(arrangement, 0, 1);
    // The clamp turns a stored 5 into 1 and a stored -3 into 0, which keeps the index inside the
    // array of two buttons.
    UndoableRadioButton* radio = ChimesArrangementRadioButton.at(size_t(shown));
    radio->setChecked(true);
    // Written here and not left to the button's handler, because a button that is already on does
    // not change when it is checked again, and an out-of-range setting would then stay as it was.
    ChimeWindowSettings::ChimeArrangement = shown;
    ChimesGroupbox->initButtons(radio);
}

// Brings the controls in step with the stored settings. It needs the pages built first, since it
// uses their controls without testing for null. Values go in as the program's changes and not as
// the user's, so loading the window should leave no undo entries behind.
void PrefsWindow::SetControls()
{
    ErrorReporter::Guarded([this] {
        // Loading a box can raise its Action. Handlers that store only a user's change stop at
        // userChecked, and the others write back the value just loaded, so the settings stay as
        // they are.
        for (const CheckBinding& check : m_checks)
            check.box->setChecked(check.load());
        setChimeArrangementChecked(ChimeWindowSettings::ChimeArrangement);
        // An empty scheme table keeps the editing switch off (the menu's rebuild disabled it).
        AllowColorSchemeEditingCheck->setChecked(
            WinSchemes::AllowColorSchemeEditing && WinSchemes::Colors.rows() > 0);

        // The two switches become one choice: 2 for the user's text color only, 1 for black and
        // white text only, 0 for neither. If both are on, the user's color wins. The number is
        // also the index of the radio button.
        m_textColorOptionValue
            = WinSchemes::useUserTextColorOnly ? 2 : (WinSchemes::useBWtextOnly ? 1 : 0);
        UndoableRadioButton* option = TextColorOptions.at(size_t(m_textColorOptionValue));
        option->setChecked(true);
        TextColorGroupbox->initButtons(option);
        applyEditingSwitch();

        ChimeMotionSuperSlider->SetValueNoUndo(ChimeWindowSettings::ChimeMotion);
        SoundfileMaxSizeSuperSlider->SetValueNoUndo(m_core.soundSettings().soundfileMaxSize());
        // This has to come after the soundfile size is set, because that slider's ValueChanged
        // handler enables the button. In the other order, opening the window could offer an update
        // although the user has changed nothing.
        UpdateSoundfilesButton->setIsEnabled(false);
        fadeUpMoodVolTimeSlider->SetValueNoUndo(m_core.soundSettings().fadeUpTime());
        fadeDnMoodVolTimeSlider->SetValueNoUndo(m_core.soundSettings().fadeDownTime());
        WindowTransparencySuperSlider->SetValueNoUndo(int(Appearance::WindowTransparency * 100));
        FontSizeSuperslider->SetValueNoUndo(WinSchemes::globalFontSize);
        SaveDelaySuperSlider->SetValueNoUndo(PendingSaves::SaveDelayTime);
        sleepWakeFadeTime->SetValueNoUndo(m_core.timedPlay().sleepFadeTime());
        // A box raises its Action only when its value changes, so the delay
        // slider follows automatic saving here as well.
        SaveDelaySuperSlider->setEnabled(PendingSaves::AutoSaveFiles);
        // Turns the limit back into a row: 30 gives row 3, 0 gives "No limit", and 25 gives row 2
        // because the division drops the rest. A stored 250 would be row 25, so it is held at row
        // 10, the last one.
        UndoLimitButton->SetValueNoUndo(std::clamp(UndoTools::theUndoLimit / 10, 0, 10));
        // Canvas i shows color i of the current scheme, so CurrentColors needs at least as many
        // entries as there are canvases.
        for (size_t i = 0; i < SchemeColorCanvas.size(); ++i)
            SchemeColorCanvas.at(i)->SetValue(WinSchemes::CurrentColors.at(i));
    });
}

// ---- The synthesizer list -------------------------------------------------------------------

QString escapedSynthName(const QString& name)
{
    // Makes a bank's name fit for one row of the list. Control characters are written out as a
    // backslash, an x and two hex digits: a line break (10) becomes \x0a and character 127 becomes
    // \x7f. A backslash in the name itself is left as it is, so the result cannot be turned back
    // into the name with certainty. It is for display; synths are chosen by number.
    QString shown;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

// Fills the list afresh from the sound settings, with row k for synth k + 1. It shows the names
// the settings hold now and does not read the folder, so a caller that wants new files seen calls
// reloadSynthBanks first.
void PrefsWindow::SetupSynthListbox()
{
    ErrorReporter::Guarded([this] {
        const QStringList names = m_core.soundSettings().synthNames();
        const int inUse = m_core.soundSettings().synthNum();
        // The flags are fetched before the rows are added, because the painting of a name looks up
        // its row here. Old flags could grey the wrong rows after a bank was added or removed.
        m_synthUsable = SynthBanks::usable();
        SynthListbox->DeleteAllRows();
        for (int k = 0; k < names.size(); ++k) {
            const int row = SynthListbox->AddRow(QStringList { inUse == k + 1 ? kInUseMark : QStringLiteral(" "),
                QString::number(k + 1), escapedSynthName(names.at(k)) });
            SynthListbox->setCellAlignment(row, 2, 1);
        }
        // Synth numbers start at 1 and rows at 0, so synth 3 selects row 2. A number outside the
        // list, such as 0 or one past the last bank, selects no row.
        SynthListbox->setListIndex(inUse >= 1 && inUse <= names.size() ? inUse - 1 : -1);
        // This comes last, once the rows and the selection are in place, so that undo starts from
        // the finished list and not from a half-filled one.
        SynthListbox->InitListboxUndo();
    });
}

// Loads the synth of a row, reached by a double-click or by Return. The sound settings answer with
// the number of the synth that is in use afterwards, and the mark follows that answer and not the
// row asked for.
void PrefsWindow::UpdateSynthListbox(int row)
{
    ErrorReporter::Guarded([this, row] {
        // A bank known not to load is never chosen.
        if (row >= 0 && row < m_synthUsable.size() && !m_synthUsable.at(row)) {
            // Returning here leaves the sound and the mark untouched, as no load has been tried.
            tellUnusableSynth(row);
            return;
        }
        // Row 4 asks for synth 5. If the answer is another number, the bank did not load: the user
        // is told about row 4, and the mark is set to the synth named in the answer.
        const int loaded = m_core.soundSettings().loadSynth(row + 1);
        // The flags are fetched again because the attempt itself can show that a bank does not
        // load; its name is then greyed at the next paint.
        m_synthUsable = SynthBanks::usable();
        if (loaded != row + 1)
            tellUnusableSynth(row);
        markSynthInUse(loaded);
    });
}

// Brings the list in step after synth n, counted from 1, has failed to load outside this window's
// own choice. It refreshes the greyed names and the mark first, and then tells the user.
void PrefsWindow::synthLoadFailed(int n)
{
    ErrorReporter::Guarded([this, n] {
        // The list may not have been built or filled yet. Nothing is lost by returning, since
        // SetupSynthListbox fetches the flags and the number in use itself when it fills the list.
        if (SynthListbox == nullptr || SynthListbox->RowCount() == 0)
            return;
        m_synthUsable = SynthBanks::usable();
        markSynthInUse(m_core.soundSettings().synthNum());
        // The list is kept right even while the window is hidden, but the message appears only
        // when the window is on screen. The row is n - 1, as rows count from 0.
        if (isVisible())
            tellUnusableSynth(n - 1);
    });
}

// Writes the mark column of every row, so the old mark is cleared in the same pass that sets the
// new one. With inUse at 0 no row matches and the list shows no mark. The selection is not
// touched.
void PrefsWindow::markSynthInUse(int inUse)
{
    // The mark shows the synthesizer that plays: a bank that did not load
    // leaves the mark where the sound is.
    for (int r = 0; r < SynthListbox->RowCount(); ++r)
        SynthListbox->setCell(r, 0, r == inUse - 1 ? kInUseMark : QStringLiteral(" "));
    // The whole list is repainted, not just the mark column, because both callers have just
    // fetched new flags and a name may have to turn grey.
    SynthListbox->viewport()->update();
}

// Opens the banks folder with the system's handler for folders. When the path is empty, does not
// exist or is not a folder, the user hears a beep and gets a message instead.
void PrefsWindow::ShowSynthsFolder()
{
    const QString folder = m_core.soundSettings().banksFolder();
    // Only a folder is opened: a file of that name is never launched.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        // fromLocalFile builds the address from a plain path, so blanks and special characters in
        // the folder's name are carried over correctly.
        GlobalMethods::OpenUrl(QUrl::fromLocalFile(folder), this);
        return;
    }
    beep();
    myMsg::Box(QStringLiteral("Folder not found..."), QString(), QString(), myMsg::kOk, false, this);
}
