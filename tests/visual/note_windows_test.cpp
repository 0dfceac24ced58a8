#include "controls/window_timers.h"
#include "core/engine_events.h"
#include "core/library_events.h"
#include "core/sound_settings.h"
#include "engine/mood_sound.h"
#include "engine/timing/carbon_timer.h"
#include "engine/timing/timer_service.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/random.h"
#include "state/window_settings.h"
#include "visual/chime_window.h"
#include "visual/color_grid.h"
#include "visual/color_window.h"

#include "beside_test_program.h"
#include "captured_stderr.h"
#include "oversized_pictures.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QBackingStore>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

// The core's owner of the note windows' switches, on an engine of its own.
struct SoundOwner {
    MoodEngine engine;
    LibraryEvents library;
    SoundSettings settings { engine, library };
};

// A begun note as the engine sends it while the chimes, or the colours, are on.
NoteEvent chimeNote(int velocity)
{
    NoteEvent note = NoteEvent::begun(0, 0, velocity);
    note.chime = true;
    return note;
}
NoteEvent colourNote(int inst, int slot, NoteColour colour)
{
    NoteEvent note = NoteEvent::begun(inst, slot, 100);
    note.colour = colour;
    note.colours = true;
    return note;
}

// The chimes window on virtual time: its timer ticks only when the test
// advances the clock.
class ChimeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) {});
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
        CarbonTimer::setTimerService(&clock);
        timers = std::make_unique<WindowTimers>();
        window = std::make_unique<ChimeWindow>(engine, sound.settings, timers.get());
    }
    void TearDown() override
    {
        window.reset();
        timers.reset();
        CarbonTimer::setTimerService(nullptr);
        ErrorReporter::resetForTests();
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            now += 0.1;
            clock.advanceTo(now + 1e-9);
        }
    }

    VirtualTimerService clock;
    EngineEvents engine;
    SoundOwner sound;
    std::unique_ptr<WindowTimers> timers;
    std::unique_ptr<ChimeWindow> window;
    double now = 0;
};

} // namespace

TEST_F(ChimeWindowTest, ShowsAtItsScalesAndFollowsTheNotesWhileShown)
{
    ChimeWindowSettings::ChimeScale = { 1.0, 1.0 };
    ChimeWindowSettings::ChimeArrangement = 0;
    window->Startup();
    EXPECT_EQ(window->windowTitle(), "Chimes");
    EXPECT_FALSE(window->accessibleName().isEmpty());
    EXPECT_FALSE(window->accessibleDescription().isEmpty());
    EXPECT_EQ(window->size(), QSize(190, 315));
    EXPECT_EQ(ChimeWindowSettings::ChimesFramerate, 10);
    EXPECT_TRUE(window->timerRunning());
    EXPECT_EQ(window->tubePosition(0), QPoint(30, 45));
    EXPECT_EQ(window->topPosition(), QPoint(25, 10));

    Random::shared().Seed(7);
    Q_EMIT engine.NoteChanged(chimeNote(64));
    double force = 0;
    for (double f : window->motion().F)
        force += std::abs(f);
    EXPECT_NEAR(force, 1.0 * (5 * 1.0 + 1) * 64 / 96, 1e-9);
    ticks(2);
    double moved = 0;
    for (double x : window->motion().X)
        moved += std::abs(x);
    EXPECT_GT(moved, 0.0);

    // Hidden: the timer stops and notes push nothing.
    window->hide();
    EXPECT_FALSE(window->timerRunning());
    const ChimeMotion before = window->motion();
    Q_EMIT engine.NoteChanged(chimeNote(127));
    EXPECT_EQ(window->motion().F, before.F);
}

TEST_F(ChimeWindowTest, ResizingSetsTheScalesAndClosingClearsTheSwitch)
{
    sound.settings.setChimesShown(true);
    QSignalSpy told(&sound.settings, &SoundSettings::chimesShownChanged);
    window->Startup();
    window->resize(285, 252);
    EXPECT_DOUBLE_EQ(ChimeWindowSettings::ChimeScale[0], 1.5);
    EXPECT_DOUBLE_EQ(ChimeWindowSettings::ChimeScale[1], 0.8);
    window->close();
    EXPECT_FALSE(sound.settings.chimesShown());
    ASSERT_EQ(told.count(), 1);
    EXPECT_FALSE(told.at(0).at(0).toBool());
    EXPECT_FALSE(window->timerRunning());
    window->Startup();
    EXPECT_EQ(window->size(), QSize(285, 252));
    for (double x : window->motion().X)
        EXPECT_EQ(x, 0.0); // a closed window starts from rest
}

TEST_F(ChimeWindowTest, BadSavedScalesStillGiveAUsableWindow)
{
    for (double bad : { 0.0, -3.0, std::nan(""), 1e300 }) {
        ChimeWindowSettings::ChimeScale = { bad, bad };
        window->Startup();
        EXPECT_GE(window->width(), 128) << bad;
        EXPECT_GE(window->height(), 110) << bad;
        EXPECT_TRUE(std::isfinite(ChimeWindowSettings::ChimeScale[0]));
        EXPECT_GT(ChimeWindowSettings::ChimeScale[0], 0.0);
    }
}

// The pictures are read once per run, so this runs first in its own
// process only when the folder can be set before any window draws; the
// program draws its plain pictures whenever a file is missing or damaged.
TEST_F(ChimeWindowTest, DamagedPicturesGiveAPlainDrawing)
{
    QTemporaryDir dir;
    QFile bad(dir.filePath("Chime tube 1.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    ChimeWindow::setPictureFolder(dir.path());
    window->Startup();
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // A tube is drawn at tube 0's place.
    const QPoint at = window->tubePosition(0) + QPoint(3, 10);
    EXPECT_NE(shot.pixelColor(at), shot.pixelColor(QPoint(2, window->height() - 5)));
    ChimeWindow::setPictureFolder({});
}

namespace {

// Where a tube and the top piece stand at rest at scales 1 and 1: tube i's
// left, in a row and in a circle; every tube's top is at 45, the top piece's
// at 10.
constexpr int kTubeLefts[2][6] = { { 30, 54, 77, 101, 124, 147 }, { 85, 115, 140, 95, 60, 35 } };
constexpr int kTopLefts[2] = { 25, 21 };
constexpr int kTubeTop = 45;

// What the window shows at rest, seen the way a person looks at it: a tube
// hangs by a cord, so eight pixels below its top only the middle column is
// drawn and the backdrop shows on either side (a plain stand-in tube is
// solid there); a little way in from the top piece's corner the backdrop
// shows too (the plain top piece is solid there). In the circle, tubes 0 and
// 3 overlap, so a plain tube 3 would fill in tube 0's side.
struct ChimeLook {
    std::array<bool, 6> tubeHangsByACord {};
    std::array<bool, 6> tubeBodyDrawn {};
    bool topPieceShaped = false;
    bool topPieceDrawn = false;
};

ChimeLook lookAt(const QImage& shot, int arrangement)
{
    const auto backdrop = [&shot](int y) { return shot.pixel(2, y); };
    ChimeLook look;
    const int cordRow = kTubeTop + 8;
    for (int i = 0; i < 6; ++i) {
        const int left = kTubeLefts[arrangement][i];
        look.tubeHangsByACord[i] = shot.pixel(left + 7, cordRow) != backdrop(cordRow)
            && shot.pixel(left + 2, cordRow) == backdrop(cordRow)
            && shot.pixel(left + 12, cordRow) == backdrop(cordRow);
        look.tubeBodyDrawn[i] = shot.pixel(left + 7, kTubeTop + 100) != backdrop(kTubeTop + 100);
    }
    const int top = kTopLefts[arrangement];
    look.topPieceShaped = shot.pixel(top + 8, 16) == backdrop(16);
    for (int y = 10; y < 50 && !look.topPieceDrawn; ++y)
        look.topPieceDrawn = shot.pixel(top + 40, y) != backdrop(y);
    return look;
}

} // namespace

// A new account opens Chimes with the pictures the program is installed
// with (here, those the build drew beside it), in both arrangements, and
// nothing is said about them.
TEST_F(ChimeWindowTest, OpensWithItsPicturesAndNoWarning)
{
    for (int arrangement : { 0, 1 }) {
        SCOPED_TRACE(arrangement);
        ChimeWindow::setPictureFolder({});
        ChimeWindowSettings::ChimeArrangement = arrangement;
        ChimeWindowSettings::ChimeScale = { 1.0, 1.0 };
        testing::internal::CaptureStderr();
        window->Startup();
        const QImage shot = window->grab().toImage();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "");
        const ChimeLook look = lookAt(shot, arrangement);
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(look.tubeHangsByACord[i]) << "tube " << i;
            EXPECT_TRUE(look.tubeBodyDrawn[i]) << "tube " << i;
        }
        EXPECT_TRUE(look.topPieceShaped);
        EXPECT_TRUE(look.topPieceDrawn);
        window->ShutDown();
    }
}

// One picture missing or damaged: that one alone is drawn plain, the
// others as they are, and one warning names it.
TEST_F(ChimeWindowTest, AMissingOrDamagedPictureIsDrawnPlainWithOneWarning)
{
    const QDir built(besideTestProgram(GW_CHIME_PICTURES));
    enum class Fault { Missing, Empty, NotAPicture, CutShort, FarTooLarge };
    struct Case {
        const char* file;
        Fault fault;
        int arrangement;
        int tube; // the tube it draws, or -1 for the top piece
    };
    const Case cases[] = {
        { "Chime tube 1.png", Fault::Missing, 0, 0 },
        { "Chime tube 3.png", Fault::NotAPicture, 1, 2 },
        { "Chime tube 6.png", Fault::Empty, 0, 5 },
        { "Chime tube 2.png", Fault::CutShort, 0, 1 },
        { "Chime Top Linear.png", Fault::CutShort, 0, -1 },
        { "Chime Top Round Square.png", Fault::NotAPicture, 1, -1 },
        { "Chime tube 4.png", Fault::FarTooLarge, 0, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        for (const QString& name : built.entryList({ QStringLiteral("Chime *.png") }, QDir::Files))
            ASSERT_TRUE(QFile::copy(built.filePath(name), dir.filePath(name)));
        ASSERT_EQ(QDir(dir.path()).entryList({ QStringLiteral("Chime *.png") }).size(), 8);
        const QString damaged = dir.filePath(QString::fromLatin1(c.file));
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray whole = file.readAll();
        file.resize(0);
        if (c.fault == Fault::NotAPicture)
            file.write("not a picture");
        else if (c.fault == Fault::CutShort)
            file.write(whole.left(whole.size() / 2));
        else if (c.fault == Fault::FarTooLarge)
            file.write(OversizedPictures::png(30000, 30000));
        file.close();
        if (c.fault == Fault::Missing) {
            ASSERT_TRUE(QFile::remove(damaged));
        }

        ChimeWindow::setPictureFolder(dir.path());
        ChimeWindowSettings::ChimeArrangement = c.arrangement;
        ChimeWindowSettings::ChimeScale = { 1.0, 1.0 };
        testing::internal::CaptureStderr();
        window->Startup();
        const QImage shot = window->grab().toImage();
        // One line, ours: not the decoder's complaint as well.
        const std::vector<std::string> warnings = capturedStderrLines();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.file), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("chime picture"), std::string::npos) << warnings[0];

        const ChimeLook look = lookAt(shot, c.arrangement);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(look.tubeHangsByACord[i], i != c.tube) << "tube " << i;
            EXPECT_TRUE(look.tubeBodyDrawn[i]) << "tube " << i;
        }
        EXPECT_EQ(look.topPieceShaped, c.tube >= 0);
        EXPECT_TRUE(look.topPieceDrawn);
        window->ShutDown();
    }
    ChimeWindow::setPictureFolder({});
}

// A frame draws only the moved pictures' old and new places, on what the
// window already shows: after every frame, what reaches the screen is what a
// whole new drawing of the window gives.
TEST_F(ChimeWindowTest, FramesDrawOnlyWhatMovedAndMatchAWholeDrawing)
{
    Random::shared().Seed(11);
    for (int arrangement : { 0, 1 }) {
        ChimeWindowSettings::ChimeArrangement = arrangement;
        ChimeWindowSettings::ChimeScale = { 1.0, 1.0 };
        window->Startup();
        // What the window shows now, without waiting for the screen's update.
        const auto drawPending = [this] {
            QEvent request(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(window.get(), &request);
        };
        // The platform's show and expose arrive as queued events.
        QCoreApplication::processEvents();
        drawPending();
        for (int frame = 0; frame < 30; ++frame) {
            if (frame % 4 == 0)
                Q_EMIT engine.NoteChanged(chimeNote(120));
            ticks(1);
            drawPending();
            // The offscreen platform keeps the window's surface as an image.
            QPaintDevice* surface = window->backingStore()->paintDevice();
            ASSERT_EQ(surface->devType(), QInternal::Image);
            const QImage shown
                = static_cast<QImage*>(surface)->copy(window->rect()).convertToFormat(QImage::Format_RGB32);
            const QImage whole = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(shown.size(), whole.size());
            ASSERT_TRUE(shown == whole) << "arrangement " << arrangement << ", frame " << frame;
        }
        window->ShutDown();
    }
}

// Mid-animation in both arrangements; with GW_VISUAL_SHOTS set to a folder
// the frames are kept there to look at.
TEST_F(ChimeWindowTest, SwingsMidAnimation)
{
    Random::shared().Seed(3);
    for (int arrangement : { 0, 1 }) {
        ChimeWindowSettings::ChimeArrangement = arrangement;
        ChimeWindowSettings::ChimeScale = { 1.0, 1.0 };
        window->Startup();
        for (int n = 0; n < 6; ++n)
            Q_EMIT engine.NoteChanged(chimeNote(100));
        ticks(3);
        int away = 0;
        for (int i = 0; i < ChimeMotion::kTubes; ++i)
            away += window->tubePosition(i) != chimeLayout(arrangement, 1, 1).tubes[i];
        EXPECT_GT(away, 0);
        const QImage shot = window->grab().toImage();
        if (const QByteArray dir = qgetenv("GW_VISUAL_SHOTS"); !dir.isEmpty())
            shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/chimes-%1.png").arg(arrangement));
    }
}

TEST(ColorGridTest, RowsPitchAndSlots)
{
    const std::array<int, 3> counts { 4, 2, 3 };
    EXPECT_EQ(ColorGrid::rowsFor(counts), 4);
    EXPECT_EQ(ColorGrid::heightFor(20, 4), 94);
    EXPECT_EQ(ColorGrid::pitchFor(50, 4), 9);
    EXPECT_EQ(ColorGrid::pitchFor(30, 4), 6);
    EXPECT_EQ(ColorGrid::heightFor(6, 4), 38);
    EXPECT_EQ(ColorGrid::rowOf(0, 2, counts, 4), 2);
    EXPECT_EQ(ColorGrid::rowOf(1, 5, counts, 4), 1);
    EXPECT_EQ(ColorGrid::rowOf(2, 15, counts, 4), 3); // clamped
    EXPECT_EQ(ColorGrid::rowOf(2, 0, counts, 4), 0); // clamped
    EXPECT_EQ(ColorGrid::rowOf(0, 3, {}, 0), -1); // no mood: no rows
    EXPECT_EQ(ColorGrid::blockWidth(200), 66);
    EXPECT_EQ(ColorGrid::blockWidth(64), 21);
    // Slot counts 10, 10, 10: instrument 1 uses rows 0..5 (slots 10..15).
    const std::array<int, 3> tens { 10, 10, 10 };
    EXPECT_EQ(ColorGrid::rowOf(1, 15, tens, 10), 5);
}

TEST(ColorWindowTest, LaysOutRowsAndPaintsBlocks)
{
    Globals::resetModuleState();
    MainWindowSettings::resetModuleState();
    EngineEvents engine;
    SoundOwner sound;
    ColorWindow window(engine, sound.settings, [] { return std::array<int, 3> { 4, 2, 3 }; });
    ColorWindowSettings::ColorWindowCanvasHeight = 20;
    ColorWindowSettings::ColorWindowWidth = 200;
    window.StartUp();
    EXPECT_EQ(window.windowTitle(), "Mood Colors");
    EXPECT_FALSE(window.accessibleDescription().isEmpty());
    EXPECT_EQ(window.size(), QSize(200, 94));
    EXPECT_EQ(window.rows(), 4);
    EXPECT_EQ(window.rowImage(0).height(), 15);

    Q_EMIT engine.NoteChanged(colourNote(1, 5, NoteColour { 255, 0, 0 }));
    const QImage& row1 = window.rowImage(1);
    EXPECT_EQ(row1.pixelColor(66 + 33, 7), QColor(255, 0, 0));
    EXPECT_EQ(row1.pixelColor(33, 7), QColor(Qt::black));
    Q_EMIT engine.NoteChanged(NoteEvent::ended(1, 5));
    EXPECT_EQ(window.rowImage(1).pixelColor(66 + 33, 7), QColor(Qt::black));

    Q_EMIT engine.NoteChanged(colourNote(0, 0, NoteColour { 80, 200, 255 }));
    Q_EMIT engine.NoteChanged(colourNote(2, 6, NoteColour { 255, 200, 40 }));
    Q_EMIT engine.NoteChanged(colourNote(1, 4, NoteColour { 200, 60, 220 }));
    if (const QByteArray dir = qgetenv("GW_VISUAL_SHOTS"); !dir.isEmpty())
        window.grab().toImage().save(QString::fromLocal8Bit(dir) + QStringLiteral("/colors.png"));

    window.resize(200, 30);
    EXPECT_EQ(window.height(), 38);
    EXPECT_EQ(ColorWindowSettings::ColorWindowCanvasHeight, 6);
}

TEST(ColorWindowTest, NoMoodLaysOutNothingAndIgnoresNotes)
{
    Globals::resetModuleState();
    MainWindowSettings::resetModuleState();
    EngineEvents engine;
    SoundOwner sound;
    ColorWindow window(engine, sound.settings, [] { return std::array<int, 3> {}; });
    window.StartUp();
    EXPECT_EQ(window.rows(), 0);
    Q_EMIT engine.NoteChanged(colourNote(0, 0, NoteColour { 255, 255, 0 }));
    Q_EMIT engine.NoteChanged(NoteEvent::ended(2, 15));
}

TEST(ColorWindowTest, ClosingByHandSwitchesTheColoursOffThroughTheCore)
{
    Globals::resetModuleState();
    MainWindowSettings::resetModuleState();
    EngineEvents engine;
    SoundOwner sound;
    ColorWindow window(engine, sound.settings, [] { return std::array<int, 3> { 4, 2, 3 }; });
    sound.settings.setColoursShown(true);
    QSignalSpy told(&sound.settings, &SoundSettings::coloursShownChanged);
    window.StartUp();
    window.close();
    EXPECT_FALSE(sound.settings.coloursShown());
    ASSERT_EQ(told.count(), 1);
    EXPECT_FALSE(told.at(0).at(0).toBool());
    // A second close of a switched-off window tells nobody.
    window.StartUp();
    window.close();
    EXPECT_EQ(told.count(), 1);
}
