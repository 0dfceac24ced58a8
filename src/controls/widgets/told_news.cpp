/*
 * Has a screen reader speak words by hiding, renaming and showing again a zero-sized line in the
 * active window. A window gets its bar and line at its first news. Later news finds that line by
 * its object name, by which newsFactory also picks its role.
 */
#include "controls/widgets/told_news.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QString>
#include <QWidget>

namespace ControlAccessibility {

namespace {

const QString kBarName = QStringLiteral("gwNewsBar");
const QString kLineName = QStringLiteral("gwNewsLine");

// The bar and its one line take no room and no keys: they are heard, never
// seen.
QAccessibleInterface* newsFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return nullptr;
    if (widget->objectName() == kBarName)
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    if (widget->objectName() == kLineName)
        return new QAccessibleWidget(widget, QAccessible::Notification);
    return nullptr;
}

QWidget* newsLineOf(QWidget* window)
{
    if (auto* line = window->findChild<QWidget*>(kLineName))
        return line;
    // Once for the program, and before the widgets below exist, since Qt keeps the first element
    // it makes for a widget.
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(newsFactory);
    }
    auto* bar = new QWidget(window);
    bar->setObjectName(kBarName);
    bar->setGeometry(0, 0, 0, 0);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* line = new QWidget(bar);
    line->setObjectName(kLineName);
    line->setGeometry(0, 0, 0, 0);
    line->setFocusPolicy(Qt::NoFocus);
    // Hidden by its own call, so showing the bar does not show the still nameless line with it.
    line->hide();
    bar->show();
    return line;
}

} // namespace

void tellNews(const QString& words)
{
    QWidget* window = QApplication::activeWindow();
    if (!QAccessible::isActive() || window == nullptr || words.isEmpty())
        return;
    QWidget* line = newsLineOf(window);
    // Shown again for each news: a reader says a notification as it shows.
    line->hide();
    // Named while hidden, so the show already carries the new words.
    line->setAccessibleName(words);
    line->show();
}

} // namespace ControlAccessibility
