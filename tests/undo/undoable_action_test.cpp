/*
 * Checks the undo action types on their own, without an undo stack. Actions are built on stub
 * senders whose callbacks do nothing, since no test here replays an action. The fields are then
 * read back directly, and senders or parents are destroyed in between to see what an action still
 * reports about them.
 */
#include "undo/undoable_action.h"

#include <QObject>
#include <gtest/gtest.h>

#include <memory>

namespace {

class Sender : public QObject, public UndoProvider {
public:
    void Undo(const UndoableActionPtr&) override { }
    void FireModifiedEvent(const UndoableActionPtr&, const QString&) override { }
    void EndCurrentAction() override { }
    QString ClassName() const override { return QStringLiteral("Sender"); }
};

// Adds the interface a StyleAction reads from, with fixed text and style, so the same constructor
// can be tried on a sender with it and on one without.
class StyledSender : public Sender, public StyledTextSource {
public:
    QString styledSourceText() const override { return QStringLiteral("Rain"); }
    QVariant styledSourceStyle() const override { return QStringLiteral("bold 0 4"); }
};

TEST(UndoableAction, ClassNamesAreExactlyTheClassNames)
{
    Sender s;
    // The pointers have the base type, so each name comes through the virtual call. A type without
    // its own override would answer with an inherited name and fail.
    const std::vector<std::pair<std::shared_ptr<UndoableAction>, QString>> cases {
        { std::make_shared<UndoableAction>(&s), "UndoableAction" },
        { std::make_shared<ChangeAction>(&s), "ChangeAction" },
        { std::make_shared<InsertAction>(&s), "InsertAction" },
        { std::make_shared<RemoveAction>(&s), "RemoveAction" },
        { std::make_shared<MoveAction>(&s), "MoveAction" },
        { std::make_shared<StyleAction>(&s), "StyleAction" },
        { std::make_shared<KeyPressAction>(&s), "KeyPressAction" },
    };
    for (const auto& [action, name] : cases)
        EXPECT_EQ(action->ClassName(), name);
}

TEST(UndoableAction, ChangeActionConstructorsSetOnlyTheirFields)
{
    Sender s;
    ChangeAction a(&s, 7);
    EXPECT_EQ(a.oldContents.toInt(), 7);
    EXPECT_FALSE(a.newContents.isValid());
    EXPECT_EQ(a.pos, 0);
    EXPECT_EQ(a.pos2, 0);
    EXPECT_EQ(a.sender(), &s);

    ChangeAction cell(&s, 3, 2, QStringLiteral("old"), QStringLiteral("new"));
    cell.Changed(QStringLiteral("older"));
    EXPECT_EQ(cell.oldContents.toString(), "older");
    EXPECT_EQ(cell.newContents.toString(), "new");
    EXPECT_EQ(cell.pos, 3);
    // This form replaces the position and both contents but leaves pos2 at the 2 given to the
    // constructor. The form with one argument above touched the old contents alone.
    cell.Changed(5, QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(cell.pos, 5);
    EXPECT_EQ(cell.pos2, 2);
    EXPECT_EQ(cell.newContents.toString(), "b");
}

TEST(UndoableAction, KeyPressIsNotAChangeAction)
{
    Sender s;
    std::shared_ptr<UndoableAction> key = std::make_shared<KeyPressAction>(&s, QStringLiteral("a"));
    EXPECT_EQ(dynamic_cast<ChangeAction*>(key.get()), nullptr);
    EXPECT_EQ(static_cast<KeyPressAction*>(key.get())->KeyString, "a");
}

TEST(UndoableAction, StyleActionReadsOnlyStyledSenders)
{
    Sender plain;
    StyleAction a(&plain);
    EXPECT_TRUE(a.text.isEmpty());
    EXPECT_FALSE(a.style.isValid());

    StyledSender styled;
    StyleAction b(&styled);
    EXPECT_EQ(b.text, "Rain");
    EXPECT_EQ(b.style.toString(), "bold 0 4");
}

TEST(UndoableAction, DestroyedSenderReadsAsNone)
{
    auto s = std::make_unique<Sender>();
    ChangeAction a(s.get(), 1);
    EXPECT_EQ(a.sender(), s.get());
    s.reset();
    EXPECT_EQ(a.sender(), nullptr);
    EXPECT_TRUE(a.senderDestroyed());

    // A null sender() has two causes: the sender died, or there was none from the start.
    // senderDestroyed() tells them apart and must stay false here.
    ChangeAction none(nullptr, 1);
    EXPECT_EQ(none.sender(), nullptr);
    EXPECT_FALSE(none.senderDestroyed());
}

TEST(UndoableAction, ObjectReferencesInVariantsDoNotDangle)
{
    Sender s;
    auto parent = std::make_unique<QObject>();
    MoveAction m(&s, parent.get(), 1, nullptr, 4);
    EXPECT_EQ(variantObject(m.oldParent), parent.get());
    EXPECT_EQ(variantObject(m.newParent), nullptr);
    EXPECT_EQ(m.newPos, 4);
    // The variant must notice the death of the parent and give null, not the old address.
    parent.reset();
    EXPECT_EQ(variantObject(m.oldParent), nullptr);
}

} // namespace
