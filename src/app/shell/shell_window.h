#pragma once

#include <QMainWindow>

namespace MenuBars {
class SharedActions;
}

// The document window the program shows until the main window with its
// lists and panel takes its place: titled "GlimWaver", 610 × 350 at least,
// with the shared menu bar. The application shell decides when it shows and
// that its close box hides it. Main thread only.
class ShellWindow : public QMainWindow {
public:
    explicit ShellWindow(MenuBars::SharedActions& actions, QWidget* parent = nullptr);
};
