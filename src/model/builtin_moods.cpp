#include "model/builtin_moods.h"

#include "model/mood.h"

namespace Mood {

void MoodSetup(int) { Data.clear(); }

void Add(const std::vector<int>& values)
{
    for (int v : values)
        Data.push_back(v);
}

} // namespace Mood
