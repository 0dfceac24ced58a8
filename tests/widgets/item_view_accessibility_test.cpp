// Lists the program does not draw itself, as a screen reader reads them:
// Qt's file dialog's lists (the folder the dialog shows, every entry of it,
// nothing from outside it) and a pop-up menu's list.
#include "controls/widgets/list_button.h"
#include "controls/widgets/widget_accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

QStringList g_said;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_said << message;
}

// The names of the list's children, walked by index as a screen reader
// walks them, and what Qt printed meanwhile.
struct Read {
    QStringList names;
    QStringList messages;
};

Read readList(QWidget* list)
{
    g_said.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepMessage);
    Read read;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        read.names << (child == nullptr ? QStringLiteral("?") : child->text(QAccessible::Name));
    }
    qInstallMessageHandler(before);
    read.messages = g_said;
    return read;
}

TEST(FileDialogAccessibility, ItsListsReadTheShownFolderWhole)
{
    ControlAccessibility::install();
    struct Case {
        const char* name;
        QStringList files;
    };
    const Case cases[] = {
        { "an empty folder", {} },
        { "a folder of three files",
            { QStringLiteral("a.glwv"), QStringLiteral("b.glwv"), QStringLiteral("c.glwv") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        for (const QString& file : c.files) {
            QFile made(folder.filePath(file));
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        }
        // As the program makes its dialogs: Qt's own, not the desktop's.
        QFileDialog dialog(nullptr, QStringLiteral("Open Mood File"), folder.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setViewMode(QFileDialog::List);
        dialog.show();
        auto* files = dialog.findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(files, nullptr);
        // The folder is read on a thread of Qt's; its entries arrive as rows.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return files->model()->rowCount(files->rootIndex()) == c.files.size(); }, 20000));

        Read read = readList(files);
        // In the folder's order as the dialog has it at the moment.
        read.names.sort();
        EXPECT_EQ(read.names.join(u',').toStdString(), c.files.join(u',').toStdString());
        EXPECT_TRUE(read.messages.isEmpty()) << read.messages.join(u'\n').toStdString();
        for (QListView* list : dialog.findChildren<QListView*>()) {
            const Read other = readList(list);
            EXPECT_FALSE(other.names.contains(QStringLiteral("?"))) << list->objectName().toStdString();
            EXPECT_TRUE(other.messages.isEmpty()) << other.messages.join(u'\n').toStdString();
        }

        // Pressing an entry is clicking it: the dialog chooses that file.
        if (!c.files.isEmpty()) {
            QAccessibleInterface* second = QAccessible::queryAccessibleInterface(files)->child(1);
            ASSERT_NE(second, nullptr);
            const QString chosen = folder.filePath(second->text(QAccessible::Name));
            second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QApplication::processEvents();
            EXPECT_EQ(dialog.selectedFiles().join(u',').toStdString(), chosen.toStdString());
        }
    }
}

// A screen reader that counted a pop-up menu's entries before the program
// refilled it asks for entries by the old count: it gets the new ones and
// nothing for the rest, and standard error stays quiet.
TEST(PopupMenuAccessibility, ReadsTheEntriesItHasThroughARefill)
{
    ControlAccessibility::install();
    struct Case {
        const char* name;
        QStringList after;
    };
    const Case cases[] = {
        { "refilled with fewer", { QStringLiteral("dawn"), QStringLiteral("dusk") } },
        { "emptied", {} },
        { "refilled with more", { "a", "b", "c", "d", "e", "f" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopupMenuUser popup;
        popup.addItems({ "one", "two", "three", "four" });
        popup.show();
        QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(&popup);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(popup.view());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->parent(), combo);
        const int counted = list->childCount();
        EXPECT_EQ(counted, 4);
        for (int i = 0; i < counted; ++i)
            ASSERT_NE(list->child(i), nullptr);

        popup.clear();
        popup.addItems(c.after);
        g_said.clear();
        const QtMessageHandler before = qInstallMessageHandler(keepMessage);
        QStringList names;
        for (int i = 0; i < std::max<int>(counted, int(c.after.size())); ++i) {
            QAccessibleInterface* child = list->child(i);
            if (child != nullptr)
                names << child->text(QAccessible::Name);
        }
        qInstallMessageHandler(before);
        EXPECT_EQ(names.join(u',').toStdString(), c.after.join(u',').toStdString());
        EXPECT_TRUE(g_said.isEmpty()) << g_said.join(u'\n').toStdString();
        EXPECT_EQ(list->childCount(), c.after.size());
    }

    // The mouse reaches the entries only while the pop-up shows.
    PopupMenuUser popup;
    popup.addItems({ "one", "two", "three" });
    popup.show();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(popup.view());
    EXPECT_TRUE(list->child(2)->actionInterface()->actionNames().isEmpty()) << "the pop-up is closed";
    popup.showPopup();
    EXPECT_TRUE(
        list->child(2)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    popup.hidePopup();
}

} // namespace
