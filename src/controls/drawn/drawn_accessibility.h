#pragma once

// Installs, once, the accessibility factory of the drawn controls (and the
// program's accessibility layer, controls/widgets/widget_accessibility.h):
// the button, close box, ticker, marquee panel, splitter and shaded panel
// tell screen readers and UI tests their role, name, value and state, by
// the layer's rules, and the button is pressed through it as a click
// presses it. Every drawn control calls it when made. Main thread only.
void installDrawnAccessibility();
