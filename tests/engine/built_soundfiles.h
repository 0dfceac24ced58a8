#pragma once

// The built-in soundfiles as the build wrote them (the builtin-soundfiles
// target, a dependency of the suites that include this): the level and
// character checks measure these files rather than synthesising every one
// again in each test, which took most of their time.

#include "../beside_test_program.h"
#include "soundgen/soundgen.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <sndfile.h>

#include <stdexcept>
#include <vector>

namespace BuiltSoundfiles {

// The folder the build writes them to, beside the program.
inline QString folder() { return besideTestProgram(GW_BUILTIN_SOUNDFILES); }

// The file at index of the built-in list, read back as the generator made it.
inline SoundGen::Soundfile read(int index)
{
    SoundGen::Soundfile f;
    f.name = SoundGen::soundfileNames().at(static_cast<size_t>(index));
    const QString path = QDir(folder()).filePath(QString::fromStdString(f.name));
    SF_INFO info {};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        throw std::runtime_error(path.toStdString() + ": " + sf_strerror(nullptr));
    f.channels = info.channels;
    f.frames = static_cast<int>(info.frames);
    f.samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_short(file, f.samples.data(), info.frames);
    sf_close(file);
    if (got != info.frames)
        throw std::runtime_error(path.toStdString() + ": short read");
    return f;
}

} // namespace BuiltSoundfiles
