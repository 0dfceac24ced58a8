/*
 * Turns the player's change records into undo entries and replays them. wrap() builds an entry and
 * raises it through FireModifiedEvent; Undo has the player reverse the record and raises the
 * inverse record the same way, so each replay yields the entry for the opposite direction.
 */
#include "undo/player/player_undo.h"

#include <memory>

namespace {

bool changesNothing(const PlayerCommandAction::Record& change)
{
    // A volume record counts as no change when its slider is negative or its before is empty.
    if (const auto* volume = std::get_if<VolumeChange>(&change))
        return volume->slider < 0 || volume->before.empty();
    const auto& play = std::get<PlayChange>(change);
    return play.before == play.after;
}

} // namespace

PlayerCommandAction::PlayerCommandAction(UndoProvider* sender, const Record& record)
    : UndoableAction(sender)
    , change(record)
{
}

PlayerUndo::PlayerUndo(PlayerState& player, QObject* parent)
    : QObject(parent)
    , m_player(player)
{
}

void PlayerUndo::wrap(
    const PlayerCommandAction::Record& change, const QString& what, const QString& menuText, std::uint8_t saves)
{
    if (changesNothing(change))
        return;
    auto entry = std::make_shared<PlayerCommandAction>(this, change);
    entry->what = what;
    entry->saves = saves;
    FireModifiedEvent(entry, menuText);
}

void PlayerUndo::Undo(const UndoableActionPtr& action)
{
    const auto* entry = dynamic_cast<const PlayerCommandAction*>(action.get());
    if (entry == nullptr)
        return;
    // The inverse command's record is what redo (the undo of this undo) applies.
    const PlayerCommandAction::Record inverse = std::visit(
        [this](const auto& change) -> PlayerCommandAction::Record { return m_player.undo(change); },
        entry->change);
    // Raised without the check wrap() makes, so the replay reports an entry even if the inverse
    // record changes nothing.
    auto redo = std::make_shared<PlayerCommandAction>(this, inverse);
    redo->what = entry->what;
    redo->saves = entry->saves;
    FireModifiedEvent(redo, action->menuText);
}

void PlayerUndo::FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    action->menuText = menuText;
    Q_EMIT Modified(action);
}
