#include "app/info_windows/startup_message_window.h"

#include "controls/drawn/logo_canvas.h"
#include "services/desktop/window_stacking.h"
#include "services/desktop/window_keyboard.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace {

// The panel's colour and how far its brightness falls from top to bottom.
const QColor kPanelColour(0x66, 0xFF, 0xFF);
constexpr double kShadingAmount = 0.25;

} // namespace

InitMsgWindow::InitMsgWindow(QWidget* parent)
    : QWidget(parent,
          Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
              | Qt::WindowMinimizeButtonHint)
{
    setWindowTitle(QStringLiteral("Startup"));
    setFixedSize(230, 200);
    setAccessibleName(QStringLiteral("Startup"));

    m_logo = new LogoCanvas(this);
    m_logo->setObjectName(QStringLiteral("GlimWaverLogoCanvas"));
    m_logo->setGeometry(51, 46, 128, 128);

    m_version = new QLabel(QStringLiteral("Version 4.9.6.1"), this);
    m_version->setObjectName(QStringLiteral("VersionLabel"));
    m_version->setGeometry(0, 180, 230, 15);
    m_version->setFont(PixelFont(font(), 12, false, true));
    m_version->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // Carriage return in the original text; a line feed breaks the label.
    m_pleaseWait = new QLabel(QStringLiteral("Please wait while\nGlimWaver takes flight..."), this);
    m_pleaseWait->setObjectName(QStringLiteral("PleaseWaitText"));
    m_pleaseWait->setGeometry(0, 5, 230, 35);
    m_pleaseWait->setFont(PixelFont(font(), 14, true, true));
    m_pleaseWait->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pleaseWait->setWordWrap(true);

    for (QLabel* label : { m_version, m_pleaseWait }) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
        label->setFocusPolicy(Qt::NoFocus);
    }
    // No controls: the window itself has the focus; the menu bar's keys act
    // here.
    WindowKeyboard::setUp(this, { .menuKeys = true });
}

QPoint InitMsgWindow::CentredOn(const QSize& screen, const QSize& window)
{
    return { (screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2 };
}

void InitMsgWindow::openAndShow()
{
    GlobalMethods::SetWindowAlpha(this, 0.75);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr)
        move(screen->geometry().topLeft() + CentredOn(screen->geometry().size(), size()));
    m_version->setText(QStringLiteral("Version 4.9.9.6"));
    show();
    repaint();
}

void InitMsgWindow::paintEvent(QPaintEvent*)
{
    // A vertical gradient of the panel colour: its value falls by the
    // shading amount from the first row to the last.
    QPainter p(this);
    const int rows = height();
    const double hue = kPanelColour.hsvHueF();
    const double saturation = kPanelColour.hsvSaturationF();
    const double start = kPanelColour.valueF();
    for (int y = 0; y < rows; ++y) {
        const double value = std::clamp(start - kShadingAmount * y / std::max(1, rows - 1), 0.0, 1.0);
        p.fillRect(0, y, width(), 1, QColor::fromHsvF(hue, saturation, value));
    }
}
