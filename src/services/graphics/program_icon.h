#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

// The program's logo, "Moonpool": a full moon over a still pool in a round
// frame. It is the picture of the About box and the start-up windows, the
// icon every window carries and the one the desktop shows for the program
// (drawn at the icon theme's sizes by the build, tools/make_icons.cpp).
// Main thread only, except MoonpoolAt, which draws into a picture of its own.

// The logo drawn afresh at size × size pixels (its drawing scaled, so a small
// icon is drawn, not shrunk).
QImage MoonpoolAt(int size);

// The logo at 256 × 256, drawn once and kept.
const QImage& MoonpoolPicture();

// The sizes the desktop's icon theme holds the program's icon in.
const QList<int>& ProgramIconSizes();

// The program's icon, the logo drawn at each of those sizes: a window's icon
// for its title bar, the task switcher and the dock.
QIcon ProgramIcon();
