/*
 * Gives the tests a working HIToolbar whose overrides supply the items and record what happens.
 * setUp creates the toolbar and registers its identifiers; when an item is wanted, ItemCreated
 * dresses it and answers whether it is accepted. The notification overrides just count or append
 * to public fields, which tests read and may reset.
 */
#pragma once

#include "platform/toolbar/hi_toolbar.h"
#include "platform/toolbar/hi_toolbar_module.h"

#include <QImage>
#include <QMainWindow>
#include <QPainter>

// The main window's toolbar as the program sets it up: fifteen identifiers,
// its default set, and items for its own identifiers and the spacers.
class MainToolbar : public HIToolbar {
public:
    static inline const QString kPrefix = QStringLiteral("com.qnwd.glimwaver.toolbar.");
    // Also the key before the equals sign in the arrangement file; kAppID selects that file.
    static inline const QString kToolbarID = QStringLiteral("com.qnwd.glimwaver.maintoolbar");
    static inline const QString kAppID = QStringLiteral("com.qnwd.glimwaver");

    // The order matters: registered() follows it, and tests check items by index.
    static QStringList ownNames()
    {
        return { "sleepwake", "tod", "edit", "record", "scene", "chimes", "colors", "delete", "mixer",
            "prefs", "help" };
    }
    static QStringList registered()
    {
        QStringList ids;
        for (const QString& name : ownNames())
            ids << kPrefix + name;
        ids << HIToolbarModule::kSeparatorIdentifier << HIToolbarModule::kSpaceIdentifier
            << HIToolbarModule::kFlexibleSpaceIdentifier << HIToolbarModule::kCustomizeIdentifier;
        return ids;
    }
    static QStringList defaults()
    {
        return { HIToolbarModule::kFlexibleSpaceIdentifier, kPrefix + "colors", kPrefix + "chimes",
            HIToolbarModule::kSpaceIdentifier, kPrefix + "prefs", kPrefix + "help",
            HIToolbarModule::kFlexibleSpaceIdentifier };
    }

    // Create, then what the window does when Create succeeds.
    bool setUp(QMainWindow* window)
    {
        // On false nothing has been registered. A null window makes Create throw instead.
        if (!Create(window, kToolbarID, kAppID))
            return false;
        SetIsCustomizable(true);
        for (const QString& id : registered())
            RegisterToolbarItem(id);
        return true;
    }

    QStringList clicked;
    QList<int> errors;
    int added = 0;
    int removed = 0;
    int layouts = 0;
    QStringList extraDefaults; // appended to the default answer

protected:
    void DefaultItems(QStringList& identifiers) override
    {
        // Whatever the caller passed in is replaced, not extended.
        identifiers.clear();
        identifiers << defaults() << extraDefaults;
    }

    bool ItemCreated(HIToolbarItem& item) override
    {
        const QString id = item.Identifier();
        bool mine = false;
        // The rest after the prefix must match a name exactly: "tod" is accepted, "today" is not.
        if (id.startsWith(kPrefix) && ownNames().contains(id.mid(kPrefix.size()))) {
            const QString name = id.mid(kPrefix.size());
            item.SetCaption(name.left(1).toUpper() + name.mid(1));
            item.SetHelpTag(QStringLiteral("Shows the %1 window").arg(name));
            if (name == QLatin1String("delete")) {
                item.SetImageFromIcon("macs", "tdel");
            } else {
                QImage picture(32, 32, QImage::Format_ARGB32);
                // A new QImage has undefined pixels, so it is cleared before painting.
                picture.fill(Qt::transparent);
                QPainter p(&picture);
                // The remainder is 0 to 359, within the hue range that fromHsv accepts.
                p.setBrush(QColor::fromHsv(int(qHash(name) % 360), 160, 200));
                p.drawEllipse(4, 4, 24, 24);
                // Painting must be finished before the image is handed on.
                p.end();
                item.SetImage(&picture);
            }
            mine = true;
        } else if (id == HIToolbarModule::kSeparatorIdentifier || id == HIToolbarModule::kSpaceIdentifier
            || id == HIToolbarModule::kFlexibleSpaceIdentifier) {
            mine = true;
        }
        // The customise identifier matches neither branch, so it is disabled and declined like an
        // unknown one.
        item.SetEnabled(mine);
        return mine;
    }

    void ItemClicked(const QString& identifier) override { clicked << identifier; }
    void Error(int status) override { errors << status; }
    void ItemAdded() override { ++added; }
    void ItemRemoved() override { ++removed; }
    void LayoutChanged() override { ++layouts; }
};
