#pragma once

class QWidget;

namespace GlobalMethods {

// The window itself; raises NilObjectException for no window (the check the
// placement, stacking and focus functions that take a window start with).
QWidget* requireWindow(QWidget* window);

} // namespace GlobalMethods
