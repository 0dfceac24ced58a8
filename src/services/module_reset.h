#pragma once

// The first-run values of every module's state, for tests: a module whose
// state lives in a layer above the common services adds its reset here (a
// registration in its header), and Globals::resetModuleState() runs them
// all. Main thread only.
namespace ModuleReset {
using Reset = void (*)();
// Adds a reset; true, so that a header can keep the answer in a constant.
bool add(Reset reset);
// Runs every reset added, in the order added.
void runAll();
} // namespace ModuleReset
