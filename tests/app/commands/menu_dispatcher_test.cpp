#include "app/commands/menu_dispatcher.h"

#include "app/shell/menu_bars.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <vector>

namespace {

// A target that notes what reached it and answers as told.
struct Recorder : MenuCommandTarget {
    const char* who = "";
    std::vector<QString>* log = nullptr;
    bool answer = false;
    std::function<void(MenuItemStates&)> enable;

    bool MenuAction(const QString& name, int index) override
    {
        log->push_back(QString::fromLatin1(who) + ":" + name + ":" + QString::number(index));
        return answer;
    }
    void EnableMenuItems(MenuItemStates& items) override
    {
        log->push_back(QString::fromLatin1(who) + ":enable");
        if (enable)
            enable(items);
    }
};

class TargetWindow : public QWidget, public Recorder { };
class TargetField : public QLineEdit, public Recorder { };

class MenuDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.who = "app";
        app.log = &log;
        window.who = "window";
        window.log = &log;
        field = new TargetField;
        field->who = "field";
        field->log = &log;
        plain = new QLineEdit;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(plain);
        bar = new QMenuBar(&window);
        actions.populate(bar);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    std::vector<QString> log;
    Recorder app;
    MenuBars::SharedActions actions;
    MenuDispatcher dispatcher { actions, app };
    TargetWindow window;
    TargetField* field = nullptr;
    QLineEdit* plain = nullptr;
    QMenuBar* bar = nullptr;
};

// A command goes to the focused control, then the front window, then the
// application; the first that answers true ends the search.
TEST_F(MenuDispatcherTest, TheFocusedControlComesBeforeTheWindowBeforeTheApplication)
{
    struct Case {
        const char* name;
        bool fieldFocused;
        bool fieldAnswers;
        bool windowAnswers;
        std::vector<QString> reached;
    };
    const Case cases[] = {
        { "control takes it", true, true, true, { "field:EditCut:-1" } },
        { "window takes it", true, false, true, { "field:EditCut:-1", "window:EditCut:-1" } },
        { "application last", true, false, false,
            { "field:EditCut:-1", "window:EditCut:-1", "app:EditCut:-1" } },
        { "no target has the focus", false, true, false, { "window:EditCut:-1", "app:EditCut:-1" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (c.fieldFocused ? static_cast<QWidget*>(field) : plain)->setFocus();
        field->answer = c.fieldAnswers;
        window.answer = c.windowAnswers;
        log.clear();
        dispatcher.dispatch(QStringLiteral("EditCut"));
        EXPECT_EQ(log, c.reached);
    }
}

// Choosing the shared action, as a menu or its shortcut does, goes through
// the same chain; the enabling pass runs the other way round.
TEST_F(MenuDispatcherTest, ChosenActionsAndEnablingFollowTheChain)
{
    field->setFocus();
    QApplication::processEvents();
    QAction* online = actions.item(QStringLiteral("HelpGlimWaverHelp"), 2);
    online->setEnabled(true);
    log.clear();
    online->trigger();
    EXPECT_EQ(log,
        (std::vector<QString> {
            "field:HelpGlimWaverHelp:2", "window:HelpGlimWaverHelp:2", "app:HelpGlimWaverHelp:2" }));

    // Each later pass overrides the earlier one.
    app.enable = [](MenuItemStates& items) { items.setEnabled(QStringLiteral("EditCut"), true); };
    window.enable = [](MenuItemStates& items) { items.setChecked(QStringLiteral("EditCut"), true); };
    field->enable = [](MenuItemStates& items) { items.setEnabled(QStringLiteral("EditCut"), false); };
    log.clear();
    dispatcher.refresh();
    EXPECT_EQ(log, (std::vector<QString> { "app:enable", "window:enable", "field:enable" }));
    EXPECT_FALSE(actions.item(QStringLiteral("EditCut"))->isEnabled());
    EXPECT_TRUE(actions.item(QStringLiteral("EditCut"))->isChecked());
}

// A key pressed in a field reaches the items only after the enabling pass has
// run for it, so a pass that disables an item keeps its key for the field.
TEST_F(MenuDispatcherTest, TheEnablingPassRunsBeforeAShortcutIsMatched)
{
    bool allow = true;
    app.enable
        = [&allow](MenuItemStates& items) { items.setEnabled(QStringLiteral("PicturesNextPicture"), allow); };
    app.answer = true;
    dispatcher.refresh();
    plain->setFocus();
    QApplication::processEvents();

    log.clear();
    QTest::keyClick(plain, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(std::count(log.begin(), log.end(), "app:PicturesNextPicture:-1"), 1);

    // The pass changes its mind between two keys: no pass ran in between
    // except the one the key itself started.
    allow = false;
    log.clear();
    QTest::keyClick(plain, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(std::count(log.begin(), log.end(), "app:PicturesNextPicture:-1"), 0);
}

// Every shortcut of the bar reaches exactly its own item: Qt fires neither
// action of a key two enabled, shown items share. The two Copy items share
// their key and take turns, one of them always hidden.
TEST_F(MenuDispatcherTest, EveryShortcutReachesExactlyItsOwnItem)
{
    for (const char* hidden : { "EditCopy", "EditCopyCustom" }) {
        SCOPED_TRACE(hidden);
        app.enable = [hidden](MenuItemStates& items) {
            for (const MenuBars::Menu& menu : MenuBars::MainBar()) {
                for (const MenuBars::Item& it : menu.items) {
                    items.setEnabled(QString::fromLatin1(it.name), true, it.index);
                    items.setVisible(QString::fromLatin1(it.name), true, it.index);
                }
            }
            items.setVisible(QString::fromLatin1(hidden), false);
        };
        app.answer = true;
        window.setFocus();
        dispatcher.refresh();
        int keys = 0;
        for (QAction* action : actions.all()) {
            const QKeySequence keysOf = action->shortcut();
            if (action->isSeparator() || keysOf.isEmpty() || !action->isVisible()
                || action->shortcutContext() == Qt::WidgetShortcut)
                continue;
            const QString expected
                = "app:" + action->objectName() + ":" + action->property("menuIndex").toString();
            log.clear();
            QTest::keyClick(&window, keysOf[0].key(), keysOf[0].keyboardModifiers());
            std::vector<QString> reached;
            for (const QString& entry : log) {
                if (!entry.endsWith(":enable") && entry.startsWith("app:"))
                    reached.push_back(entry);
            }
            EXPECT_EQ(reached, std::vector<QString> { expected }) << keysOf.toString().toStdString();
            ++keys;
        }
        EXPECT_GT(keys, 70);
    }
}

} // namespace
