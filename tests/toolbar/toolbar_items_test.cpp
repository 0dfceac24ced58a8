#include "main_toolbar.h"
#include "platform/toolbar/hi_toolbar_item.h"
#include "platform/toolbar/hi_toolbar_module.h"
#include "platform/toolbar/selectable_toolbar_item.h"
#include "services/desktop/focus_helpers.h"
#include "services/exceptions.h"
#include "services/system_info.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>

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
        item->addTo(bar);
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

// Its button shows the selection, and changes only with it: a click on the
// selected item changes nothing there (a screen reader is told each change
// of the button's check).
TEST(SelectableToolbarItem, AClickSelectsBeforeActionOrFlipsWithToggle)
{
    OSok ok(true);
    PageToolbar page("General");
    auto* button = qobject_cast<QAbstractButton*>(page.bar->widgetForAction(page.item));
    ASSERT_NE(button, nullptr);
    QSignalSpy buttonChecks(button, &QAbstractButton::toggled);
    bool selectedAtAction = false;
    QObject::connect(
        page.item, &SelectableToolbarItem::Action, [&] { selectedAtAction = page.item->IsSelected(); });
    page.click();
    EXPECT_TRUE(selectedAtAction);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(buttonChecks.count(), 1);
    page.click();
    EXPECT_TRUE(selectedAtAction) << "without Toggle a click always selects";
    EXPECT_TRUE(page.item->isChecked());
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(buttonChecks.count(), 1) << "the selected item's button unchecked and checked again";

    page.item->Toggle = true;
    page.click();
    EXPECT_FALSE(selectedAtAction);
    EXPECT_FALSE(page.item->isChecked());
    EXPECT_FALSE(button->isChecked());
    page.click();
    EXPECT_TRUE(selectedAtAction);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(buttonChecks.count(), 3);
}

// A page bar of three pages with pictures, placed in its window as the
// editor places its bar, made at a width.
struct PageBar {
    QWidget window;
    QToolBar* bar = new QToolBar(&window);
    std::array<SelectableToolbarItem*, 3> pages {};
    explicit PageBar(int width)
    {
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(22, 22));
        bar->setMovable(false);
        GlobalMethods::TabIntoToolbar(bar, QStringLiteral("More Pages"));
        const char* captions[]
            = { "Individual Instrument Settings", "Shared Instrument Settings", "Soundfile Settings" };
        QPixmap picture(22, 22);
        picture.fill(Qt::darkGray);
        for (size_t k = 0; k < pages.size(); ++k) {
            pages[k] = new SelectableToolbarItem(QString::fromLatin1(captions[k]), bar);
            pages[k]->setIcon(QIcon(picture));
            pages[k]->addTo(bar);
        }
        bar->setGeometry(0, 0, width, bar->sizeHint().height());
        window.resize(width, 100);
        window.show();
    }
    // Shows page k as a click on it (on the bar or in its list) does.
    void choose(size_t k)
    {
        for (SelectableToolbarItem* page : pages)
            page->SetUnselected();
        pages[k]->SetSelected();
        QApplication::processEvents();
    }
    QToolButton* button(size_t k) const { return qobject_cast<QToolButton*>(bar->widgetForAction(pages[k])); }
    bool onTheBar(size_t k) const
    {
        return button(k) != nullptr && button(k)->isVisible() && bar->rect().contains(button(k)->geometry());
    }
};

// Whatever its width, a page bar says which page is on show: wide, every
// page by its caption; too narrow for every caption, the page on show by
// its caption on the bar (in its picture's place where the caption needs
// more than one line), the others by their pictures; too narrow even for
// that, "More Pages" lists what the bar cannot show, the page on show ticked.
TEST(SelectableToolbarItem, ThePageOnShowStaysOnTheBarOrIsTickedInMorePages)
{
    OSok ok(true);
    for (const int width : { 600, 170, 40 }) {
        PageBar page(width);
        for (size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << width << " px, page " << k);
            page.choose(k);
            auto* more = page.bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            ASSERT_NE(more, nullptr);
            if (width == 40) {
                EXPECT_TRUE(more->isVisible());
                EXPECT_EQ(more->accessibleName(), "More Pages");
                if (!page.onTheBar(k)) {
                    ASSERT_NE(more->menu(), nullptr);
                    EXPECT_TRUE(more->menu()->actions().contains(page.pages[k]));
                    EXPECT_TRUE(page.pages[k]->isChecked());
                }
                continue;
            }
            EXPECT_FALSE(more->isVisible());
            for (size_t other = 0; other < 3; ++other) {
                EXPECT_TRUE(page.onTheBar(other)) << "page " << other;
                const Qt::ToolButtonStyle style = page.button(other)->toolButtonStyle();
                if (width == 600)
                    EXPECT_EQ(style, Qt::ToolButtonTextUnderIcon) << "page " << other;
                else if (other == k)
                    EXPECT_NE(style, Qt::ToolButtonIconOnly) << "page " << other;
                else
                    EXPECT_EQ(style, Qt::ToolButtonIconOnly) << "page " << other;
            }
            EXPECT_TRUE(page.button(k)->isChecked());
        }
    }
}

// A chosen page's caption too long for one line on a narrow bar is broken
// between words in its picture's place; the page keeps its name (its entry
// under "More Pages", what a screen reader says), and on a wider bar the
// caption is one line under its picture again, in the bar's font.
TEST(SelectableToolbarItem, ACaptionBrokenOnANarrowBarIsWholeAgainOnAWideOne)
{
    OSok ok(true);
    PageBar page(170);
    page.choose(0);
    EXPECT_EQ(page.button(0)->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_TRUE(page.button(0)->text().contains(QLatin1Char('\n'))) << page.button(0)->text().toStdString();
    EXPECT_EQ(page.button(0)->text().simplified(), "Individual Instrument Settings");
    EXPECT_EQ(page.pages[0]->text(), "Individual Instrument Settings");
    page.bar->resize(600, page.bar->height());
    QApplication::processEvents();
    EXPECT_EQ(page.button(0)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(page.button(0)->text(), "Individual Instrument Settings");
    EXPECT_EQ(page.button(0)->font(), page.bar->font());
}

} // namespace
