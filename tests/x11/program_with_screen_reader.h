#pragma once

#include "accessibility_bus.h"
#include "program_on_x_server.h"

#include <QFileInfo>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

#include <memory>

#ifdef GLIMWAVER_HAVE_XCB

// The program on a new X server of its own and on a desktop's
// accessibility bus, a screen reader's client listening there as the
// program starts (AccessibilityBus), so that Qt's accessibility bridge in
// the program tells it what a screen reader hears.
class ProgramWithScreenReader : public ProgramOnXServer {
protected:
    // Whether the bus's tools are missing (at-spi2-core, dbus-daemon): the
    // test is then skipped.
    static bool lacksAccessibilityBus()
    {
        return !QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")) || lacks("dbus-daemon");
    }
    // The server, the bus with the client listening, the program started
    // and playing, its main window found and given the keyboard.
    ::testing::AssertionResult startListenedTo(QSize size, Desktop desktop)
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
        if (::testing::AssertionResult found = findMain(); !found)
            return found;
        return giveKeyboard(main);
    }

    // The desktop's accessibility bus; it outlives the program.
    std::unique_ptr<AccessibilityBus> bus;
};

#endif
