/*
 * Drives a toolbar through its life: filling it from the default set, restoring a saved
 * arrangement, clicks, removal, the customisation dialog and saving. The fixture deletes the saved
 * arrangement before and after each test, so a test starts with nothing saved unless it writes or
 * saves something itself. Most tests build a Start, whose setUp creates the toolbar in a window,
 * and then call the toolbar and read back its arrangement and the lists and counters that
 * MainToolbar's overrides fill. After setUp the toolbar holds a saved arrangement or nothing;
 * InitializeToolbar is what puts the default set into an empty one.
 */
#include "main_toolbar.h"
#include "platform/toolbar/toolbar_arrangement.h"
#include "platform/toolbar/toolbar_customize_dialog.h"
#include "services/exceptions.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The tests share one arrangement file, whose path comes from kAppID, so runs at the same time
// that resolve to the same path would disturb each other.
class ToolbarTest : public ::testing::Test {
protected:
    // A run that broke off may have left a file behind, so it is removed here as well as in
    // TearDown. Removing a missing file merely returns false.
    void SetUp() override { QFile::remove(ToolbarArrangement::FilePath(MainToolbar::kAppID)); }
    void TearDown() override { QFile::remove(ToolbarArrangement::FilePath(MainToolbar::kAppID)); }

    // A main window with its toolbar, as at a start of the program.
    struct Start {
        // Declared before the toolbar so that it is destroyed after it.
        QMainWindow window;
        MainToolbar toolbar;
        Start()
        {
            window.resize(640, 300);
            toolbar.setUp(&window);
        }
        // Runs while both members still exist. A test may have called Destroy already, so a second
        // call has to be harmless.
        ~Start() { toolbar.Destroy(); }
    };

    // Returns void because ASSERT_TRUE needs that; a failed open ends this helper, not the test
    // that called it.
    static void writeSaved(const QByteArray& contents)
    {
        const QString path = ToolbarArrangement::FilePath(MainToolbar::kAppID);
        // Opening a file for writing does not create missing folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
};

TEST_F(ToolbarTest, WithNothingSavedTheStartOfPlayFillsTheDefaultSet)
{
    Start start;
    // setUp has registered fifteen identifiers by now, but registering places no item.
    EXPECT_TRUE(start.toolbar.Arrangement().isEmpty());
    start.toolbar.InitializeToolbar();
    EXPECT_EQ(start.toolbar.Arrangement(), MainToolbar::defaults());
    // One notification for each entry of the default set, the two flexible spaces counted
    // separately.
    EXPECT_EQ(start.toolbar.added, 7);
    EXPECT_EQ(start.toolbar.DisplayMode(), 0);
    EXPECT_EQ(start.toolbar.DisplaySize(), 0);
    const auto colors = start.toolbar.Item(MainToolbar::kPrefix + "colors");
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->Caption(), "Colors");
    EXPECT_FALSE(colors->Handle()->icon().isNull());
    EXPECT_EQ(colors->Toolbar(), &start.toolbar);
}

TEST_F(ToolbarTest, ASavedArrangementComesBackAtTheNextStartAndIsNotReplaced)
{
    const QStringList mine = { MainToolbar::kPrefix + "help", HIToolbarModule::kSeparatorIdentifier,
        MainToolbar::kPrefix + "delete", HIToolbarModule::kCustomizeIdentifier };
    {
        // The inner scope ends the first window and toolbar, so the second start can know the
        // arrangement only from what was saved.
        Start first;
        first.toolbar.InitializeToolbar();
        first.toolbar.ApplyArrangement(mine);
        EXPECT_EQ(first.toolbar.Arrangement(), mine);
    }
    Start second;
    EXPECT_EQ(second.toolbar.Arrangement(), mine);
    // Differs from the initial mode 0, so a reset by InitializeToolbar would show.
    second.toolbar.SetDisplayMode(2);
    second.toolbar.InitializeToolbar();
    EXPECT_EQ(second.toolbar.Arrangement(), mine);
    EXPECT_EQ(second.toolbar.DisplayMode(), 2) << "a filled toolbar is left exactly as it is";
    // The customise item is the toolbar's own, though the window declines it.
    const auto customize = second.toolbar.Item(HIToolbarModule::kCustomizeIdentifier);
    ASSERT_NE(customize, nullptr);
    EXPECT_EQ(customize->Caption(), "Customize");
    // ItemCreated sets an item with this identifier disabled, so being enabled shows that its
    // answer does not decide here.
    EXPECT_TRUE(customize->Enabled());
}

TEST_F(ToolbarTest, AnUnknownOrDamagedSavedArrangementFallsBackToTheDefaultSet)
{
    // In the second case "help" is a known identifier, yet the malformed word beside it costs the
    // whole line. The third lacks the equals sign. The fourth gives its length, 11, because it
    // begins with a zero byte that would otherwise end the string.
    const QByteArray cases[] = {
        "com.qnwd.glimwaver.maintoolbar=com.example.unknown org.nowhere.item\n",
        "com.qnwd.glimwaver.maintoolbar=com.qnwd.glimwaver.toolbar.help ../../etc\n",
        "com.qnwd.glimwaver.maintoolbar com.qnwd.glimwaver.toolbar.help\n",
        QByteArray("\x00\xff\xfe garbage", 11),
        "",
    };
    for (const QByteArray& saved : cases) {
        // Has to come before Start, because the saved arrangement is read while the toolbar is
        // being set up.
        writeSaved(saved);
        Start start;
        start.toolbar.InitializeToolbar();
        EXPECT_EQ(start.toolbar.Arrangement(), MainToolbar::defaults()) << saved.toStdString();
    }
    // Known identifiers of a partly unknown arrangement are kept.
    writeSaved("com.qnwd.glimwaver.maintoolbar=com.example.gone com.qnwd.glimwaver.toolbar.tod\n");
    // "com.example.gone" is well formed but unknown, so it is dropped and "tod" stays; one
    // survivor is enough to keep the default set out.
    Start start;
    start.toolbar.InitializeToolbar();
    EXPECT_EQ(start.toolbar.Arrangement(), QStringList { MainToolbar::kPrefix + "tod" });
}

TEST_F(ToolbarTest, RegisteredIdentifiersAreKeptOnceInOrder)
{
    Start start;
    // setUp has registered this one already, so the count stays at 15: eleven own names and four
    // standard identifiers.
    start.toolbar.RegisterToolbarItem(MainToolbar::kPrefix + "tod");
    ASSERT_EQ(start.toolbar.Count(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(start.toolbar.Item(i), MainToolbar::registered().at(i));
    EXPECT_THROW(start.toolbar.Item(15), OutOfBoundsException);
    EXPECT_THROW(start.toolbar.Item(-1), OutOfBoundsException);
    // Indexes start at 0: sleepwake, tod, edit.
    EXPECT_EQ(start.toolbar.IndexOf(MainToolbar::kPrefix + "edit"), 2);
    EXPECT_EQ(start.toolbar.IndexOf("com.example.none"), -1);

    // The default answer keeps repeats and leaves unregistered identifiers out.
    start.toolbar.extraDefaults = { "com.example.none", MainToolbar::kPrefix + "help" };
    // "help" already stands in the default set, so the expected answer has eight entries with
    // "help" twice.
    QStringList expected = MainToolbar::defaults();
    expected << MainToolbar::kPrefix + "help";
    EXPECT_EQ(start.toolbar.GetDefaultIdentifiers(), expected);
}

TEST_F(ToolbarTest, ItemsTheWindowDeclinesAddNothing)
{
    Start start;
    // This identifier is registered and the next is not; ItemCreated accepts neither.
    // ApplyArrangement, by contrast, does place the customise item.
    start.toolbar.AppendItem(HIToolbarModule::kCustomizeIdentifier);
    start.toolbar.AppendItem("com.example.none");
    EXPECT_TRUE(start.toolbar.Arrangement().isEmpty());
    EXPECT_EQ(start.toolbar.added, 0);
    // A declined item is not reported as an error.
    EXPECT_TRUE(start.toolbar.errors.isEmpty());
    start.toolbar.AppendItem(MainToolbar::kPrefix + "tod");
    start.toolbar.InsertItem(0, MainToolbar::kPrefix + "edit");
    EXPECT_EQ(start.toolbar.Arrangement(),
        (QStringList { MainToolbar::kPrefix + "edit", MainToolbar::kPrefix + "tod" }));
}

TEST_F(ToolbarTest, ARealClickOnAnItemRaisesItemClickedUntilTheToolbarIsDestroyed)
{
    Start start;
    start.toolbar.InitializeToolbar();
    start.window.show();
    // The click is delivered to a real widget, so the window must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&start.window));
    const auto help = start.toolbar.Item(MainToolbar::kPrefix + "help");
    auto* button = qobject_cast<QToolButton*>(start.toolbar.Handle()->widgetForAction(help->Handle()));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(start.toolbar.clicked, QStringList { MainToolbar::kPrefix + "help" });

    // The tool button outlives this call, which is why it can be clicked again below.
    start.toolbar.Destroy();
    EXPECT_EQ(HIToolbarModule::FindToolbar(start.toolbar.Handle()), nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(start.toolbar.clicked.size(), 1);
}

TEST_F(ToolbarTest, RemovingByIdentifierRemovesTheItemThatCarriesIt)
{
    Start start;
    start.toolbar.InitializeToolbar();
    // "prefs" is registered tenth but stands fifth in the toolbar.
    start.toolbar.RemoveItem(MainToolbar::kPrefix + "prefs");
    QStringList expected = MainToolbar::defaults();
    // Index 4 is "prefs", after flexible space, colors, chimes and space. Its registered index is
    // 9, past the end of the toolbar, so mixing up the two numberings would fail here.
    expected.removeAt(4);
    EXPECT_EQ(start.toolbar.Arrangement(), expected);
    // Removing an absent identifier is silent, while the position 42 below, past the six items
    // left, reports the single error.
    start.toolbar.RemoveItem(MainToolbar::kPrefix + "prefs");
    EXPECT_EQ(start.toolbar.Arrangement(), expected);
    start.toolbar.RemoveItem(42);
    EXPECT_EQ(start.toolbar.errors, QList<int> { HIToolbar::kParamErr });
}

TEST_F(ToolbarTest, DeleteAllEmptiesTheToolbar)
{
    Start start;
    for (const char* name : { "tod", "edit", "record", "scene", "mixer" })
        start.toolbar.AppendItem(MainToolbar::kPrefix + name);
    start.toolbar.removed = 0;
    // Items move down as others go. A loop removing positions 0, 1, 2 in turn would leave two of
    // the five.
    start.toolbar.deleteAll();
    EXPECT_TRUE(start.toolbar.Arrangement().isEmpty());
    EXPECT_EQ(start.toolbar.removed, 5);
    EXPECT_TRUE(start.toolbar.errors.isEmpty());
}

TEST_F(ToolbarTest, VisibleFollowsTheToolbarAndNeedsAWindow)
{
    Start start;
    // The window is not shown in this test, so Visible tells whether the toolbar itself is hidden,
    // not whether it is on screen.
    EXPECT_TRUE(start.toolbar.Visible());
    start.toolbar.SetVisible(false);
    EXPECT_FALSE(start.toolbar.Visible());
    EXPECT_TRUE(start.toolbar.Handle()->isHidden());

    MainToolbar loose;
    EXPECT_THROW(loose.Visible(), NilObjectException);
    EXPECT_THROW(loose.Create(nullptr, MainToolbar::kToolbarID, MainToolbar::kAppID), NilObjectException);
    EXPECT_EQ(HIToolbarModule::FindToolbar(loose.Handle()), &loose)
        << "registered before the window is needed";
    // Create threw after registering the toolbar, so Destroy is still needed to take it out of the
    // registry.
    loose.Destroy();
    EXPECT_EQ(HIToolbarModule::FindToolbar(loose.Handle()), nullptr);
}

TEST_F(ToolbarTest, TriggerEventRaisesOnlyTheNotificationKinds)
{
    Start start;
    for (int kind : { 1, 2, 3, 10 })
        start.toolbar.TriggerEvent(kind);
    // The counters only go up, so a sum of zero means that none of them moved.
    EXPECT_EQ(start.toolbar.added + start.toolbar.removed + start.toolbar.layouts, 0);
    start.toolbar.TriggerEvent(5);
    start.toolbar.TriggerEvent(6);
    start.toolbar.TriggerEvent(9);
    EXPECT_EQ(start.toolbar.added, 1);
    EXPECT_EQ(start.toolbar.removed, 1);
    EXPECT_EQ(start.toolbar.layouts, 1);
}

TEST_F(ToolbarTest, TheCustomisationDialogOffersTheRegisteredItemsAndSavesWhatIsDone)
{
    Start start;
    start.toolbar.InitializeToolbar();
    start.window.show();
    start.toolbar.ShowCustomizationSheet();
    ToolbarCustomizeDialog* sheet = start.toolbar.CustomizationSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));

    QListWidget* available = sheet->availableList();
    ASSERT_EQ(available->count(), 15);
    // The rows keep the order of registration, and the identifier sits in UserRole because the
    // text is the caption.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(available->item(i)->data(Qt::UserRole).toString(), MainToolbar::registered().at(i)) << i;
    EXPECT_EQ(available->item(0)->text(), "Sleepwake");
    EXPECT_EQ(available->item(14)->text(), "Customize");
    EXPECT_EQ(sheet->arrangement(), MainToolbar::defaults());

    // The cast gives both returns the same type, which the lambda's deduced return type requires.
    auto button = [sheet](const char* text) {
        for (QPushButton* b : sheet->findChildren<QPushButton*>()) {
            if (b->text() == QLatin1String(text))
                return b;
        }
        return static_cast<QPushButton*>(nullptr);
    };
    // Remove the first flexible space, add "Edit" at the end (once only).
    QListWidget* arranged = sheet->toolbarList();
    arranged->setCurrentRow(0);
    QTest::mouseClick(button("Remove"), Qt::LeftButton);
    arranged->setCurrentRow(arranged->count() - 1);
    // Row 2 is "edit". The second Add finds it in the arrangement already and changes nothing.
    available->setCurrentRow(2);
    QTest::mouseClick(button("Add"), Qt::LeftButton);
    QTest::mouseClick(button("Add"), Qt::LeftButton);
    arranged->setCurrentRow(0);
    QTest::mouseClick(button("Move Down"), Qt::LeftButton);
    // Traced: chimes, colors, space, prefs, help, flexible space, edit.
    QStringList expected = MainToolbar::defaults().mid(1);
    expected.swapItemsAt(0, 1);
    expected << MainToolbar::kPrefix + "edit";
    EXPECT_EQ(sheet->arrangement(), expected);

    QTest::mouseClick(button("Done"), Qt::LeftButton);
    EXPECT_EQ(start.toolbar.Arrangement(), expected);
    EXPECT_GE(start.toolbar.layouts, 1);
    EXPECT_EQ(ToolbarArrangement::Load(MainToolbar::kAppID, MainToolbar::kToolbarID), expected);

    // "Use Default Set" then "Cancel" changes nothing.
    start.toolbar.ShowCustomizationSheet();
    QTest::mouseClick(button("Use Default Set"), Qt::LeftButton);
    EXPECT_EQ(sheet->arrangement(), MainToolbar::defaults());
    QTest::mouseClick(button("Cancel"), Qt::LeftButton);
    EXPECT_EQ(start.toolbar.Arrangement(), expected);
}

TEST_F(ToolbarTest, ItemsLeftOnTheWindowAfterTheToolbarObjectEndsReachNoOne)
{
    QMainWindow window;
    auto toolbar = std::make_unique<MainToolbar>();
    toolbar->setUp(&window);
    toolbar->ApplyArrangement({ HIToolbarModule::kCustomizeIdentifier, MainToolbar::kPrefix + "help" });
    // The QToolBar belongs to the window and stays after the toolbar object has gone; Destroy is
    // deliberately not called first.
    QToolBar* bar = toolbar->Handle();
    toolbar.reset();
    // Makes sure that the loop below has actions to trigger. The customise action would open a
    // dialog if it were still connected.
    ASSERT_EQ(bar->actions().size(), 2);
    for (QAction* action : bar->actions())
        action->trigger();
    EXPECT_EQ(window.findChild<ToolbarCustomizeDialog*>(), nullptr);
}

TEST_F(ToolbarTest, NotCustomisableOpensNoDialog)
{
    Start start;
    start.toolbar.SetIsCustomizable(false);
    EXPECT_FALSE(start.toolbar.IsCustomizable());
    start.toolbar.ShowCustomizationSheet();
    EXPECT_EQ(start.toolbar.CustomizationSheet(), nullptr);
}

TEST_F(ToolbarTest, ASaveThatCannotBeWrittenKeepsTheOldArrangement)
{
    const QStringList before = { MainToolbar::kPrefix + "tod" };
    ASSERT_TRUE(ToolbarArrangement::Save(MainToolbar::kAppID, MainToolbar::kToolbarID, before));
    const QString folder = QFileInfo(ToolbarArrangement::FilePath(MainToolbar::kAppID)).absolutePath();
    // Without write permission no file can be created in the folder, though an existing one could
    // be rewritten in place. The test therefore relies on Save creating a new file there.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const bool saved = ToolbarArrangement::Save(
        MainToolbar::kAppID, MainToolbar::kToolbarID, { MainToolbar::kPrefix + "help" });
    // Restored before the skip or a failed check, since TearDown must be able to delete the file.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    EXPECT_FALSE(saved);
    EXPECT_EQ(ToolbarArrangement::Load(MainToolbar::kAppID, MainToolbar::kToolbarID), before);
}

} // namespace
