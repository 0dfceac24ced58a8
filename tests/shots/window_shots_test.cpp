// Every window of the program as a user meets it: the program on a fresh
// account and virtual time with two pictures added, mood 0 playing, each
// window (and each of its pages) opened as in the accessibility walk. Each
// test checks that its window opens and draws; with GW_SCREENSHOT_DIR naming
// a folder it also keeps the picture there, named after the window and its
// page ("mood-editor-2.png"): `make screenshots` writes the user guide's
// pictures into docs/images.

#include "../accessibility/program_windows.h"

#include "services/desktop/ui_services.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QSet>
#include <QTest>

namespace {

using namespace ProgramWindows;

// An evening sky over hills, drawn here.
QImage landscape(const QColor& horizon)
{
    QImage picture(640, 480, QImage::Format_RGB32);
    QPainter g(&picture);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor(20, 30, 90));
    sky.setColorAt(1, horizon);
    g.fillRect(picture.rect(), sky);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(30, 60, 40));
    g.drawPolygon(
        QPolygon({ { 0, 480 }, { 0, 330 }, { 180, 250 }, { 360, 340 }, { 520, 270 }, { 640, 320 }, { 640, 480 } }));
    return picture;
}

// The program as a user has it a few seconds after the start, with two
// pictures added through the picture store and the notes passed on to the
// chimes and colours windows, as their Window menu items switch them on.
void prepare(ProgramRig& rig)
{
    ASSERT_TRUE(rig.started);
    rig.program->core().soundSettings().setChimesShown(true);
    rig.program->core().soundSettings().setColoursShown(true);
    QString error;
    ASSERT_TRUE(rig.program->scenes().addPicture(landscape(QColor(240, 150, 90)), QStringLiteral("Dusk"), &error))
        << error.toStdString();
    ASSERT_TRUE(rig.program->scenes().addPicture(landscape(QColor(120, 170, 220)), QStringLiteral("Noon"), &error))
        << error.toStdString();
    rig.timers->advanceTo(rig.timers->now() + 3.0);
    AccessibilityWalk::settle();
}

// "mood editor", page 2 of 3: "mood-editor-2.png"; a window of one view
// has no number.
QString pictureName(const char* window, int page, int pages)
{
    QString name = QString::fromLatin1(window).replace(QLatin1Char(' '), QLatin1Char('-'));
    if (pages > 1)
        name += QStringLiteral("-%1").arg(page + 1);
    return name + QStringLiteral(".png");
}

// The window is shown and draws more than a few colours; its picture is
// kept when a folder is named.
void shoot(QWidget* shown, const QString& name)
{
    ASSERT_NE(shown, nullptr) << name.toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown)) << name.toStdString();
    AccessibilityWalk::settle();
    const QImage picture = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull()) << name.toStdString();
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height() && colours.size() < 3; y += 4)
        for (int x = 0; x < picture.width() && colours.size() < 3; x += 4)
            colours.insert(picture.pixel(x, y));
    EXPECT_GE(colours.size(), 3) << name.toStdString() << " draws nearly nothing";
    const QString folder = qEnvironmentVariable("GW_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + name)) << name.toStdString();
    }
}

class WindowShots : public ::testing::TestWithParam<WindowRow> { };

TEST_P(WindowShots, OpensAndDraws)
{
    const WindowRow& row = GetParam();
    ProgramRig rig;
    prepare(rig);
    const QPointer<QWidget> window = row.open(rig);
    ASSERT_FALSE(window.isNull()) << row.name << " did not open";
    // Two seconds of play in the open window (the chimes swing, the colours fill).
    rig.timers->advanceTo(rig.timers->now() + 2.0);
    AccessibilityWalk::settle();
    const int pages = std::max<int>(1, int(row.pages.size()));
    for (int p = 0; p < pages; ++p) {
        ASSERT_FALSE(window.isNull()) << row.name;
        if (!row.pages.empty())
            row.pages[size_t(p)](window);
        shoot(window, pictureName(row.name, p, pages));
    }
}

INSTANTIATE_TEST_SUITE_P(Program, WindowShots, ::testing::ValuesIn(windows()),
    [](const ::testing::TestParamInfo<WindowRow>& row) {
        QString name = QString::fromLatin1(row.param.name);
        name.remove(QLatin1Char(' '));
        return name.toStdString();
    });

// The main window's small mode, which keeps only the panel.
TEST(WindowShotsSmallMode, MainWindowInSmallMode)
{
    ProgramRig rig;
    prepare(rig);
    rig.window->animateModeSwitch = false;
    MainWindowSettings::WindowSmall = true;
    rig.window->UpdateWindowSmall();
    shoot(rig.window.get(), QStringLiteral("main-window-small.png"));
}

} // namespace
