#pragma once

#include "accessibility_bus.h"
#include "program_on_x_server.h"

#include <QFileInfo>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

#include <memory>

#ifdef GLIMWAVER_HAVE_XCB

// The program on an X server of its own (ProgramOnXServer) with a screen
// reader's client listening on the desktop's accessibility bus as it starts:
// Qt's bridge in the program passes each key on to the bus before the program
// acts on it, and tells the client of the focus and the states.
class ProgramWithAReader : public ProgramOnXServer {
protected:
    // What the bus needs that is missing here; nothing when all is there.
    static QString readerMissing()
    {
        if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")) || lacks("dbus-daemon"))
            return QStringLiteral("at-spi2-core and dbus-daemon are needed");
        return {};
    }
    // The program started on a new server of that size under that window
    // manager (or none), the client listening, and its main window found.
    ::testing::AssertionResult startWithAReader(QSize size, Desktop desktop)
    {
        if (::testing::AssertionResult made = newServer(size, desktop); !made)
            return made;
        bus = std::make_unique<AccessibilityBus>(home.path(), server->display());
        if (::testing::AssertionResult ready = bus->ready(); !ready)
            return ready;
        if (::testing::AssertionResult listening = bus->listenForEvents(true); !listening)
            return listening;
        sessionBus = bus->address();
        start();
        if (::testing::AssertionResult played = playing(); !played)
            return played;
        return findMain();
    }

    // The desktop's accessibility bus; it outlives the program.
    std::unique_ptr<AccessibilityBus> bus;
};

#endif
