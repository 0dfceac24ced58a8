#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The options of the render-mood developer tool:
//   render-mood --mood N --seconds S --seed K --out FILE.wav [--midi FILE.mid]
//               [--soundfont FILE.sf2] [--soundfiles DIR]
struct RenderMoodOptions {
    int mood = -1;
    double seconds = 0;
    double seed = 0;
    QString out;
    QString midi;
    QString soundfont;
    QString soundfiles;
};

// Parses the arguments after the program name. On a bad option gives nothing
// and puts a message for the user in error.
std::optional<RenderMoodOptions> parseRenderMoodOptions(const QStringList& args, QString& error);

inline constexpr const char* kRenderMoodUsage
    = "usage: render-mood --mood N --seconds S --seed K --out FILE.wav [--midi FILE.mid] "
      "[--soundfont FILE.sf2] [--soundfiles DIR]";
