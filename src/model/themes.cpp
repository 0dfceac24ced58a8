#include "model/themes.h"

#include "model/mood.h"
#include "model/mood_lists.h"
#include "model/mood_table.h"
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
    ErrorReporter::Guarded([] { changeInstalled([](TableValues& table) { builtinThemes(table); }); });
}

void builtinThemes(TableValues& t)
{
    const int n = std::max(t.NumMoods, 0);
    t.ThemeNum = 0;
    t.NumThemes = kNumBuiltinThemes;
    t.ThemeName = QStringList(kNumBuiltinThemes, QString());
    t.ThemeRef.redim(kNumBuiltinThemes, n + 1);

    // Every row first holds all moods in index order with a count of 0;
    // only the first count entries of a row are read.
    for (int th = 0; th < kNumBuiltinThemes; ++th) {
        for (int j = 1; j <= n; ++j)
            t.ThemeRef(th, j) = j - 1;
        t.ThemeRef(th, 0) = 0;
    }

    t.ThemeName[0] = QStringLiteral("All Moods");
    t.ThemeRef(0, 0) = n;

    for (int th = 1; th < kNumBuiltinThemes; ++th) {
        const BuiltinTheme& theme = kThemes.at(static_cast<size_t>(th - 1));
        t.ThemeName[th] = QString::fromUtf8(theme.name);
        // A table smaller than the built-in one has no row for some
        // members; a theme must never list a mood that does not exist.
        int listed = 0;
        for (int k = 0; k < theme.count; ++k) {
            const int mood = theme.moods.at(static_cast<size_t>(k));
            if (mood < n)
                t.ThemeRef(th, ++listed) = mood;
        }
        t.ThemeRef(th, 0) = listed;
    }
}

} // namespace Mood
