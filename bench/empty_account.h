#pragma once

#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"
#include "engine/volume_control.h"
#include "model/mood.h"
#include "services/globals.h"
#include "state/player_values.h"

#include <QString>
#include <QTemporaryDir>

// A user account the program has never run in, for as long as this lives,
// with every module at the values a new process has: a benchmark that starts
// the whole program measures a first start. The small General MIDI font
// unless another is named.
class EmptyAccount {
public:
    explicit EmptyAccount(const QString& soundFont = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"))
    {
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + "/data").toUtf8());
        Globals::resetModuleState();
        Mood::resetModuleState();
        MoodSound::resetModuleState();
        keptPlayerValues() = {};
        Synthesizers::setSoundFontFile(soundFont);
    }
    QString path() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
};
