#pragma once

// What the accessibility layer (screen readers, UI test drivers) reads of the
// drawn slider and knob: role Slider or Dial, name, value, range, state, and
// the increase and decrease actions. A change made through it is a user's
// change, recorded and applied as one.
namespace SliderAccessible {
// Installs the interface factory once; the controls call it when made.
void install();
} // namespace SliderAccessible
