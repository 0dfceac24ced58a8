#pragma once

#include <QImage>

class QWidget;

namespace GlobalMethods {

// The window's pixels in the rectangle left, top, width by height of its
// content, fully opaque and turned into their black-and-white negative (the
// drag image of a list row). A rectangle reaching past the window is
// filled with the negative of black there; an empty rectangle gives a null
// picture. Failures (no window) go to the error handler and give a null picture.
QImage GetWindowPic(QWidget* window, int left, int top, int width, int height);

} // namespace GlobalMethods
