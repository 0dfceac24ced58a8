/*
 * Follows Ask::Sheet and Ask::Box through DesktopAsker to myMsg's presenter, which here records
 * each request and answers 1. The asker, the presenter and AskFirst are global, so they are put
 * back before the first assertion that could leave the test early.
 */
#include "services/asker.h"
#include "services/desktop/desktop_asker.h"
#include "services/globals.h"
#include "services/my_msg.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

// The lower layers' questions become myMsg's boxes and sheets, as they were
// asked: the skip rule is not applied a second time.
TEST(DesktopAskerTest, QuestionsBecomeBoxesOrSheetsOnTheirWindow)
{
    std::vector<myMsg::Request> shown;
    myMsg::setPresenter([&shown](const myMsg::Request& r) {
        shown.push_back(r);
        return 1;
    });
    DesktopAsker asker;
    Ask::setAsker(&asker);
    // Off while both questions are asked, and both must still reach the presenter.
    myMsg::AskFirst = false;
    QWidget window;
    EXPECT_EQ(Ask::Sheet(QStringLiteral("Reset?"), QStringLiteral("Sure?"), QStringLiteral("Reset"), 305,
                  &window, true),
        1);
    EXPECT_EQ(Ask::Box(QStringLiteral("Damaged"), QString(), QStringLiteral("OK"), 48), 1);
    myMsg::AskFirst = true;
    Ask::setAsker(nullptr);
    myMsg::resetPresenter();

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].message, QStringLiteral("Reset?"));
    EXPECT_EQ(shown[0].explanation, QStringLiteral("Sure?"));
    EXPECT_EQ(shown[0].defaultCaption, QStringLiteral("Reset"));
    // The 305 passed in arrives as 49, with 256 taken off.
    EXPECT_EQ(shown[0].style, 49);
    EXPECT_EQ(shown[0].window, &window);
    EXPECT_TRUE(shown[0].sheet);
    EXPECT_EQ(shown[1].window, nullptr);
    EXPECT_FALSE(shown[1].sheet);
}
