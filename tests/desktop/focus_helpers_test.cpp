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

TEST_F(FocusHelpersTest, TheControlsOfEveryPageInCreationOrder)
{
    const QList<QWidget*> expected { a, b, button, c, d, listButton, e };
    EXPECT_EQ(WindowControls(&window), expected);
    EXPECT_THROW(WindowControls(nullptr), NilObjectException);
}

} // namespace

#include "focus_helpers_test.moc"
