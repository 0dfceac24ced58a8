#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

class QLabel;
class LogoCanvas;

// The small floating "Startup" window that asks the user to wait while the
// program loads: a shaded cyan background, "Please wait while" over
// "GlimWaver takes flight...", the logo and the version. The start-up shows
// it before loading and closes it once the sound engine is up; it is not
// used again. Main thread only.
class InitMsgWindow : public QWidget {
    Q_OBJECT
public:
    explicit InitMsgWindow(QWidget* parent = nullptr);

    // The window's opening: 75 % opacity, centred on the main screen, the
    // version line filled; then shown and drawn at once, since loading keeps
    // the event loop busy until the window closes.
    void openAndShow();

    // The top-left corner that centres a window of size window on a screen
    // of size screen (whole pixels, fractions dropped).
    static QPoint CentredOn(const QSize& screen, const QSize& window);

    QLabel* VersionLabel() const { return m_version; }
    QLabel* PleaseWaitText() const { return m_pleaseWait; }
    LogoCanvas* GlimWaverLogoCanvas() const { return m_logo; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LogoCanvas* m_logo;
    QLabel* m_version;
    QLabel* m_pleaseWait;
};
