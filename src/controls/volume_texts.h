#pragma once

#include <QString>

// The labels and help tags of the volume sliders 0..3 (overall volume,
// instrument volume, soundfile volume, instrument tempo) in the volumes
// window, the main window and the mini controller.
namespace VolumeTexts {

// The slider's name: "Overall Volume", "Instrument Volume", "Soundfile
// Volume", "Instrument Tempo"; empty for other numbers.
QString VolSliderFunction(int slider);
// The slider's help tag: "Adjusts the <name> for all Moods" for slider 0 and
// while the volumes change all moods (changeAll), else "Adjusts the <name>
// for the current Mood"; empty for other numbers.
QString VolSliderHelpTag(int slider, bool changeAll);

// The waves a speaker symbol shows for a volume slider: none while the
// slider rests (muted), else (value + 23) / 33 with the fraction dropped, so
// 0 for 0..9, 1 for 10..42, 2 for 43..75 and 3 for 76..100.
int SpeakerLevel(int sliderValue, bool sliderEnabled);

} // namespace VolumeTexts
