#pragma once

// What screen readers read of the time-entry controls: the control as a spin
// box named by its owner with its whole value ("01 days 01:30:00",
// "9:00:00 PM"), each digit field as a spin box that says whose it is and
// its unit ("At: Hours", "08 hours"). A value set through the accessibility
// layer (a number of seconds, or a text in the form that is read out) is a
// user's edit: shown, applied and recorded for undo like typed digits.
namespace TimeAccessibility {
// Installs the interface factory once; the controls call it when made.
void install();
} // namespace TimeAccessibility
