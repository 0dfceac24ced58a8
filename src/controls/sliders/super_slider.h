#pragma once

#include "controls/sliders/slider_model.h"
#include "controls/widgets/widget_accessibility.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QPainter;

// The program's own drawn slider: the SliderModel's value and gestures behind
// a QWidget that maps Qt's mouse, wheel, key and enter/leave events onto it
// and paints the track, the thumb with its coloured dot, ticks with digits,
// the caption, the value box and, while it has the keyboard focus, the focus
// mark round its thumb. The keys step it as the wheel does
// (ControlKeys::valueSteps). Owners set the model's settings through model(),
// call TrackSetup() after changing them once the slider has a size, and hear
// its events as signals over direct connections (they read userChanged()
// inside the slot). Main thread only.
class SuperSlider : public QWidget, public AccessibleWidgetInfo {
    Q_OBJECT

public:
    explicit SuperSlider(QWidget* parent = nullptr);
    ~SuperSlider() override;

    SliderModel& model();
    const SliderModel& model() const;

    int value() const { return model().value(); }
    // The value property: rounds and limits, then ValueChanged (always, also
    // when the value stays the same) with userChanged as it was.
    void setValue(int v) { model().setValueProperty(v); }
    // Rounds and limits, raises nothing.
    void SetValue(int v) { model().SetValue(v); }
    void CallValueChanged(int v) { model().CallValueChanged(v); }
    bool userChanged() const { return model().userChanged; }
    void TrackSetup();

    // Text colour for caption and digits when useTextColor is on; otherwise
    // a readable colour for the window's background.
    QColor TextColor = Qt::black;
    bool useTextColor = false;

    // The colour the caption and digits are drawn in now.
    QColor myTextColor() const;
    // The colour a window's recolouring gives the text drawn on the window's
    // background: it becomes TextColor, so a caption the form gave a fixed
    // colour follows the colour scheme as the window's labels do, and the
    // labels placed on the slider take the slider's text colour.
    Q_INVOKABLE void setLabelColor(const QColor& colour);
    // The 11-by-11 thumb picture (made once per TrackSetup).
    const QPixmap& thumbPicture() const { return m_thumb; }

    QSize sizeHint() const override { return { 200, 34 }; }

    // What a screen reader hears and does: the drawn caption, the value as
    // drawn (the value box's text, or the number drawn at the thumb: see
    // SliderModel::drawnNumber), the drawn number with its range; setting it
    // is a click on the track there, increase and decrease are wheel notches.
    // A slider whose owner draws a name for each step beside the track (the
    // key names under a key slider) is read with that name ("D"). The names
    // go from Minimum up; none: the steps are read as numbers.
    void setAccessibleValueNames(const QStringList& names) { m_valueNames = names; }
    // A caption that carries the slider's setting: the caption drawn
    // (model().Label) is made here from the setting's name and its value,
    // "name (value)" ("Save Changes Delay (60 sec)"), or the value alone
    // where the slider has no name of its own ("01:00 (mm:ss)" over a play
    // length's track). The name is heard as the slider's name, the value as
    // its value. A caption written to model().Label directly carries no
    // value: all of it is the name. Repaints.
    void setCaption(const QString& name, const QString& value);
    // The words drawn at the two ends of the track (labels under it,
    // "Tranquil" and "Lively"), heard with the slider's name: "Speed,
    // Tranquil to Lively". Read from the labels as they stand.
    void setAccessibleEnds(const QLabel* low, const QLabel* high);
    QAccessible::Role accessibleRole() const override { return QAccessible::Slider; }
    QString accessibleText() const override { return QStringLiteral("Slider"); }
    QString accessibleCaption() const override;
    QString accessibleEnds() const override;
    QString accessibleValue() const override;
    bool accessibleRange(double& value, double& minimum, double& maximum) const override;
    double accessibleStep() const override { return model().drawnStep(); }
    bool setAccessibleNumber(double value) override;
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString& name) override;

Q_SIGNALS:
    void ValueChanged();
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);
    void MouseDrag(int x, int y);
    void MouseEnter();
    void MouseExit();
    // At the start of every paint, so an owner can draw under the slider.
    void Paint(QPainter* painter);

protected:
    // The base's events on their way to the owner; the undoable slider
    // overrides them to record first.
    virtual void baseValueChanged() { Q_EMIT ValueChanged(); }
    virtual void baseMouseDown(int x, int y) { Q_EMIT MouseDown(x, y); }
    virtual void baseMouseEnter() { Q_EMIT MouseEnter(); }
    virtual void baseMouseExit() { Q_EMIT MouseExit(); }

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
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
    // The labels placed on the slider take its text colour.
    void colourOwnLabels();

    class Hooks;
    std::unique_ptr<Hooks> m_model;
    QPixmap m_thumb;
    bool m_pressed = false;
    QPoint m_wheelRest; // angle delta short of a whole notch
    // The caption as setCaption made it; none while model().Label was
    // written otherwise.
    bool captionCarriesValue() const;

    QStringList m_valueNames;
    QString m_captionName;
    QString m_captionValue;
    QPointer<const QLabel> m_lowEnd;
    QPointer<const QLabel> m_highEnd;
};
