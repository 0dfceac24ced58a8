#pragma once

#include "services/graphics/program_icon.h"

#include <QWidget>

// A canvas that draws the logo scaled from its full size to the whole canvas,
// whatever the canvas's size. It takes no focus; assistive tools see a
// graphic named "GlimWaver logo".
class LogoCanvas : public QWidget {
    Q_OBJECT
public:
    explicit LogoCanvas(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Installs the accessible interfaces of the info windows' drawn controls;
// calling it again does nothing. Main thread only.
void InstallInfoWindowsAccessibility();

// Sets a font's pixel size, weight and style in one go.
QFont PixelFont(const QFont& base, int pixels, bool bold = false, bool italic = false);
