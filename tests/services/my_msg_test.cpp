/*
 * Checks how a message box style number becomes an icon, captions and answer codes, and when a
 * question is answered without being shown. The fixture installs a presenter that stores each
 * request and returns a fixed answer, so no window opens and a test can see both what would have
 * been shown and whether the presenter was asked at all.
 */
#include "services/globals.h"
#include "services/my_msg.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class MyMsgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::resetModuleState();
        myMsg::setPresenter([this](const myMsg::Request& request) {
            shown.push_back(request);
            return answer;
        });
    }
    // The presenter captures this fixture and must not outlive it.
    void TearDown() override { myMsg::resetPresenter(); }

    std::vector<myMsg::Request> shown;
    // 42 is none of the button codes, so a result of 42 proves that it came from the presenter.
    int answer = 42;
};

TEST_F(MyMsgTest, StyleDecodesToIconAndCaptions)
{
    struct Case {
        int style;
        int set;
        int icon;
        const char* captions[3];
        int answers[3];
    };
    // The low four bits choose the button set and the next four the icon; higher bits do not
    // affect either. 305 is 0x131: set 1, icon 3, the caution icon. Icon numbers 5 and 15 fall
    // back to the note icon, and sets 6 and 15 have no captions.
    const Case cases[] = {
        { 48, 0, myMsg::CautionIcon, { "Ok", "", "" }, { 0, 0, 0 } },
        { 305, 1, myMsg::CautionIcon, { "Ok", "Cancel", "" }, { 1, 2, 0 } },
        { 2, 2, myMsg::NoIcon, { "Ignore", "Retry", "Abort" }, { 5, 4, 3 } },
        { 3, 3, myMsg::NoIcon, { "Yes", "No", "Cancel" }, { 6, 7, 2 } },
        { 36, 4, myMsg::QuestionIcon, { "Yes", "No", "" }, { 6, 7, 0 } },
        { 21, 5, myMsg::StopIcon, { "Retry", "Cancel", "" }, { 4, 2, 0 } },
        { 65, 1, myMsg::NoteIcon, { "Ok", "Cancel", "" }, { 1, 2, 0 } },
        { 0x5F, 15, myMsg::NoteIcon, { "", "", "" }, { 0, 0, 0 } }, // icon 5, set 15
        { 0xF6, 6, myMsg::NoteIcon, { "", "", "" }, { 0, 0, 0 } }, // icon 15, set 6
        { 256 + 512 + 33, 1, myMsg::QuestionIcon, { "Ok", "Cancel", "" }, { 1, 2, 0 } },
    };
    for (const Case& c : cases) {
        int icon = -1;
        // Filled beforehand so that Convert has to clear the captions a set does not use.
        QString captions[3] = { "x", "x", "x" };
        EXPECT_EQ(myMsg::Convert(c.style, icon, captions[0], captions[1], captions[2]), c.set) << c.style;
        EXPECT_EQ(icon, c.icon) << c.style;
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(captions[n], QString::fromLatin1(c.captions[n])) << c.style << " caption " << n + 1;
            EXPECT_EQ(myMsg::ButtonResult(c.set, n + 1), c.answers[n]) << c.style << " caption " << n + 1;
        }
        EXPECT_EQ(myMsg::DefaultAnswer(c.style), c.answers[0]) << c.style;
    }
    EXPECT_EQ(myMsg::ButtonResult(1, 0), 0);
    EXPECT_EQ(myMsg::ButtonResult(1, 4), 0);
}

TEST_F(MyMsgTest, OnlyQuestionsAreSkippedWithAskFirstOff)
{
    struct Case {
        int style;
        bool dontSkip;
        bool shown;
        int answer; // when not shown: the default button's code
    };
    // With AskFirst off, sets 1, 3 and 4 are answered with their first button's code: 36 is set 4,
    // so the result is 6 for Yes. The other sets here are still shown, and so is 33, a set 1
    // style, because dontSkip is true.
    const Case cases[] = {
        { 305, false, false, 1 },
        { 36, false, false, 6 },
        { 65, false, false, 1 },
        { 3, false, false, 6 },
        { 33, true, true, 0 },
        { 48, false, true, 0 },
        { 2, false, true, 0 },
        { 5, false, true, 0 },
        { 7, false, true, 0 },
    };
    myMsg::AskFirst = false;
    for (const Case& c : cases) {
        shown.clear();
        const int result = myMsg::Box("Delete?", "This can NOT be undone!", "", c.style, c.dontSkip);
        EXPECT_EQ(shown.size(), c.shown ? 1u : 0u) << c.style;
        EXPECT_EQ(result, c.shown ? answer : c.answer) << c.style;
    }
    myMsg::AskFirst = true;
    shown.clear();
    EXPECT_EQ(myMsg::Box("Delete?", "", "", 305), answer);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(MyMsgTest, RequestCarriesTextsWindowAndLowByte)
{
    myMsg::Sheet("Delete the mood?", "This can NOT be undone!", "Delete", 305, nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "Delete the mood?");
    EXPECT_EQ(shown[0].explanation, "This can NOT be undone!");
    EXPECT_EQ(shown[0].defaultCaption, "Delete");
    // 305 is 256 + 49, and only the low byte is passed on.
    EXPECT_EQ(shown[0].style, 49);
    // A sheet without a window is shown as a modal box.
    EXPECT_FALSE(shown[0].sheet);
}

} // namespace
