#include "program_windows.h"

#include "controls/sliders/super_slider.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/editor/instrument_page.h"

#include <QImage>
#include <QPainter>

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

} // namespace
