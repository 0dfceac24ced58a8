#include "app/shell/shell_window.h"

#include "app/shell/menu_bars.h"

#include <QMenuBar>

ShellWindow::ShellWindow(MenuBars::SharedActions& actions, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("GlimWaver"));
    setWindowTitle(QStringLiteral("GlimWaver"));
    setMinimumSize(610, 350);
    resize(610, 350);
    // Its own bar, so that it shows on desktops without a global menu bar;
    // the actions in it are the ones every window shares.
    auto* bar = new QMenuBar(this);
    bar->setNativeMenuBar(false);
    actions.populate(bar);
    setMenuBar(bar);
    setCentralWidget(new QWidget(this));
}
