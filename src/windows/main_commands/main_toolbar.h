#pragma once

#include "platform/toolbar/hi_toolbar.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

class QImage;

// The main window's toolbar: eleven buttons of its own that open and close
// the program's other windows, delete moods or themes and open help, plus
// the separator and the two spaces. What a button does is handed in by the
// window, by key; a button whose work is not there (its window does not
// exist in this build) shows disabled and beeps when it is clicked anyway.
// Main thread only.
class MainWindowToolbar : public HIToolbar {
public:
    static inline const QString kPrefix = QStringLiteral("com.qnwd.glimwaver.toolbar.");
    static inline const QString kToolbarID = QStringLiteral("com.qnwd.glimwaver.maintoolbar");
    static inline const QString kAppID = QStringLiteral("com.qnwd.glimwaver");

    struct ItemFace {
        QString key;
        QString label;
        QString imageName; // the picture's file name in the program's resources
        QString helpText;
    };
    // The eleven buttons in the order they are registered and matched.
    static const std::vector<ItemFace>& faces();
    // The fifteen identifiers offered for customisation, in order.
    static QStringList registeredIdentifiers();
    // Flexible space, Colors, Chimes, space, Prefs, Help, flexible space.
    static QStringList defaultIdentifiers();
    // The identifier's last dot-separated field in lower case.
    static QString keyOf(const QString& identifier);

    struct Command {
        std::function<void()> run;
        // Whether the work can be done now; none: always.
        std::function<bool()> available;
    };

    MainWindowToolbar() = default;
    ~MainWindowToolbar() override;

    void setCommand(const QString& key, Command command);
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }
    // Called when the layout changes: the window redraws itself.
    void setLayoutChangedHandler(std::function<void()> handler) { m_layoutChanged = std::move(handler); }

    // Creates the toolbar on window, makes it customisable, registers the
    // identifiers and fills an empty toolbar with the default set. False
    // when the toolbar could not be created: nothing is registered then.
    bool setUp(QMainWindow* window);

    // A click on the identifier's button: the first key that matches does
    // its work; no match, or work that is not there, beeps. A failure
    // inside goes to the error handler.
    void ChangeToolbarItem(const QString& identifier);

    // Gives every button of the toolbar the enabled state its work has now.
    void refreshEnabled();

    // Shown or hidden; false for a toolbar that was never created.
    bool isShown() const;
    void setShown(bool shown);

protected:
    void DefaultItems(QStringList& identifiers) override;
    bool ItemCreated(HIToolbarItem& item) override;
    void ItemClicked(const QString& identifier) override;
    void LayoutChanged() override;
    void Error(int status) override;

private:
    bool canRun(const QString& key) const;
    void beep() const;

    std::map<QString, Command> m_commands;
    std::function<void()> m_beep;
    std::function<void()> m_layoutChanged;
    bool m_created = false;
};

// The picture of a button by key, drawn once; a null image for other keys.
const QImage& mainToolbarImage(const QString& key);
