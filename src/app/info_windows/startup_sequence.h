#pragma once

class AppShell;
class UpdateFlow;

// What the start-up adds around loading and playing: the "Startup" window
// while the files load and the engine starts, the leftovers of an earlier
// update removed, the first-run question about checking for new versions
// just before play, and the automatic update check once play has begun (the
// status line says "Checking for Updates..." while it waits). Main thread only.
namespace InfoWindows {

void JoinStartUp(AppShell& shell, UpdateFlow& updates);

} // namespace InfoWindows
