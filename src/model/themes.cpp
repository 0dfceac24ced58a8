#include "model/themes.h"

#include "model/mood.h"
#include "model/mood_lists.h"
#include "services/error_reporter.h"
#include "services/globals.h"

#include <QString>

#include <algorithm>
#include <array>

namespace Mood {
namespace {

    struct BuiltinTheme {
        const char* name;
        int count;
        std::array<int, 4> moods; // built-in mood numbers, in list order
    };

    // Theme 0, "All Moods", is built from the table itself.
    constexpr std::array<BuiltinTheme, kNumBuiltinThemes - 1> kThemes { {
        { "Meditative", 4, { 1, 13, 6, 21 } },
        { "Spiritual", 4, { 2, 12, 15, 22 } },
        { "Relaxing", 4, { 17, 18, 19, 20 } },
        { "Chimes & Bells", 4, { 0, 3, 5, 7 } },
        { "Melancholy", 3, { 23, 24, 25 } },
    } };

} // namespace

void InitThemes()
{
    ErrorReporter::Guarded([] {
        const int n = std::max(NumMoods, 0);
        Mood::ThemeNum = 0;
        Mood::NumThemes = kNumBuiltinThemes;
        Mood::ThemeName = QStringList(kNumBuiltinThemes, QString());
        Mood::ThemeRef.redim(kNumBuiltinThemes, n + 1);

        // Every row first holds all moods in index order with a count of 0;
        // only the first count entries of a row are read.
        for (int t = 0; t < kNumBuiltinThemes; ++t) {
            for (int j = 1; j <= n; ++j)
                Mood::ThemeRef(t, j) = j - 1;
            Mood::ThemeRef(t, 0) = 0;
        }

        Mood::ThemeName[0] = QStringLiteral("All Moods");
        Mood::ThemeRef(0, 0) = n;

        for (int t = 1; t < kNumBuiltinThemes; ++t) {
            const BuiltinTheme& theme = kThemes.at(static_cast<size_t>(t - 1));
            Mood::ThemeName[t] = QString::fromUtf8(theme.name);
            // A table smaller than the built-in one has no row for some
            // members; a theme must never list a mood that does not exist.
            int listed = 0;
            for (int k = 0; k < theme.count; ++k) {
                const int mood = theme.moods.at(static_cast<size_t>(k));
                if (mood < n)
                    Mood::ThemeRef(t, ++listed) = mood;
            }
            Mood::ThemeRef(t, 0) = listed;
        }
    });
}

} // namespace Mood
