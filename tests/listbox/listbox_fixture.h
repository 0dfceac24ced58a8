#pragma once

#include "controls/listbox/listbox_plus.h"
#include "services/error_reporter.h"
#include "state/win_schemes.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A shown list of a given size with rows of texts "r<row>c<column>", and a
// short system double-click interval so click-to-edit tests run quickly.
class ListFixture : public ::testing::Test {
protected:
    static constexpr int kInterval = 100; // ms: 6 ticks

    void SetUp() override
    {
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { failures.append(message); });
        ErrorReporter::setQuitHandler([](int) {});
        savedInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(kInterval);
        savedFontSize = WinSchemes::globalFontSize;
        savedRowHeight = WinSchemes::ListboxRowHeight;
    }

    void TearDown() override
    {
        list.reset();
        Listbox::setDragRunner({});
        Listbox::setMenuRunner({});
        ListboxPlus::setEditControlsHook({});
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(savedInterval);
        WinSchemes::globalFontSize = savedFontSize;
        WinSchemes::ListboxRowHeight = savedRowHeight;
        ErrorReporter::resetForTests();
        EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    }

    ListboxPlus& make(int rows, int columns, int width = 300, int height = 200, bool heading = true, int rowHeight = 18)
    {
        list = std::make_unique<ListboxPlus>();
        list->setColumnCount(columns);
        list->setHasHeading(heading);
        list->setDefaultRowHeight(rowHeight);
        for (int r = 0; r < rows; ++r) {
            QStringList texts;
            for (int c = 0; c < columns; ++c)
                texts << QStringLiteral("r%1c%2").arg(r).arg(c);
            list->AddRow(texts);
        }
        list->resize(width, height);
        list->show();
        QApplication::setActiveWindow(list.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        return *list;
    }

    // The centre of a cell's text start plus dx, in viewport coordinates.
    QPoint cellPoint(int row, int column, int dx) const
    {
        const QRect r = list->visualRect(list->listModel()->index(row, column));
        return { r.left() + dx, r.center().y() };
    }

    void click(const QPoint& p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(list->viewport(), button, mods, p);
    }

    // What Qt delivers for a real double-click: press, release, press,
    // double-click, release.
    void doubleClick(const QPoint& p)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, p);
    }

    // Runs the event loop until pred holds, for at most twenty seconds (a busy
    // machine can fire a timer late, never early).
    template <class Pred> static bool waitFor(Pred pred)
    {
        return QTest::qWaitFor(pred, 20000);
    }

    std::unique_ptr<ListboxPlus> list;
    QStringList failures;
    int savedInterval = 400;
    int savedFontSize = 10;
    int savedRowHeight = 15;
};
