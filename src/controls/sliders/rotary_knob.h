#pragma once

#include "controls/sliders/knob_model.h"
#include "controls/widgets/widget_accessibility.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <memory>

class QPainter;

// The program's rotary knob: the KnobModel behind a QWidget that maps Qt's
// mouse, wheel, key and enter/leave events onto it and paints the arc of
// ticks, the turned knob, the label above, the value below and, while it has
// the keyboard focus, the focus mark round its dial. The keys step it as the
// wheel does (ControlKeys::valueSteps). Owners set the model's settings
// through model() and then open the knob (Open(), or the first show does it),
// which derives the angles and shapes and leaves the value unset
// (KnobModel::kNoValue) until the owner's Opened handler sets it. Events
// reach owners as signals over direct connections. Main thread only.
class RotaryKnob : public QWidget, public AccessibleWidgetInfo {
    Q_OBJECT

public:
    explicit RotaryKnob(QWidget* parent = nullptr);
    ~RotaryKnob() override;

    KnobModel& model();
    const KnobModel& model() const;

    double Value() const { return model().Value; }
    void SetValue(double v) { model().SetValue(v); }
    bool userChanged() const { return model().userChanged; }

    // Colour of a knob drawn from shapes (useRealKnob off).
    QColor knobColor = ControlKnobGrey();

    // Derives the working state and builds the knob and tick shapes, then
    // raises Opened. Safe to call again after the settings changed.
    void Open();
    bool isOpened() const { return m_opened; }

    // The text below the knob.
    QString Caption() const { return model().caption(); }
    // The colour ticks and texts are drawn in now.
    QColor textColour() const;
    // The tick shape, in pixels, pointing straight down from its origin.
    const QPainterPath& tickShape() const { return m_tick; }

    QSize sizeHint() const override { return { 60, 66 }; }

    static QColor ControlKnobGrey() { return QColor(64, 64, 64); }

    // What a screen reader hears and does, as for the slider: the label, the
    // caption below the knob, the number it draws with its range (see
    // KnobModel::drawnNumber); setting it turns the knob there, increase and
    // decrease are wheel notches. A pan knob draws no number: its side and
    // how far to it are read in words, in its name as well ("Pan: 20
    // left"), since Qt's AT-SPI bridge passes a value on as a number only.
    QAccessible::Role accessibleRole() const override { return QAccessible::Dial; }
    QString accessibleText() const override { return QStringLiteral("Knob"); }
    QString accessibleCaption() const override { return model().Label; }
    QString accessibleValue() const override { return model().isPan() ? model().panText() : Caption(); }
    bool accessibleRange(double& value, double& minimum, double& maximum) const override;
    double accessibleStep() const override { return model().drawnStep(); }
    bool setAccessibleNumber(double value) override;
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString& name) override;

Q_SIGNALS:
    void ValueChanged();
    void Opened();
    void MouseEnter();
    void MouseExit();
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);
    void MouseWheel(int x, int y, int deltaX, int deltaY);

protected:
    virtual void baseValueChanged() { Q_EMIT ValueChanged(); }
    virtual void baseMouseDown(int x, int y) { Q_EMIT MouseDown(x, y); }
    virtual void baseMouseEnter() { Q_EMIT MouseEnter(); }
    virtual void baseMouseExit() { Q_EMIT MouseExit(); }

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void makeKnob();
    void makeTick();

    class Hooks;
    std::unique_ptr<Hooks> m_model;
    QImage m_knob;
    QPainterPath m_tick;
    bool m_opened = false;
    bool m_pressed = false;
    QPoint m_wheelRest;
};
