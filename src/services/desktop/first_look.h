#pragma once

class QEvent;
class QObject;

// What sees each event the program handles before any event filter does:
// the program's application (GlimWaverApplication) hands every event here
// first. For a watch whose outcome must not hang on the order of the
// application's event filters, which others change at will (Qt's
// accessibility bridge puts its own filter first again whenever a screen
// reader's client starts or stops listening). A layer above the services
// sets the watch; under another application object it is never called. One
// watch at a time.
namespace FirstLook {

// Handed the events of every thread the application delivers on, so it
// looks at the event's type before anything else; the events it acts on
// are the main thread's. True where it has dealt with the event itself
// (delivered it in another form, or kept it from the program): the
// application then delivers nothing and counts it handled.
using Watch = bool (*)(QObject* receiver, QEvent* event);

// Replaces the watch; none (nullptr) watches nothing. Main thread only.
void setWatch(Watch watch);

// The watch's answer for the event; false without a watch. Any thread.
bool taken(QObject* receiver, QEvent* event);

} // namespace FirstLook
