// The main window's mood search field: typing moves the moods list's
// highlight to the next mood of the shown theme with a word that begins
// with the text, search-again (Ctrl+G) to the one after, Return plays it.
// Nothing typed here reaches a menu command: the field keeps the focus and
// the menus' plain-key items step aside while it has it.

#include "windows/main/glimwaver_window.h"

#include "controls/widgets/told_changes.h"
#include "core/glimwaver_core.h"
#include "undo/controls/search_field.h"
#include "undo/undo_stack.h"
#include "windows/main/mood_search.h"

int GlimWaver::Search4Mood(QString& text, bool again)
{
    MoodStore& store = m_core.moods();
    QStringList names;
    for (int m : store.themeMoods(store.currentTheme()))
        names << store.name(m);
    return MoodSearch::find(names, text, again, m_searchPosition);
}

void GlimWaver::showFoundMood(int row, const QString& name)
{
    // The keys stay in the field, where a screen reader hears the letters
    // typed and not the list's highlight: the match is told by its name, as
    // the list shows it, once as it changes (a letter more that keeps the
    // same mood says nothing again).
    if (row != MoodSearchField->SearchIndex || name != MoodSearchField->LastFoundText)
        ControlAccessibility::tellNews(name);
    MoodSearchField->SearchIndex = row;
    MoodSearchField->LastFoundText = name;
    MoodsListbox->setListIndex(row);
    MoodsListbox->setRowInMiddle(row);
}

void GlimWaver::MoodSearchField_TextChanged()
{
    // Arriving in the field clears its prompt: that is no keystroke yet.
    if (MoodSearchField->JustGotHere && MoodSearchField->SearchText().isEmpty())
        return;
    // The highlight moves made here are no undo entries.
    const bool recording = MoodsListbox->UndoChangeEvent;
    MoodsListbox->UndoChangeEvent = false;
    QString text = MoodSearchField->SearchText();
    const int row = Search4Mood(text, MoodSearchField->SearchAgain);
    if (row >= 0 && row < MoodsListbox->RowCount()) {
        showFoundMood(row, text);
    } else if (!MoodSearchField->JustGotHere) {
        // A miss goes back to the row chosen before the search began; the
        // first keystroke after arriving leaves the list alone.
        MoodSearchField->SearchIndex = -1;
        const int back = MoodSearchField->LastHiliteRow;
        MoodsListbox->setListIndex(back);
        if (back >= 0)
            MoodsListbox->setRowInMiddle(back);
    }
    MoodSearchField->JustGotHere = false;
    MoodsListbox->userChanged = false;
    MoodsListbox->InitListboxUndo();
    MoodsListbox->UndoChangeEvent = recording;
}

void GlimWaver::MoodSearchField_MenuItemSelected()
{
    QString text = MoodSearchField->SearchText();
    const int row = Search4Mood(text, MoodSearchField->SearchAgain);
    if (row >= 0 && row < MoodsListbox->RowCount())
        showFoundMood(row, text);
}

void GlimWaver::MoodSearchField_TextAccepted()
{
    const int row = MoodSearchField->SearchIndex;
    if (const int mood = moodOfRow(row); mood >= 0)
        ChangeMood(mood, false);
}

void GlimWaver::installSearchField()
{
    MoodEditField& field = *MoodSearchField;
    field.highlightedRow = [this] { return MoodsListbox->ListIndex(); };
    // Only the finds of this run are offered again.
    field.ClearList();
    connect(&field, &SearchFieldCanvas::GotFocus, this, [this] { MoodSearchField->SearchIndex = -1; });
    connect(&field, &SearchFieldCanvas::TextChanged, this, [this] { MoodSearchField_TextChanged(); });
    connect(&field, &SearchFieldCanvas::MenuItemSelected, this, [this] { MoodSearchField_MenuItemSelected(); });
    connect(&field, &SearchFieldCanvas::TextAccepted, this, [this] { MoodSearchField_TextAccepted(); });
    // Typing in the field is undone as typing; it marks no file for saving.
    connect(MoodNotifyingEditField, &UndoableTextField::Modified, this,
        [this](const UndoableActionPtr& action) { uMgr()->MakeUndo2(action, QStringLiteral("Search Mood Name"), 255); });
}
