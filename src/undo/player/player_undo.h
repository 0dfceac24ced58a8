#pragma once

#include "core/player_state.h"
#include "undo/undoable_action.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <variant>

// An undo entry that wraps one of the player's commands: the change record
// the command returned. Its undo is the player's inverse command, whose own
// record becomes the entry that redo applies.
class PlayerCommandAction : public UndoableAction {
public:
    using Record = std::variant<VolumeChange, PlayChange>;
    PlayerCommandAction(UndoProvider* sender, const Record& change);
    QString ClassName() const override { return QStringLiteral("PlayerCommandAction"); }

    Record change;
    // What the Edit menu names ("Overall Volume") before the kind word, and
    // which files the change makes unsaved (UndoStack's kSave... codes).
    QString what;
    std::uint8_t saves = 0;
};

// The maker and replayer of a window's undo entries for the player's
// commands (levels, mutes, play and pause): wrap() turns a command's record
// into an entry and raises it as Modified, which the window records (with
// the entry's what and saves); Undo takes the record back through the player
// and raises the entry that takes it forward again. A window's controls stay
// out of the replay: they show the player's state through its signals.
// Main thread only.
class PlayerUndo : public QObject, public UndoProvider {
    Q_OBJECT
public:
    explicit PlayerUndo(PlayerState& player, QObject* parent = nullptr);

    // An entry for the record, named what and the kind word menuText
    // ("Slider", "Button"), raised as Modified; nothing for a record of no
    // change.
    void wrap(const PlayerCommandAction::Record& change, const QString& what, const QString& menuText,
        std::uint8_t saves);

    void Undo(const UndoableActionPtr& action) override;
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override;
    void EndCurrentAction() override { }
    QString ClassName() const override { return QStringLiteral("PlayerUndo"); }

Q_SIGNALS:
    void Modified(const UndoableActionPtr& action);

private:
    PlayerState& m_player;
};
