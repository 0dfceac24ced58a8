#include "services/desktop/focus_helpers.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

// The program's pop-up list button, as far as the focus helpers know it.
class ListButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};

namespace {

using namespace GlobalMethods;

// A window of two pages and controls on no page, in this order:
// 0 a (text field, no page), 1 b (list, page 0), 2 button (page 0),
// 3 c (pop-up menu, page 1), 4 d (text field, page 1, disabled),
// 5 listButton (no page), 6 e (text field, no page).
class FocusHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });

        auto* layout = new QVBoxLayout(&window);
        a = new QLineEdit(&window);
        layout->addWidget(a);
        auto* tabs = new QTabWidget(&window);
        layout->addWidget(tabs);
        auto* page0 = new QWidget;
        auto* page1 = new QWidget;
        tabs->addTab(page0, QStringLiteral("General"));
        tabs->addTab(page1, QStringLiteral("Windows"));
        b = new QListWidget(page0);
        button = new QPushButton(QStringLiteral("OK"), page0);
        c = new QComboBox(page1);
        d = new QLineEdit(page1);
        d->setEnabled(false);
        listButton = new ListButton(QStringLiteral("Scales"), &window);
        listButton->setFocusPolicy(Qt::StrongFocus);
        e = new QLineEdit(&window);
        layout->addWidget(listButton);
        layout->addWidget(e);
        window.show();
    }
    void TearDown() override { ErrorReporter::resetForTests(); }

    QWidget window;
    QLineEdit* a = nullptr;
    QListWidget* b = nullptr;
    QPushButton* button = nullptr;
    QComboBox* c = nullptr;
    QLineEdit* d = nullptr;
    ListButton* listButton = nullptr;
    QLineEdit* e = nullptr;
    QStringList reported;
};

TEST_F(FocusHelpersTest, ControlListAndPages)
{
    const QList<QWidget*> expected { a, b, button, c, d, listButton, e };
    EXPECT_EQ(WindowControls(&window), expected);
    EXPECT_EQ(PanelIndex(a), -1);
    EXPECT_EQ(PanelIndex(b), 0);
    EXPECT_EQ(PanelIndex(c), 1);
    e->setProperty(kPanelIndexProperty, 1);
    EXPECT_EQ(PanelIndex(e), 1);
}

TEST_F(FocusHelpersTest, TabWalksTowardsLowerIndicesWithinThePage)
{
    struct Case {
        QWidget* from; // nullptr: nothing focused yet
        int page;
        int step;
        QWidget* to;
    };
    const Case cases[] = {
        { nullptr, 0, 1, e }, // the last control is tried first
        { nullptr, 0, -1, b }, // Shift-Tab tries index 1 first
        { e, 0, 1, b }, // past the button, the list button and page 1
        { b, 0, 1, a }, { a, 0, 1, e }, // wraps around
        { b, 1, -1, c }, // Shift-Tab towards higher indices
        { c, 1, -1, e }, // past the disabled field and the list button
        { listButton, 0, 1, b }, // Tab from a focused list button
    };
    for (const Case& t : cases) {
        if (t.from != nullptr)
            t.from->setFocus();
        else
            window.setFocus(); // the window itself: no control has the focus
        SetNextRectControlFocus(&window, t.page, t.step);
        EXPECT_EQ(window.focusWidget(), t.to) << (t.from ? t.from->metaObject()->className() : "none");
    }
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(FocusHelpersTest, NoCandidateLeavesTheFocusWhereItWas)
{
    a->setEnabled(false);
    b->setEnabled(false);
    e->setEnabled(false);
    c->setFocus();
    SetNextRectControlFocus(&window, 0, 1);
    EXPECT_EQ(window.focusWidget(), c);
    SetNextRectControlFocus(&window, 0, -1);
    EXPECT_EQ(window.focusWidget(), c);
}

TEST_F(FocusHelpersTest, SetControlFocusChecksPageKindAndState)
{
    EXPECT_TRUE(SetControlFocus(&window, 0, 1)); // no page: every page
    EXPECT_FALSE(SetControlFocus(&window, 1, 1)); // list on page 0
    EXPECT_TRUE(SetControlFocus(&window, 1, 0));
    EXPECT_FALSE(SetControlFocus(&window, 2, 0)); // a push button
    EXPECT_FALSE(SetControlFocus(&window, 4, 1)); // disabled
    EXPECT_FALSE(SetControlFocus(&window, 5, 0)); // a list button never gets it
    EXPECT_EQ(window.focusWidget(), b);
    EXPECT_EQ(GetControlNumWithFocus(&window), 1);
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_FALSE(SetControlFocus(&window, 99, 0));
    EXPECT_FALSE(SetControlFocus(nullptr, 0, 0));
    EXPECT_EQ(reported.size(), 2);
}

TEST_F(FocusHelpersTest, FocusedControlOfAPage)
{
    listButton->setFocus();
    EXPECT_EQ(GetRectControlWithFocus(&window, 0), listButton);
    EXPECT_EQ(GetRectControlWithFocus(&window, 1), listButton);
    c->setFocus();
    EXPECT_EQ(GetRectControlWithFocus(&window, 1), c);
    EXPECT_EQ(GetRectControlWithFocus(&window, 0), nullptr);
    button->setFocus();
    EXPECT_EQ(GetRectControlWithFocus(&window, 0), nullptr);
    EXPECT_EQ(GetControlNumWithFocus(&window), 2);
    QWidget empty;
    EXPECT_EQ(GetControlNumWithFocus(&empty), -1);
    SetNextRectControlFocus(&empty, 0, 1);
    EXPECT_THROW(GetControlNumWithFocus(nullptr), NilObjectException);
}

TEST_F(FocusHelpersTest, EditableComboBoxCountsAsFocusedThroughItsField)
{
    c->setEditable(true);
    c->lineEdit()->setFocus();
    EXPECT_EQ(GetRectControlWithFocus(&window, 1), c);
    EXPECT_EQ(GetControlNumWithFocus(&window), 3);
}

TEST_F(FocusHelpersTest, TabKeysWalkThePageShown)
{
    int page = 0;
    InstallPageTabKeys(&window, [&page] { return page; });
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), b);
    QTest::keyClick(b, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(window.focusWidget(), e);
    page = 1;
    QTest::keyClick(e, Qt::Key_Backtab);
    EXPECT_EQ(window.focusWidget(), a);
    QTest::keyClick(a, Qt::Key_Backtab);
    EXPECT_EQ(window.focusWidget(), c);
    // Another window's Tab is its own business.
    QWidget other;
    auto* first = new QLineEdit(&other);
    auto* second = new QLineEdit(&other);
    other.show();
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(other.focusWidget(), second); // Qt's own order
    EXPECT_EQ(window.focusWidget(), c);
}

TEST_F(FocusHelpersTest, UboundCountsTheControlArray)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    QList<QLineEdit*> fields;
    for (int i = 0; i < 3; ++i) {
        fields << new QLineEdit(&form);
        fields.last()->setObjectName(QStringLiteral("InstVolume"));
        layout->addWidget(fields.last());
    }
    auto* lone = new QLineEdit(&form);
    lone->setObjectName(QStringLiteral("MoodName"));
    EXPECT_EQ(Ubound(fields.at(1)), 2);
    EXPECT_EQ(Ubound(lone), 0);
    EXPECT_EQ(Ubound(nullptr), -1);
    QLineEdit alone;
    EXPECT_THROW(Ubound(&alone), NilObjectException);
}

} // namespace

#include "focus_helpers_test.moc"
