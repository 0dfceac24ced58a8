/*
 * Gives the volume sliders their names and help tags and turns a slider's value into a speaker
 * symbol's wave count.
 */
#include "controls/volume_texts.h"

#include <algorithm>

namespace VolumeTexts {

QString VolSliderFunction(int slider)
{
    switch (slider) {
    case 0:
        return QStringLiteral("Overall Volume");
    case 1:
        return QStringLiteral("Instrument Volume");
    case 2:
        return QStringLiteral("Soundfile Volume");
    case 3:
        return QStringLiteral("Instrument Tempo");
    default:
        return {};
    }
}

QString VolSliderHelpTag(int slider, bool changeAll)
{
    // Keeps an unknown number from giving a sentence with no name in it.
    if (slider < 0 || slider > 3)
        return {};
    const QString scope = slider == 0 || changeAll ? QStringLiteral(" for all Moods")
                                                   : QStringLiteral(" for the current Mood");
    return QStringLiteral("Adjusts the ") + VolSliderFunction(slider) + scope;
}

int SpeakerLevel(int sliderValue, bool sliderEnabled)
{
    if (!sliderEnabled)
        return 0;
    // Whole-number division sets the steps: 42 gives 65 / 33 = 1, 43 gives 66 / 33 = 2. A value of
    // 250 counts as 100.
    return std::clamp((std::clamp(sliderValue, 0, 100) + 23) / 33, 0, 3);
}

} // namespace VolumeTexts
