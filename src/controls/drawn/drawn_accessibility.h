#pragma once

// Installs, once, the accessibility factory of the drawn controls: the
// button, close box, ticker, marquee panel, splitter and shaded panel tell
// screen readers and UI tests their role, name, value and state, and the
// button can be pressed through it. Every drawn control calls it when made.
// Main thread only.
void installDrawnAccessibility();
