#pragma once

#include "controls/widgets/widget_accessibility.h"

#include <QColor>
#include <QImage>
#include <QWidget>

// A swatch's look: on white with a black frame of 1 pixel (2 when selected),
// or on grey 808080 with no frame when disabled; the colour fills the field
// 3 pixels in from each edge. Rendered at size * dpr device pixels.
QImage renderColorSwatch(QSize size, qreal dpr, const QColor& color, bool enabled, bool selected);

// A small clickable colour field. The swatch clicked last among all swatches
// of the program shows the thicker frame. Screen readers hear it as a push
// button that says its colour after its name ("Window Background Color:
// #336699", the colour as the colour panel's HTML field writes it), and
// press it as a click does; Tab focuses it, and Space then clicks it
// (ControlKeys). It has no on/off state: a button with one is heard as a
// check box. Main thread only.
class colorSelectCanvas : public QWidget, public AccessibleWidgetInfo {
    Q_OBJECT

public:
    explicit colorSelectCanvas(QWidget* parent = nullptr);
    ~colorSelectCanvas() override;

    QColor myColor = QColor(0, 0, 0);

    bool IsEnabled() const { return m_isEnabled; }
    void SetIsEnabled(bool enabled);
    // Unselects this swatch until its next click.
    void CancelClick();
    // The swatch clicked last; never before it has first been shown.
    bool IsSelected() const;

    // What a mouse-down does, also for assistive technology's press.
    void Click(QPoint at);

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return QStringLiteral("Colour swatch"); }
    QString accessibleValue() const override { return myColor.name(); }
    QString accessibleShownValue() const override { return myColor.name(); }
    void addAccessibleState(QAccessible::State& state) const override;
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString& name) override;

Q_SIGNALS:
    // Before each paint, so that the owner can set myColor for it.
    void Paint();
    void Open();
    // On a click, before MouseDown.
    void Action();
    void MouseDown(int x, int y);
    void MouseEnter();
    void MouseExit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Shared by all swatches: the identity of the one clicked last.
    static int whoIsClicked;
    int m_imClicked = 0;
    int m_myHandle = -999;
    bool m_isEnabled = true;
};
