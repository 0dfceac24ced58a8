#include "program_windows.h"

#include "controls/sliders/super_slider.h"
#include "platform/toolbar/selectable_toolbar_item.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/editor/instrument_page.h"
#include "windows/editor/shared_page.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QStackedWidget>
#include <QToolBar>

#include <algorithm>
#include <map>
#include <vector>

namespace {

class DrawnTextsTest : public ProgramWindowsFixture {
protected:
    // The slider drawn on white, without the window's background.
    static QImage drawn(SuperSlider* slider)
    {
        QImage shot(slider->size(), QImage::Format_ARGB32);
        shot.fill(Qt::white);
        slider->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        return shot;
    }
    static bool ink(const QColor& c) { return c.valueF() < 0.5; }

    static SuperSlider* slider(QWidget* window, const QString& name)
    {
        for (SuperSlider* s : window->findChildren<SuperSlider*>())
            if (s->accessibleName() == name)
                return s;
        return nullptr;
    }
};

// The piano keyboard's sliders draw the ticks their forms ask for: 11 for
// the velocity, 12 for the musical key (one per key), 8 for the octave.
TEST_F(DrawnTextsTest, ThePianoKeyboardsSlidersDrawTheirTicks)
{
    QWidget* piano = pianoKeyboard();
    bringToFront(piano);
    const struct {
        const char* name;
        int ticks;
    } cases[] = { { "Velocity", 11 }, { "Musical Key", 12 }, { "Octave", 8 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SuperSlider* s = slider(piano, QString::fromLatin1(c.name));
        ASSERT_NE(s, nullptr);
        const QImage shot = drawn(s);
        // Every tick is a short line just under the track.
        const int row = s->model().TickTop + 1;
        int ticks = 0;
        for (int x = 1; x < shot.width(); ++x)
            ticks += ink(shot.pixelColor(x, row)) && !ink(shot.pixelColor(x - 1, row)) ? 1 : 0;
        EXPECT_EQ(ticks, c.ticks);
    }
}

// The mood editor's whole-note and base-octave sliders show the value
// bubble over the thumb, as the other sliders do; the whole-note slider's
// last number ("10") stays clear of the slider's edge.
TEST_F(DrawnTextsTest, TheEditorsWholeNoteAndOctaveSlidersShowTheirValue)
{
    auto* editorWindow = static_cast<EditMoodsWindow*>(moodEditor());
    bringToFront(editorWindow);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        InstrumentPage* page = editorWindow->instrumentPage;
        for (UndoableSuperSlider* s : { page->NoteTimeSuperSlider[i], page->OctaveSuperSlider[i] }) {
            SCOPED_TRACE(qPrintable(s->model().Label));
            s->model().cursorIn = true;
            const QImage shot = drawn(s);
            s->model().cursorIn = false;
            int bubble = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    bubble += shot.pixelColor(x, y) == QColor(0xD0, 0xD0, 0xD0) ? 1 : 0;
            EXPECT_GT(bubble, 20);
        }
        SuperSlider* wholeNote = page->NoteTimeSuperSlider[i];
        const QImage shot = drawn(wholeNote);
        for (int y = wholeNote->model().TickBottom; y < shot.height(); ++y)
            EXPECT_FALSE(ink(shot.pixelColor(shot.width() - 1, y))) << "row " << y;
    }
}

// The twelve names of the musical keys under the key slider, each centred
// under the slider's thumb at its key (as the screen shows both, at the
// program's two common scale factors), in the piano keyboard and on the
// editor's Shared Instrument Settings page.
class KeyNamesTest : public DrawnTextsTest, public ::testing::WithParamInterface<int> {
protected:
    // Qt reads the scale factor once, as the application starts: a test at
    // another scale than this program's runs again in a program of its own
    // at that scale. True when it ran there (its result is this test's).
    bool ranAtItsScale()
    {
        const int scale = GetParam();
        if (qRound(qApp->devicePixelRatio()) == scale)
            return false;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        for (const char* name : { "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_OUTPUT" })
            env.remove(QLatin1String(name));
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=%1.%2")
                    .arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name())) });
        EXPECT_TRUE(run.waitForFinished(120000));
        const QByteArray output = run.readAll();
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return true;
    }

    // Where the slider draws the middle of its thumb at value v, in its
    // parent's coordinates: the columns where the slider drawn at v differs
    // from it drawn at two values a third and two thirds of its range away.
    static double thumbMiddle(SuperSlider* slider, int v)
    {
        const SliderModel& m = slider->model();
        const int span = m.Maximum - m.Minimum + 1;
        const int before = slider->value();
        const auto drawnAt = [slider](int value) {
            slider->SetValue(value);
            return slider->grab().toImage();
        };
        const QImage at = drawnAt(v);
        const QImage other = drawnAt(m.Minimum + (v - m.Minimum + span / 3) % span);
        const QImage third = drawnAt(m.Minimum + (v - m.Minimum + 2 * span / 3) % span);
        slider->SetValue(before);
        int first = -1;
        int last = -1;
        for (int x = 0; x < at.width(); ++x)
            for (int y = 0; y < at.height(); ++y)
                if (at.pixel(x, y) != other.pixel(x, y) && at.pixel(x, y) != third.pixel(x, y)) {
                    first = first < 0 ? x : first;
                    last = x;
                }
        EXPECT_GE(first, 0) << "no thumb drawn at " << v;
        return slider->x() + (first + last + 1) / 2.0 / at.devicePixelRatio();
    }

    // The middles of the names the label draws, left to right, in its
    // parent's coordinates: its columns with ink, split into `count` names
    // at the widest gaps between them. Empty when fewer are drawn apart.
    static std::vector<double> nameMiddles(QLabel* label, int count)
    {
        const QImage shot = label->grab().toImage();
        std::map<QRgb, int> colours;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                ++colours[shot.pixel(x, y)];
        const QRgb background = std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) {
            return a.second < b.second;
        })->first;
        std::vector<bool> ink(size_t(shot.width()), false);
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 0; y < shot.height(); ++y)
                ink[size_t(x)] = ink[size_t(x)] || std::abs(qGray(shot.pixel(x, y)) - qGray(background)) > 90;
        // Runs of ink: [start, end).
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < shot.width(); ++x) {
            if (!ink[size_t(x)])
                continue;
            if (!runs.empty() && runs.back().second == x)
                runs.back().second = x + 1;
            else
                runs.push_back({ x, x + 1 });
        }
        if (int(runs.size()) < count)
            return {};
        // The gaps after each run but the last, widest first (the leftmost
        // of equal ones); the count - 1 widest part the names.
        std::vector<size_t> gaps(runs.size() - 1);
        for (size_t i = 0; i < gaps.size(); ++i)
            gaps[i] = i;
        std::stable_sort(gaps.begin(), gaps.end(), [&runs](size_t a, size_t b) {
            return runs[a + 1].first - runs[a].second > runs[b + 1].first - runs[b].second;
        });
        gaps.resize(size_t(count - 1));
        std::sort(gaps.begin(), gaps.end());
        std::vector<double> middles;
        int start = runs.front().first;
        for (size_t i = 0; i <= gaps.size(); ++i) {
            const int end = i < gaps.size() ? runs[gaps[i]].second : runs.back().second;
            middles.push_back(label->x() + (start + end) / 2.0 / shot.devicePixelRatio());
            if (i < gaps.size())
                start = runs[gaps[i] + 1].first;
        }
        return middles;
    }

    static void expectNamesUnderTheThumbs(SuperSlider* slider, QLabel* names)
    {
        ASSERT_NE(slider, nullptr);
        ASSERT_NE(names, nullptr);
        ASSERT_EQ(names->parentWidget(), slider->parentWidget());
        const QStringList keys = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        ASSERT_EQ(slider->model().Maximum - slider->model().Minimum + 1, keys.size());
        const std::vector<double> middles = nameMiddles(names, int(keys.size()));
        ASSERT_EQ(middles.size(), size_t(keys.size())) << "the names run together";
        for (int k = 0; k < keys.size(); ++k) {
            SCOPED_TRACE(keys[k].toStdString());
            EXPECT_NEAR(middles[size_t(k)], thumbMiddle(slider, slider->model().Minimum + k), 2.0);
        }
    }
};

TEST_P(KeyNamesTest, EachKeysNameStandsUnderTheThumbAtThatKey)
{
    if (ranAtItsScale())
        return;
    // The piano keyboard (Ctrl+7).
    QWidget* piano = pianoKeyboard();
    bringToFront(piano);
    SuperSlider* key = slider(piano, QStringLiteral("Musical Key"));
    QLabel* keys = nullptr;
    for (QLabel* l : piano->findChildren<QLabel*>())
        if (l->accessibleName() == QLatin1String("Keys"))
            keys = l;
    {
        SCOPED_TRACE("the piano keyboard");
        expectNamesUnderTheThumbs(key, keys);
    }

    // The editor (Ctrl+2), its Shared Instrument Settings page chosen on its
    // toolbar.
    auto* editorWindow = static_cast<EditMoodsWindow*>(moodEditor());
    bringToFront(editorWindow);
    QWidget* pageButton = editorWindow->toolbar->widgetForAction(editorWindow->EditToolbarItem[1]);
    ASSERT_NE(pageButton, nullptr);
    QTest::mouseClick(pageButton, Qt::LeftButton);
    ASSERT_EQ(editorWindow->PagePanel1->currentIndex(), 1);
    SCOPED_TRACE("the editor's Shared Instrument Settings");
    expectNamesUnderTheThumbs(editorWindow->sharedPage->KeySuperSlider, editorWindow->sharedPage->KeysLabel);
}

INSTANTIATE_TEST_SUITE_P(AtScale, KeyNamesTest, ::testing::Values(1, 2),
    [](const ::testing::TestParamInfo<int>& scale) { return "x" + std::to_string(scale.param); });

} // namespace
