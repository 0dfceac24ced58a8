#include "windows/main_commands/mood_library_questions.h"

#include "core/mood_store.h"
#include "services/asker.h"
#include "services/my_msg.h"

#include <QString>

namespace MoodLibraryQuestions {

void newMood(MoodStore& moods, const void* window)
{
    const int source = moods.newMoodSource();
    // Without a mood to copy there is nothing to ask about: the command
    // itself reports the damaged table.
    if (source >= 0) {
        const QString message = QStringLiteral("Do You Want to Make a NEW Mood based on the Mood \"")
            + moods.name(source) + QStringLiteral("\" ?");
        if (Ask::Sheet(message, QStringLiteral(" "), QStringLiteral("New Mood"), Ask::kAskNote, window) != 1)
            return;
    }
    moods.newMood();
}

void resetAll(MoodStore& moods, const void* window)
{
    const int answer
        = Ask::Sheet(QStringLiteral("Reset to Original Moods Only - Are you sure? (this can't be undone)"),
            QStringLiteral("This will switch to the default Mood file ('GlimWaver Moods') and restore the "
                           "original Moods, Scales, etc., while removing any others."),
            QStringLiteral("Reset"), Ask::kAskCaution, window);
    if (answer == 1)
        moods.resetAll();
}

void checkForNewMoods(MoodStore& moods, const void* window)
{
    if (Ask::Sheet(QStringLiteral("Check for new Moods ?"),
            QStringLiteral("(that were added with more recent GlimWaver versions)"), QStringLiteral("Check"),
            Ask::kAskNote, window)
        != 1)
        return;
    const int n = moods.checkForNewMoods();
    // The answer is a sheet like the question, shown only while questions
    // are: with AskFirst off the check runs silently.
    if (!myMsg::AskFirst)
        return;
    if (n < 1)
        Ask::Sheet(QStringLiteral("No") + QStringLiteral(" New Moods Found"), QStringLiteral(" "),
            QStringLiteral("Oh Well"), Ask::kTellNote, window);
    else
        Ask::Sheet(QString::number(n) + QStringLiteral(" New Moods Found"), QStringLiteral("(and loaded)"),
            QStringLiteral("Excellent"), Ask::kTellNote, window);
}

} // namespace MoodLibraryQuestions
