// make-loudness OUTDIR FONT...: measures the loudness of every program of
// each FONT that exists (see ProgramLoudness) into OUTDIR, under the file
// name the program's own cache uses, so a new account playing one of these
// fonts starts with its figures instead of measuring them. A font that is
// not installed is passed over. The build runs it; the figures are the
// same on every run.

#include "engine/instruments/program_loudness.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-loudness OUTDIR FONT...\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<int> every(128);
    std::iota(every.begin(), every.end(), 0);
    // One worker per font, side by side.
    std::vector<std::unique_ptr<ProgramLoudness>> fonts;
    for (int i = 2; i < argc; ++i) {
        if (!QFileInfo(QString::fromLocal8Bit(argv[i])).isFile())
            continue;
        auto& loudness = fonts.emplace_back(
            std::make_unique<ProgramLoudness>(argv[i], ProgramLoudness::Mode::Background, folder, false));
        loudness->setQuietStart({});
        loudness->setIdlePriority(false);
        loudness->measurePlayed(every);
        loudness->measureInBackground();
    }
    int failed = 0;
    for (const auto& loudness : fonts) {
        loudness->waitIdle();
        if (!loudness->complete()) {
            std::fprintf(stderr, "make-loudness: %s was not measured whole\n", loudness->fontPath().c_str());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
