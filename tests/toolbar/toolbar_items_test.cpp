#include "main_toolbar.h"
#include "platform/toolbar/hi_toolbar_item.h"
#include "platform/toolbar/hi_toolbar_module.h"
#include "platform/toolbar/selectable_toolbar_item.h"
#include "services/exceptions.h"
#include "services/system_info.h"

#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// GlobalMethods::IsOSok as the test needs it, put back afterwards.
class OSok {
public:
    explicit OSok(bool on)
        : m_before(GlobalMethods::IsOSok)
    {
        GlobalMethods::IsOSok = on;
    }
    ~OSok() { GlobalMethods::IsOSok = m_before; }

private:
    bool m_before;
};

TEST(HIToolbarItem, StandardIdentifiersGetTheirAttributes)
{
    struct Case {
        QString identifier;
        quint32 attributes;
    };
    const Case cases[] = {
        { HIToolbarModule::kSeparatorIdentifier, 9 },
        { HIToolbarModule::kSpaceIdentifier, 9 },
        { HIToolbarModule::kFlexibleSpaceIdentifier, 9 },
        { HIToolbarModule::kCustomizeIdentifier, 0 },
        { "com.qnwd.glimwaver.toolbar.help", 0 },
    };
    for (const Case& c : cases) {
        HIToolbarItem item(c.identifier);
        EXPECT_EQ(item.GetAttributes(), c.attributes) << c.identifier.toStdString();
        EXPECT_EQ(item.Identifier(), c.identifier);
        EXPECT_EQ(item.AllowDuplicates(), c.attributes != 0);
    }
}

TEST(HIToolbarItem, AttributeBitsHelpTagsAndCommandCode)
{
    OSok ok(true);
    HIToolbarItem item("com.qnwd.glimwaver.toolbar.delete");
    item.SetCantBeRemoved(true);
    item.SetAnchoredLeft(true);
    item.SetCantBeRemoved(false);
    EXPECT_FALSE(item.CantBeRemoved());
    EXPECT_TRUE(item.AnchoredLeft());
    item.SetSelected(true);
    EXPECT_TRUE(item.Selected());
    EXPECT_TRUE(item.Handle()->isChecked());
    {
        OSok notOk(false);
        item.SetSelected(false);
        EXPECT_TRUE(item.Selected()) << "no selected look without IsOSok";
    }

    item.SetLongHelpTag("");
    item.SetHelpTag("Delete the mood");
    EXPECT_EQ(item.Handle()->toolTip(), "Delete the mood");
    EXPECT_EQ(item.Handle()->statusTip(), "");
    EXPECT_EQ(HIToolbarItem::wrap(item.Handle()).HelpTag(), "")
        << "a second wrapper starts with its own texts";

    item.SetCommandID("tdel");
    EXPECT_EQ(item.CommandID(), "tdel");
    EXPECT_EQ(item.Toolbar(), nullptr);
    EXPECT_EQ(item.ToolbarHandle(), nullptr);
}

TEST(HIToolbarItem, ImagesFromPicturesAndTheDeleteIcon)
{
    HIToolbarItem item("com.qnwd.glimwaver.toolbar.edit");
    EXPECT_THROW(item.SetImage(nullptr), NilObjectException);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(QColor(0x20, 0x40, 0x60));
    item.SetImage(&picture);
    const QImage shown = item.Handle()->icon().pixmap(8, 8).toImage();
    EXPECT_EQ(shown.pixelColor(4, 4), QColor(0x20, 0x40, 0x60));

    // Black in the mask shows the picture, white hides it.
    QImage mask(8, 8, QImage::Format_RGB32);
    mask.fill(Qt::white);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            mask.setPixelColor(x, y, Qt::black);
    item.SetImage0(&picture, &mask);
    const QImage masked = item.Handle()->icon().pixmap(8, 8).toImage();
    EXPECT_EQ(masked.pixelColor(1, 1).alpha(), 255);
    EXPECT_EQ(masked.pixelColor(6, 6).alpha(), 0);

    HIToolbarItem trash("com.qnwd.glimwaver.toolbar.delete");
    trash.SetImageFromIcon("xxxx", "yyyy");
    EXPECT_TRUE(trash.Handle()->icon().isNull());
    trash.SetImageFromIcon("macs", "tdel");
    EXPECT_FALSE(trash.Handle()->icon().isNull());
}

TEST(HIToolbarModule, RegistryAndHelpers)
{
    QMainWindow window;
    MainToolbar toolbar;
    ASSERT_TRUE(toolbar.setUp(&window));
    HIToolbarModule::Append(&toolbar);
    EXPECT_EQ(HIToolbarModule::IndexOf(&toolbar), HIToolbarModule::IndexOf(&toolbar));
    EXPECT_GE(HIToolbarModule::IndexOf(&toolbar), 0);
    EXPECT_EQ(HIToolbarModule::FindToolbar(toolbar.Handle()), &toolbar);
    QToolBar stranger;
    EXPECT_EQ(HIToolbarModule::FindToolbar(&stranger), nullptr);
    toolbar.Destroy();
    EXPECT_EQ(HIToolbarModule::IndexOf(&toolbar), -1);
    HIToolbarModule::Remove(&toolbar);

    EXPECT_EQ(HIToolbarModule::reverseIntel("tbar"), "rabt");
    EXPECT_EQ(HIToolbarModule::reverseIntel(""), "");
    EXPECT_EQ(HIToolbarModule::reverseIntel("abcdefg"), "gfedcba");
    EXPECT_THROW(HIToolbarModule::AsString(nullptr), NilObjectException);
    QImage picture(2, 2, QImage::Format_RGB32);
    EXPECT_TRUE(HIToolbarModule::AsString(&picture).startsWith("\x89PNG"));
    EXPECT_THROW(HIToolbarModule::SetHasToolbarButton(nullptr, false), NilObjectException);
}

struct PageToolbar {
    QMainWindow window;
    QToolBar* bar = new QToolBar;
    SelectableToolbarItem* item;
    explicit PageToolbar(const QString& caption)
        : item(new SelectableToolbarItem(caption, bar))
    {
        bar->addAction(item);
        window.addToolBar(bar);
        window.show();
    }
    void click() { QTest::mouseClick(bar->widgetForAction(item), Qt::LeftButton); }
};

TEST(SelectableToolbarItem, SelectedShowsCheckedWithItsCaptionUnchanged)
{
    OSok ok(true);
    PageToolbar page("Individual Instrument Settings");
    page.item->SetSelected();
    EXPECT_TRUE(page.item->isChecked());
    EXPECT_EQ(page.item->text(), "Individual Instrument Settings");
    page.item->SetUnselected();
    EXPECT_FALSE(page.item->isChecked());
    EXPECT_EQ(page.item->text(), "Individual Instrument Settings");
}

// Unselected again, an item shows its caption exactly as it was given
// ("Sleep/Wake", not a recased "Sleep/wake").
TEST(SelectableToolbarItem, WithoutTheSelectedLookTheCaptionShowsInCapitals)
{
    OSok notOk(false);
    const struct {
        const char* caption;
        const char* selected;
    } cases[] = { { "Individual Instrument Settings", "INDIVIDUAL INSTRUMENT SETTINGS" },
        { "Sleep/Wake", "SLEEP/WAKE" }, { "Misc", "MISC" } };
    for (const auto& c : cases) {
        PageToolbar page(QString::fromLatin1(c.caption));
        page.item->SetSelected();
        EXPECT_EQ(page.item->text(), c.selected);
        EXPECT_TRUE(page.item->IsSelected());
        page.item->SetUnselected();
        EXPECT_EQ(page.item->text(), c.caption);
        page.item->SetUnselected();
        EXPECT_EQ(page.item->text(), c.caption);
    }
}

TEST(SelectableToolbarItem, AClickSelectsBeforeActionOrFlipsWithToggle)
{
    OSok ok(true);
    PageToolbar page("General");
    bool selectedAtAction = false;
    QObject::connect(
        page.item, &SelectableToolbarItem::Action, [&] { selectedAtAction = page.item->IsSelected(); });
    page.click();
    EXPECT_TRUE(selectedAtAction);
    page.click();
    EXPECT_TRUE(selectedAtAction) << "without Toggle a click always selects";
    EXPECT_TRUE(page.item->isChecked());

    page.item->Toggle = true;
    page.click();
    EXPECT_FALSE(selectedAtAction);
    EXPECT_FALSE(page.item->isChecked());
    page.click();
    EXPECT_TRUE(selectedAtAction);
}

} // namespace
