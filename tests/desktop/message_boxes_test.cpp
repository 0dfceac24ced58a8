/*
 * Checks message boxes at three levels: built but never shown, really shown, and asked for when
 * none may appear. The first tests click buttons of an unshown box and read its answer. The shown
 * ones block inside myMsg::Box or myMsg::Sheet, so each test first sets up a timer, which then
 * acts on the box from the event loop that the box itself runs. The last tests capture standard
 * error instead, with no display or after a stop request. Presenter, display and Quitting flags
 * are shared by the whole program, so tests set them at the start and put them back at the end.
 */
#include "services/desktop/desktop_services.h"
#include "services/desktop/error_msg_window.h"
#include "services/desktop/message_boxes.h"
#include "services/desktop/window_stacking.h"
#include "services/globals.h"
#include "services/my_msg.h"
#include "services/quitting.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Sorted, so that comparisons don't depend on the order in which Qt lists the buttons; an expected
// list must be sorted the same way, as in "No", "RESET".
QStringList captionsOf(const QMessageBox& box)
{
    QStringList captions;
    for (QAbstractButton* button : box.buttons())
        captions << button->text();
    captions.sort();
    return captions;
}

// Matches the whole caption exactly and gives null when no button has it. The callbacks below
// click the result unchecked, so they must name a caption that their style really has.
QAbstractButton* buttonNamed(const QMessageBox& box, const QString& caption)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text() == caption)
            return button;
    return nullptr;
}

// The table reads most easily with the styles in hexadecimal. 305 is 0x131: the last digit 1 gives
// Ok and Cancel, the 3 before it the warning icon. 36 is 0x24: 4 gives Yes and No, 2 the question
// icon. 48 is 0x30: digit 0 gives a single button, which answers 0.
TEST(MessageBoxTest, BoxesShowTheStyleButtonsAndAnswerTheirCodes)
{
    struct Case {
        int style;
        // Replaces the caption of the default button but not its code: "Delete" still answers 1 as
        // "Ok" does, and "RESET" answers 6 as "Yes" does. Empty keeps the standard caption.
        const char* defaultCaption;
        QMessageBox::Icon icon;
        QStringList captions; // sorted
        const char* defaultButton;
        const char* escapeButton; // "" for none
        std::vector<std::pair<const char*, int>> answers;
    };
    const Case cases[] = {
        { 305, "", QMessageBox::Warning, { "Cancel", "Ok" }, "Ok", "Cancel",
            { { "Ok", 1 }, { "Cancel", 2 } } },
        { 305, "Delete", QMessageBox::Warning, { "Cancel", "Delete" }, "Delete", "Cancel",
            { { "Delete", 1 } } },
        { 48, "Oops!", QMessageBox::Warning, { "Oops!" }, "Oops!", "", { { "Oops!", 0 } } },
        { 36, "RESET", QMessageBox::Question, { "No", "RESET" }, "RESET", "No",
            { { "RESET", 6 }, { "No", 7 } } },
        { 3, "", QMessageBox::NoIcon, { "Cancel", "No", "Yes" }, "Yes", "No",
            { { "Yes", 6 }, { "No", 7 }, { "Cancel", 2 } } },
        { 2, "", QMessageBox::NoIcon, { "Abort", "Ignore", "Retry" }, "Ignore", "Retry",
            { { "Ignore", 5 }, { "Retry", 4 }, { "Abort", 3 } } },
        { 0x15, "", QMessageBox::Critical, { "Cancel", "Retry" }, "Retry", "Cancel", { { "Retry", 4 } } },
        { 0x47, "", QMessageBox::Information, { "" }, "", "", { { "", 0 } } }, // set 7: one blank button
        { 0xF8, "Fine", QMessageBox::Information, { "Fine" }, "Fine", "", { { "Fine", 0 } } },
    };
    for (const Case& c : cases) {
        const myMsg::Request request { "Message", "Explanation", c.defaultCaption, c.style, nullptr, false };
        std::unique_ptr<QMessageBox> box = myMsg::BuildMessageBox(request);
        EXPECT_EQ(box->icon(), c.icon) << c.style;
        EXPECT_EQ(captionsOf(*box), c.captions) << c.style;
        // Fatal on null, because the next line dereferences the button.
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), c.defaultButton) << c.style;
        if (*c.escapeButton != '\0') {
            ASSERT_NE(box->escapeButton(), nullptr) << c.style;
            EXPECT_EQ(box->escapeButton()->text(), c.escapeButton) << c.style;
        }
        EXPECT_EQ(box->text(), "Message");
        EXPECT_EQ(box->informativeText(), "Explanation");
        // Zero stands for no answer here, but it is also the code of the one-button styles after a
        // click.
        EXPECT_EQ(myMsg::AnswerOf(*box), 0) << "not yet answered";
        for (const auto& [caption, code] : c.answers) {
            // Each answer gets a new box, so the code read can't be left over from an earlier
            // click. The box needn't be shown: click() runs its handlers directly, without an
            // event loop.
            std::unique_ptr<QMessageBox> fresh = myMsg::BuildMessageBox(request);
            QAbstractButton* button = buttonNamed(*fresh, caption);
            ASSERT_NE(button, nullptr) << c.style << " " << caption;
            button->click();
            EXPECT_EQ(myMsg::AnswerOf(*fresh), code) << c.style << " " << caption;
        }
    }
}

// A sheet blocks only the window it belongs to, while any other box blocks the whole application,
// even when it has a parent.
TEST(MessageBoxTest, ABoxIsAChildOfTheWindowItSpeaksFor)
{
    QWidget window;
    struct Case {
        const char* what;
        QWidget* window;
        bool sheet;
        Qt::WindowModality modality;
    };
    const Case cases[] = {
        { "a sheet", &window, true, Qt::WindowModal },
        { "a box of the window", &window, false, Qt::ApplicationModal },
        { "a box of no window", nullptr, false, Qt::ApplicationModal },
    };
    for (const Case& c : cases) {
        // Destroyed at the end of each pass, before the parent window declared above the loop, so
        // the parent never deletes a box that the unique_ptr still owns.
        std::unique_ptr<QMessageBox> box
            = myMsg::BuildMessageBox({ "No web browser could be opened.", "", "OK", 48, c.window, c.sheet });
        EXPECT_EQ(box->parentWidget(), c.window) << c.what;
        // Having a parent must not turn the box into a control drawn inside it; it stays a window
        // of its own.
        EXPECT_TRUE(box->isWindow()) << c.what;
        EXPECT_EQ(box->windowModality(), c.modality) << c.what;
    }
}

// Qt's automatic text format would take such strings for rich text and hide the tags, so both
// texts have to be set to plain.
TEST(MessageBoxTest, MarkupInTextsIsShownAsWritten)
{
    std::unique_ptr<QMessageBox> box
        = myMsg::BuildMessageBox({ "<b>Mood</b>", "<i>x</i>", "", 48, nullptr, false });
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // The explanation sits in a label of its own that QMessageBox offers no access to, so it is
    // found by the object name Qt gives it internally.
    const auto* informative = box->findChild<QLabel*>("qt_msgbox_informativelabel");
    ASSERT_NE(informative, nullptr);
    EXPECT_EQ(informative->textFormat(), Qt::PlainText);
}

// Acts on the next message box to appear other than `except`, from the event
// loop that the waiting box runs. Gives up after two seconds, closing the box
// so a broken test fails instead of hanging.
void onNextBox(std::function<void(QMessageBox*)> act, QMessageBox* except = nullptr)
{
    auto* timer = new QTimer;
    // The lambda's captured copies are const, so the count lives behind a shared pointer. At 5 ms
    // a tick, passing 400 ticks makes the two seconds.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box != nullptr && box != except && box->isVisible()) {
                // The timer is stopped before act runs, because act may open another box whose
                // event loop would make this timer fire again. It is not deleted outright, since
                // the lambda now running belongs to it.
                timer->deleteLater();
                timer->stop();
                act(box);
                // Leaves the loop at once: act may have closed or destroyed widgets that the list
                // still names.
                return;
            }
        }
        if (++*ticks > 400) {
            timer->deleteLater();
            timer->stop();
            ADD_FAILURE() << "no message box appeared";
            // Closing the modal window ends its event loop, so the blocked call in the test
            // returns.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start(5);
}

class RealMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::resetModuleState();
        DesktopServices::install();
    }
    // Keeps the presenter of these real boxes from reaching tests that run later.
    void TearDown() override { myMsg::resetPresenter(); }
};

TEST_F(RealMessageBoxTest, ClickingAButtonAnswersItsCode)
{
    QStringList seen;
    // Must come before the call to Box, which doesn't return until a button is clicked. For the
    // same reason the callback may capture the test's locals by reference.
    onNextBox([&](QMessageBox* box) {
        seen = captionsOf(*box);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(box->parentWidget(), nullptr);
        buttonNamed(*box, "RESET")->click();
    });
    EXPECT_EQ(myMsg::Box("Reset all preferences?", "", "RESET", 36), 6);
    EXPECT_EQ(seen, QStringList({ "No", "RESET" }));
}

TEST_F(RealMessageBoxTest, SheetIsWindowModalAndCanBeTheFrontWindow)
{
    QWidget window;
    window.setWindowTitle("Mood Editor");
    window.show();
    // Puts the parent in front first, so the stacking checks in the callback start from a known
    // order.
    GlobalMethods::MoveWindowToFront(&window);
    QWidget* frontWhileOpen = nullptr;
    onNextBox([&](QMessageBox* box) {
        EXPECT_EQ(box->parentWidget(), &window);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        frontWhileOpen = GlobalMethods::FrontWindow();
        EXPECT_EQ(frontWhileOpen, box);
        EXPECT_EQ(GlobalMethods::BackWindow(), &window);
        buttonNamed(*box, "Cancel")->click();
    });
    EXPECT_EQ(myMsg::Sheet("Delete the mood?", "This can NOT be undone!", "Delete", 305, &window), 2);
    // Shows that the callback ran. The pointer is compared with null only, as the box may be gone
    // by now.
    EXPECT_NE(frontWhileOpen, nullptr);
}

TEST_F(RealMessageBoxTest, BoxOpenedWhileAnotherWaitsLeavesTheFirstIntact)
{
    // Not a code that any box gives, so an inner box that never answered can't pass for one.
    int inner = -1;
    QStringList outerAfterInner;
    // The inner call to Box blocks inside the outer box's callback, so two event loops are nested.
    // The outer box is passed as the exception because it is still visible and would otherwise be
    // found again. Abort ends the inner call with 3, and only then does RESET end the outer one
    // with 6.
    onNextBox([&](QMessageBox* outer) {
        onNextBox(
            [&](QMessageBox* box) {
                EXPECT_EQ(captionsOf(*box), QStringList({ "Abort", "Ignore", "Retry" }));
                buttonNamed(*box, "Abort")->click();
            },
            outer);
        inner = myMsg::Box("Can't read the file.", "", "", 2);
        outerAfterInner = captionsOf(*outer);
        buttonNamed(*outer, "RESET")->click();
    });
    EXPECT_EQ(myMsg::Box("Reset all preferences?", "", "RESET", 36), 6);
    EXPECT_EQ(inner, 3);
    EXPECT_EQ(outerAfterInner, QStringList({ "No", "RESET" }));
}

} // namespace

namespace {

// A box would block the test: one that shows is closed and noted.
class NoBoxGuard {
public:
    NoBoxGuard()
    {
        // The timer fires only while an event loop runs, and a waiting box runs one, so a box that
        // shows is closed within about 10 ms.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                boxSeen = true;
                modal->close();
            }
        });
        m_timer.start(10);
    }
    bool boxSeen = false;

private:
    QTimer m_timer;
};

// Without a display nothing is shown and nothing waits: the message goes to
// standard error and the default button answers; so does the fatal report.
TEST(NoDisplayTest, MessagesAndTheReportGoToStandardErrorAndNeverWait)
{
    Globals::resetModuleState();
    DesktopServices::install(DesktopServices::Display::None);
    EXPECT_FALSE(DesktopServices::HasDisplay());
    NoBoxGuard guard;

    struct Case {
        int style;
        int answer;
    };
    // The answers are the codes of the default buttons: Yes 6 for style 36, the single button 0
    // for 48, Ok 1 for 1 and Ignore 5 for 2.
    for (const Case c : { Case { 36, 6 }, Case { 48, 0 }, Case { 1, 1 }, Case { 2, 5 } }) {
        SCOPED_TRACE(c.style);
        testing::internal::CaptureStderr();
        EXPECT_EQ(myMsg::Box("Reset all preferences?", "This cannot be undone.", "", c.style, true), c.answer);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Reset all preferences?"), std::string::npos);
        EXPECT_NE(err.find("This cannot be undone."), std::string::npos);
    }
    testing::internal::CaptureStderr();
    ErrorReporter::ShowErrorReportWindow(QStringLiteral("found a mistake in its programming"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("found a mistake"), std::string::npos);
    EXPECT_FALSE(guard.boxSeen);

    // The display setting outlasts this test, so it is put back for those that follow.
    DesktopServices::install(DesktopServices::Display::Present);
    EXPECT_TRUE(DesktopServices::HasDisplay());
    myMsg::resetPresenter();
}

// After a stop request (a logout) nobody is left to answer. A box up when it
// came answers 0, no answer, whichever of its buttons the closing pressed (a
// Yes/No box's Escape is No); a box or the fatal report asked for afterwards
// is not shown but goes to standard error, again with no answer, not even
// its default. Each such question is noted as unanswered.
TEST(StopRequestTest, ABoxUpClosesUnansweredAndNoneIsShownAfterwards)
{
    Globals::resetModuleState();
    DesktopServices::install(DesktopServices::Display::Present);
    bool closed = false;
    // Runs once Box has started its event loop, when the box is already up. The flag is set before
    // the closing, so that the answer is worked out with the stop request known; otherwise the
    // closing would count as No.
    QTimer::singleShot(0, [&closed] {
        Quitting::StopRequested = true;
        if (QWidget* modal = QApplication::activeModalWidget())
            closed = modal->close();
    });
    EXPECT_EQ(myMsg::Box("Check for a new version?", "", "", myMsg::kYesNoQuestion, true), 0);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Quitting::QuestionUnanswered);

    // Created only now, since in the first half it could have closed the box before the stop
    // request did.
    NoBoxGuard guard;
    // Cleared so that the check below proves the second question set it again. StopRequested stays
    // true from the first half.
    Quitting::QuestionUnanswered = false;
    testing::internal::CaptureStderr();
    EXPECT_EQ(
        myMsg::Box("Reset all preferences?", "This cannot be undone.", "", myMsg::kYesNoQuestion, true), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Reset all preferences?"), std::string::npos);
    EXPECT_TRUE(Quitting::QuestionUnanswered);
    testing::internal::CaptureStderr();
    ErrorReporter::ShowErrorReportWindow(QStringLiteral("found a mistake in its programming"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("found a mistake"), std::string::npos);
    EXPECT_FALSE(guard.boxSeen);

    // The stop request must not outlive this test, or later boxes would go unshown.
    Globals::resetModuleState();
    myMsg::resetPresenter();
}

} // namespace
