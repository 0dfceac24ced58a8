#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

// Acts on a pop-up menu from inside its own event loop: step runs on the
// active pop-up menu (other than skip) as soon as it shows. After two
// seconds without one the driver gives up, so a test never hangs on it.
inline void onPopup(std::function<void(QMenu*)> step, const QMenu* skip = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, step, skip, tries = 0]() mutable {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu != nullptr && menu != skip && menu->isVisible()) {
            timer->stop();
            timer->deleteLater();
            step(menu);
            return;
        }
        if (++tries > 400) {
            timer->stop();
            timer->deleteLater();
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
    });
    timer->start();
}

// A real click on item index (from 1) of menu.
inline void clickItem(QMenu* menu, int index)
{
    QAction* action = menu->actions().at(index - 1);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
}

inline void dismiss(QMenu* menu)
{
    QTest::keyClick(menu, Qt::Key_Escape);
}
