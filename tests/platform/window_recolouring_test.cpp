/*
 * Checks how a colour scheme and a font size travel from global settings to real widgets. The
 * fixture builds windows with labels and registers some of them under a role in WindowToggles; Set
 * then chooses a scheme, RefreshAllWindows applies it, and the role decides which windows keep
 * their own background. Controls that draw themselves are reached through invokable calls, so
 * small recording widgets note what they are given. The scheme, the text colour switches and the
 * deactivated flag are global, and are reset around each test.
 */
#include "platform/window_recolouring.h"
#include "platform/window_toggles.h"
#include "services/desktop/desktop_services.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "state/win_schemes.h"
#include "state/window_colours.h"
#include "state/window_settings.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

// A drawn status display as the main window will have: it takes its colour
// and its text size through invokable calls.
class StatusCanvas : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Appends instead of overwriting, so a test can tell one call from several. A widget without
    // this method takes the status colour in its palette, so renaming it would change the path
    // under test.
    Q_INVOKABLE void setColor(const QColor& colour) { colours << colour; }
    Q_INVOKABLE void updateTextSize(int size) { sizes << size; }
    QList<QColor> colours;
    QList<int> sizes;
};

// A control that draws captions of its own on the window's background, as
// the sliders do: it takes their colour through an invokable call.
class CaptionControl : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    Q_INVOKABLE void setLabelColor(const QColor& colour) { colours << colour; }
    QList<QColor> colours;
};

namespace {

using namespace WinSchemes;
using namespace WindowRecolouring;
using WindowToggles::ProgramWindow;

// Scheme 0's background and status display colour. QColor built from a plain RGB number ignores
// the alpha byte, so both are opaque.
const QColor kDefaultBack(0x979797);
const QColor kDefaultStatus(0xF8FFE5);

class WindowRecolouringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        // Reports are gathered instead of shown, so a test can check that there were none. The
        // lambda holds this fixture and must not outlive it; TearDown resets the reporter.
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
        DesktopServices::install();
        // The resets come first, so that the schemes from Initialize and the flags set after it
        // are what each test starts from.
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
        resetModuleState();
        WinSchemes::Initialize();
        WinSchemes::deactivated = false;
        // Labels start out black or white according to their background. Tests of the user's text
        // colour turn both switches round together.
        useBWtextOnly = true;
        useUserTextColorOnly = false;
    }
    void TearDown() override
    {
        // The slots hold bare pointers to the windows, so they are emptied before the windows are
        // destroyed.
        for (ProgramWindow w : { ProgramWindow::Main, ProgramWindow::PictureWindow, ProgramWindow::Colors,
                 ProgramWindow::PictureList, ProgramWindow::Schedule })
            WindowToggles::setWindowSlot(w, {});
        windows.clear();
        WinSchemes::deactivated = false;
        resetModuleState();
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
        ErrorReporter::resetForTests();
    }

    // A window with a background of its own, an enabled and a disabled label.
    QWidget* window(const QColor& own, ProgramWindow* role = nullptr)
    {
        // The vector owns the window, and the window owns its labels. The returned pointer stays
        // valid when the vector grows, because only the unique_ptr moves.
        windows.push_back(std::make_unique<QWidget>());
        QWidget* w = windows.back().get();
        auto* layout = new QVBoxLayout(w);
        auto* label = new QLabel(QStringLiteral("Volume"), w);
        label->setObjectName(QStringLiteral("enabledLabel"));
        auto* off = new QLabel(QStringLiteral("Tempo"), w);
        off->setObjectName(QStringLiteral("disabledLabel"));
        off->setEnabled(false);
        layout->addWidget(label);
        layout->addWidget(off);
        // Marks the window as having a background of its own before the colour is given.
        SetHasBackColor(w, true);
        SetBackColor(w, own);
        w->resize(200, 120);
        w->show();
        // Only the lookup is filled in. The start and shut-down calls stay empty, as these tests
        // neither open nor close a window through its slot.
        if (role != nullptr)
            WindowToggles::setWindowSlot(*role, { [w] { return w; }, {}, {} });
        return w;
    }
    static QColor label(QWidget* w, const char* name, QPalette::ColorGroup group = QPalette::Active)
    {
        // The result of findChild is used unchecked, so the name must be one that window() gave to
        // a label.
        return w->findChild<QLabel*>(QLatin1String(name))->palette().color(group, QPalette::WindowText);
    }
    static StatusCanvas* canvas(QWidget* w, const char* name)
    {
        auto* c = new StatusCanvas(w);
        c->setObjectName(QLatin1String(name));
        return c;
    }

    std::vector<std::unique_ptr<QWidget>> windows;
    QStringList reported;
};

TEST_F(WindowRecolouringTest, NothingBeforeASchemeIsSet)
{
    QWidget* w = window(Qt::red);
    RefreshAllWindows();
    EXPECT_EQ(BackColor(w), QColor(Qt::red));
}

TEST_F(WindowRecolouringTest, EveryWindowTakesTheSchemeButThePictureAndColoursWindows)
{
    // Named variables, because window() takes the role by pointer, where null means a window
    // without a role.
    ProgramWindow mainRole = ProgramWindow::Main, sceneRole = ProgramWindow::PictureWindow,
                  coloursRole = ProgramWindow::Colors;
    QWidget* plain = window(Qt::red);
    QWidget* main = window(Qt::red, &mainRole);
    StatusCanvas* marquee = canvas(main, "Marquee");
    StatusCanvas* line1 = canvas(main, "MoodInfoCanvasLine1");
    auto* bottom = new QWidget(main);
    bottom->setObjectName(QStringLiteral("GWbottomCanvas"));
    auto* progress = new QWidget(main); // no setColor: takes the colour in its palette
    progress->setObjectName(QStringLiteral("MoodProgressbarCanvas"));
    QWidget* scene = window(Qt::darkGreen, &sceneRole);
    StatusCanvas* sceneInfo = canvas(scene, "SceneInfoCanvas");
    QWidget* colours = window(QColor(0x202020), &coloursRole);
    windows.push_back(std::make_unique<QWidget>()); // no background of its own
    QWidget* bare = windows.back().get();
    bare->setPalette(QPalette(Qt::yellow));

    // The canvases below expect exactly one colour each after these two calls, so only one of the
    // calls may reach them.
    Set(0); // "default": background 979797, status display F8FFE5
    RefreshAllWindows();

    EXPECT_EQ(BackColor(plain), kDefaultBack);
    EXPECT_EQ(BackColor(main), kDefaultBack);
    // The bottom strip is a shade lighter than the window around it: A9 is 169, against 151 for
    // 97.
    EXPECT_EQ(BackColor(bottom), QColor(0xA9A9A9));
    EXPECT_EQ(marquee->colours, QList<QColor> { kDefaultStatus });
    EXPECT_EQ(line1->colours, QList<QColor> { kDefaultStatus });
    EXPECT_EQ(progress->palette().color(QPalette::Window), kDefaultStatus);
    // The picture window keeps its background, yet the info canvas inside it still takes the
    // scheme's status colour.
    EXPECT_EQ(BackColor(scene), QColor(Qt::darkGreen));
    EXPECT_EQ(sceneInfo->colours, QList<QColor> { kDefaultStatus });
    EXPECT_EQ(BackColor(colours), QColor(0x202020));
    EXPECT_EQ(label(colours, "enabledLabel"), QColor(Qt::white)); // on its own dark background
    EXPECT_EQ(label(plain, "enabledLabel"), QColor(Qt::black)); // luminance 151
    EXPECT_EQ(bare->palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(WindowRecolouringTest, LabelsKeepTheirColourWhileInactiveAndDisabledOnesGrey)
{
    QWidget* w = window(kDefaultBack);
    SetLabelControlsColor(w);
    // Taken from the application's palette, because the grey of disabled text depends on the style
    // and platform.
    const QColor disabled = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    EXPECT_EQ(label(w, "enabledLabel"), QColor(Qt::black));
    EXPECT_EQ(label(w, "enabledLabel", QPalette::Inactive), QColor(Qt::black));
    // This reads the Active group of a disabled label, so the grey has to be set there too and not
    // just in the Disabled group.
    EXPECT_EQ(label(w, "disabledLabel"), disabled);
    EXPECT_EQ(label(w, "disabledLabel", QPalette::Disabled), disabled);
    useBWtextOnly = false;
    useUserTextColorOnly = true;
    // With useUserTextColorOnly on, this entry is the text colour the enabled label should get.
    // The background 4C4C4C is 76 of 255 in each channel, about 0.30 away from black.
    CurrentColors[3] = QColor(Qt::black);
    SetBackColor(w, QColor(0x4C4C4C));
    SetLabelControlsColor(w);
    EXPECT_EQ(label(w, "enabledLabel"), QColor(Qt::black)); // "User": distance above 0.15
    EXPECT_EQ(label(w, "disabledLabel"), disabled);
}

// A caption a control draws itself follows the scheme as the labels do, on
// a dark window as on a light one, wherever the control sits in the window.
TEST_F(WindowRecolouringTest, CaptionsDrawnByControlsTakeTheLabelsColour)
{
    QWidget* w = window(Qt::red);
    auto* caption = new CaptionControl(w);
    auto* panel = new QWidget(w);
    // A child of the panel and not of the window, so a search of direct children alone would pass
    // it by.
    auto* inner = new CaptionControl(panel);
    auto* off = new CaptionControl(w);
    off->setEnabled(false); // shows its disabled look itself
    useBWtextOnly = false;
    useUserTextColorOnly = true;
    const struct {
        int scheme;
        QColor text;
    } cases[] = { { 15, QColor(0xFFFF00) }, { 0, QColor(Qt::black) } }; // "TwiNight" on 0001CD, "default"
    // The dark scheme comes first and the light one after it, so the second round also shows that
    // black replaces the yellow already given.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        caption->colours.clear();
        inner->colours.clear();
        off->colours.clear();
        Set(c.scheme);
        RefreshAllWindows();
        ASSERT_EQ(label(w, "enabledLabel"), c.text);
        EXPECT_EQ(caption->colours, QList<QColor> { c.text });
        EXPECT_EQ(inner->colours, QList<QColor> { c.text });
        // The disabled control is given the normal text colour, where a disabled label would get
        // the palette's grey.
        EXPECT_EQ(off->colours, QList<QColor> { c.text });
    }
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(WindowRecolouringTest, BackgroundAppLightensEverySchemeColour)
{
    QWidget* w = window(Qt::red);
    Set(0);
    WinSchemes::deactivated = true;
    RefreshAllWindows();
    const QColor shown = BackColor(w);
    // The value of 979797 is 151 / 255, about 0.592, so the lightened background should be near
    // 0.792, which is 202 of 255. One step of an 8-bit channel is about 0.004, and the tolerance
    // leaves room for that rounding.
    EXPECT_NEAR(shown.valueF(), kDefaultBack.valueF() + 0.2, 0.005);
    // Qt paints a window without focus from the Inactive group, so both groups must carry the
    // lighter colour.
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        EXPECT_EQ(w->palette().color(group, QPalette::Window), shown);
    EXPECT_EQ(label(w, "enabledLabel"), QColor(51, 51, 51)); // black lightened: value 0.2
    // The exact scheme colour has to come back, so that going to the background again and again
    // does not make the windows paler each time.
    WinSchemes::deactivated = false;
    RefreshAllWindows();
    EXPECT_EQ(BackColor(w), kDefaultBack);
}

TEST_F(WindowRecolouringTest, ApplicationStateDrivesTheLighterColours)
{
    QWidget* w = window(Qt::red);
    Set(0);
    const QMetaObject::Connection connection = FollowApplicationState();
    // The signal is sent by hand and the checks follow at once, so the handler has to finish its
    // work within the emit.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(WinSchemes::deactivated);
    EXPECT_NE(BackColor(w), kDefaultBack);
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(WinSchemes::deactivated);
    EXPECT_EQ(BackColor(w), kDefaultBack);
    // The application object outlives this test, and a connection left on it would recolour
    // windows in the tests that follow.
    QObject::disconnect(connection);
}

TEST_F(WindowRecolouringTest, FontSizeReachesTheListsAndTheFirstColumn)
{
    ProgramWindow mainRole = ProgramWindow::Main, scheduleRole = ProgramWindow::Schedule;
    QWidget* main = window(kDefaultBack, &mainRole);
    auto* moods = new QTableView(main);
    moods->setObjectName(QStringLiteral("MoodsListbox"));
    // The view does not own its model. This one is destroyed at the end of the test, before the
    // view, which then goes back to having no model.
    QStandardItemModel model(3, 6);
    moods->setModel(&model);
    // The header's usual minimum depends on the style and could be wider than 25, which would hide
    // the width being checked.
    moods->horizontalHeader()->setMinimumSectionSize(1);
    StatusCanvas* line1 = canvas(main, "MoodInfoCanvasLine1");
    QWidget* schedule = window(kDefaultBack, &scheduleRole);
    StatusCanvas* events = canvas(schedule, "eventList");
    schedule->hide();

    struct Case {
        int size, column, row;
    };
    // The column is 2.5 times the font size: 10 gives 25 and 12 gives 30. Two sizes show that the
    // values follow the setting.
    for (const Case c : { Case { 10, 25, 18 }, Case { 12, 30, 22 } }) {
        globalFontSize = c.size;
        UpdateFontSize();
        EXPECT_EQ(moods->columnWidth(0), c.column);
        // The width goes both to the view and to the kept list of widths, and the two must agree.
        EXPECT_EQ(MainWindowSettings::ColumnWidth.at(0), c.column);
        EXPECT_EQ(ListboxRowHeight, c.row);
        // Pixels, as the lists count their sizes: a point size would grow the text.
        EXPECT_EQ(moods->font().pixelSize(), c.size);
        EXPECT_EQ(line1->sizes.last(), c.size);
    }
    EXPECT_TRUE(events->sizes.isEmpty()); // the closed schedule window is left closed
    EXPECT_FALSE(schedule->isVisible());
}

} // namespace

#include "window_recolouring_test.moc"
