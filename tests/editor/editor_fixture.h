#pragma once

#include "core/glimwaver_core.h"
#include "engine_rig.h"
#include "scripted_asker.h"
#include "services/appearance.h"
#include "state/window_settings.h"
#include "undo/widgets/undo_window.h"
#include "windows/editor/edit_moods_window.h"
#include "windows/editor/instrument_page.h"
#include "windows/editor/shared_page.h"
#include "windows/editor/soundfile_page.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

// The mood editor on the engine rig: the built-in moods, the core, and an
// editor made on demand, as the program makes it. play() starts mood 0.
namespace EditorTest {

// One wheel notch over w, toward (+1) or away from (-1) the user.
inline void notch(QWidget* w, int direction)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120 * direction), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// Turns a knob or slider with the wheel, as a user does, until read() gives
// target (at most 400 notches); one gesture, so one undo entry.
template <class Read>
void turnTo(QWidget* w, double target, Read read)
{
    for (int n = 0; n < 400 && read() != target; ++n)
        notch(w, (read() < target ? 1 : -1) * Appearance::mouseWheelSign);
}

// How far the ink of a picture reaches across and down: its pixels far
// from its most common colour (the face the ink is on).
inline QSize inkSize(const QImage& picture)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y)];
    int ground = 0;
    int most = 0;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            ground = QColor(colour).lightness();
            most = count;
        }
    }
    QRect ink;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (std::abs(picture.pixelColor(x, y).lightness() - ground) > 96)
                ink |= QRect(x, y, 1, 1);
    return ink.size();
}

// The text drawn freely, centred in black on white, in that font.
inline QImage drawnFreely(const QString& text, const QFont& font)
{
    const QSize size = QFontMetrics(font).size(Qt::TextShowMnemonic, text) + QSize(20, 20);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(picture.rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text);
    return picture;
}

class Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorWindowSettings::settings = {};
        MainWindowSettings::settings.WindowDrag = true;
        core.engineStarted();
    }
    void TearDown() override { window.reset(); }

    void play(int mood = 0) { rig.play(mood); }

    // A new editor set up on the highlighted mood (-1: none).
    EditMoodsWindow& open(int highlighted = -1)
    {
        core.moods().setHighlightedRow(highlighted < 0 ? -1 : core.moods().rowInShownTheme(highlighted));
        window = std::make_unique<EditMoodsWindow>(core);
        window->Startup();
        return *window;
    }

    ScriptedAsker asker { [](const Question&) { return 1; } };
    EngineTest::Rig rig { EngineTest::WithoutSound {} };
    GlimWaverCore core;
    EngineTest::SoundOn soundOn { rig, core.engine() };
    std::unique_ptr<EditMoodsWindow> window;
};

} // namespace EditorTest
