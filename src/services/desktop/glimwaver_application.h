#pragma once

#include <QApplication>

#include <memory>

class KeyRepeats;

// The program's application object. A failure that no handler caught reaches
// the error handler instead of ending the program unreported: one thrown out
// of an event handler, a slot or a timer (on any thread) through notify(),
// any other that escapes (a noexcept function, a thread's function, main)
// through the terminate handler installed here. A held key's repeats are
// told here, before any event filter sees them, and reach the windows marked
// as repeats (KeyRepeats); the first look (FirstLook) has each event before
// that. Create one, on the main thread, before anything else of Qt.
class GlimWaverApplication : public QApplication {
public:
    GlimWaverApplication(int& argc, char** argv);
    ~GlimWaverApplication() override;

    // Delivers the event; a failure inside goes to ErrorReporter::HandleError
    // and the event counts as not handled. The fatal path itself asks the
    // program to quit once its report is over; a failure that arrives while
    // a report is under way is dropped.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::unique_ptr<KeyRepeats> m_keyRepeats;
};
