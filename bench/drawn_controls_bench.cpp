// Painting cost of the drawn controls: one button's repaint (its face is
// rebuilt on every paint), a panel of 20 buttons, and the information ticker
// with its marquee panel, stepped and repainted as the marquee timer does.
#include "controls/drawn/button_canvas.h"
#include "controls/drawn/scrolling_text_canvas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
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
