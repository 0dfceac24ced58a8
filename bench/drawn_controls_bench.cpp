// Painting cost of the drawn controls: one button's repaint (its face is
// rebuilt on every paint), a panel of 20 buttons, and the information ticker
// with its marquee panel, stepped and repainted as the marquee timer does;
// and the main window's two information lines in a shown window, a tick's
// steps and the repaint they ask for (no display server: offscreen).
#include "controls/drawn/button_canvas.h"
#include "controls/drawn/scrolling_text_canvas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>

namespace {

QImage target(const QWidget& w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void BM_OneButtonRepaint(benchmark::State& state)
{
    ButtonCanvas button;
    button.btnType = static_cast<int>(state.range(0));
    button.btnShape = 1;
    button.TextLabel = QStringLiteral("Shuffle");
    button.resize(static_cast<int>(state.range(1)), 24);
    QImage image = target(button);
    for (auto _ : state) {
        button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
}
// A transport symbol and a text button.
BENCHMARK(BM_OneButtonRepaint)->Args({ 2, 24 })->Args({ 5, 80 })->Unit(benchmark::kMicrosecond);

void BM_PanelOf20Buttons(benchmark::State& state)
{
    QWidget panel;
    panel.resize(20 * 34, 30);
    for (int i = 0; i < 20; ++i) {
        auto* b = new ButtonCanvas(&panel);
        b->btnType = i % 10;
        b->btnShape = i % 2;
        b->TextLabel = QStringLiteral("Button %1").arg(i);
        b->ButtonType = i % 3;
        b->setGeometry(i * 34, 2, 30, 26);
    }
    QImage image = target(panel);
    for (auto _ : state) {
        panel.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PanelOf20Buttons)->Unit(benchmark::kMicrosecond);

void BM_TickerStepAndPaint(benchmark::State& state)
{
    MarqueeCanvas marquee;
    marquee.resize(172, 44);
    marquee.setColor(QColor(0x28, 0x48, 0x70));
    auto* ticker = new ScrollingTextCanvas(&marquee);
    ticker->setGeometry(10, 6, 152, 14);
    ticker->Bold = false;
    ticker->setColor(QColor(0x28, 0x48, 0x70));
    ticker->setText({ QStringLiteral("Rain Forest (key of C) with a line wider than the ticker"),
        QStringLiteral("Piano, Strings, Flute") });
    ticker->setTime({ 0.1, 0.1 });
    QImage image = target(marquee);
    for (auto _ : state) {
        ticker->Update();
        marquee.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_TickerStepAndPaint)->Unit(benchmark::kMicrosecond);

// Counts the paint events of the widgets it watches.
class PaintCount : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    long paints = 0;
};

void BM_ShownInformationLinesTick(benchmark::State& state)
{
    // Laid out and filled as the main window's: a line that scrolls and a
    // short one that rolls in over it, and a line that fits alone.
    QWidget window;
    window.resize(400, 60);
    auto* marquee = new MarqueeCanvas(&window);
    marquee->setGeometry(225, 8, 160, 47);
    marquee->setColor(QColor(0xd0, 0xd8, 0xc0));
    ScrollingTextCanvas* lines[2];
    for (int i = 0; i < 2; ++i) {
        lines[i] = new ScrollingTextCanvas(&window);
        lines[i]->setGeometry(229, 11 + 14 * i, 152, 14);
        lines[i]->Bold = false;
        lines[i]->setColor(QColor(0xd0, 0xd8, 0xc0));
    }
    lines[0]->setText({ QStringLiteral("Bells at Evening (key of D#)"),
        QStringLiteral("Tubular bells, Tubular bells, Tubular bells, Celesta") });
    lines[1]->setText({ QStringLiteral("Soundfiles Folder Empty") });
    PaintCount count;
    for (ScrollingTextCanvas* line : lines)
        line->installEventFilter(&count);
    window.show();
    QCoreApplication::processEvents();
    count.paints = 0;
    for (auto _ : state) {
        for (ScrollingTextCanvas* line : lines)
            line->Update();
        QCoreApplication::processEvents();
    }
    state.counters["paint_events_per_tick"]
        = benchmark::Counter(static_cast<double>(count.paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShownInformationLinesTick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
