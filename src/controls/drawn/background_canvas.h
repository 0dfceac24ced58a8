#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class DrawnLook;

// The properties the shaded panel is drawn from.
struct BackgroundPanel {
    QString Label; // first line, centred
    int LabelY = 0; // its baseline
    int TextSize = 9; // pixels
    QString Text; // second line, centred
    bool AutoShade = true; // fill with a gradient
    bool IsEnabled = true; // false: both lines and the frame in the disabled-text colour
    int LabelSize = 0; // pixels; 0 the application's size
    int TextY = 0; // baseline of Text
    bool UseUserColor = false;
    QColor UserColor { Qt::white };
    double ShadingAmount = 0.25;
    int BorderWidth = 0; // frame pen width; 0 no frame
    int CornerRadius = 0; // corner width and height of the plain fill and the frame
    bool UseFillColor = true; // without AutoShade: a plain rounded fill
    bool Bold = false;
};

// Paints the panel into g and returns the fill colour it worked out: the
// own colour as it is, or the scheme's window background as shown (lighter
// in the background). Texts are drawn literally.
QColor paintBackgroundPanel(QPainter& g, const BackgroundPanel& panel, const DrawnLook& look);

// The passive shaded panel behind groups of controls (backgroundcanvas).
// It lets every mouse event through to what lies below. Main thread only.
class backgroundcanvas : public QWidget, public BackgroundPanel {
    Q_OBJECT
public:
    explicit backgroundcanvas(QWidget* parent = nullptr, const DrawnLook* look = nullptr);

    // Text = text, and a redraw.
    virtual void setText(const QString& text);
    // UserColor = colour, and a redraw: how the recolouring gives a panel
    // that fills with its own colour the tint of the window's scheme.
    Q_INVOKABLE void setUserColor(const QColor& colour);
    // The fill colour worked out by the last paint.
    QColor C() const { return m_c; }

    void setLook(const DrawnLook* look);

Q_SIGNALS:
    void Open();
    // After the panel, so a handler can draw on top.
    void Paint(QPainter* g);

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    const DrawnLook* m_look = nullptr;
    QColor m_c { Qt::black };
    bool m_opened = false;
};
