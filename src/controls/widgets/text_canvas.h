#pragma once

#include "controls/widgets/widget_accessibility.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

// A drawn box showing one line of text centred on a shaded or flat fill,
// optionally with a rounded border: list headings and information lines.
// Main thread only.
class TextCanvas : public QWidget, public AccessibleWidgetInfo {
    Q_OBJECT
public:
    explicit TextCanvas(QWidget* parent = nullptr);

    int TextSize = 0; // pixels; 0 is the widget font's own size
    bool AutoShade = true;
    bool Bold = true;
    bool hasBorder = false;
    QColor borderColor { Qt::black };
    int borderThickness = 1;
    double shadeAmount = 0.1;
    int ovalWidth = 0;
    int ovalHeight = 0;
    bool useFillColor = false; // the palette's button colour instead of the scheme's

    QString Text() const { return mText; }
    void setText(const QString& text);

    QColor fillColor() const;
    // The text as drawn: shortened in the middle to the box less the pen
    // margins on each side.
    QString shownText() const;
    QFont textFont() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return QStringLiteral("Text"); }
    QString accessibleCaption() const override { return mText; }

Q_SIGNALS:
    // After the box is drawn, so that the owner draws on top.
    void Paint(QPainter& g);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString mText;
};
