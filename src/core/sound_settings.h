#pragma once

#include <QObject>
#include <QStringList>

class EngineEvents;
class LibraryEvents;
class MoodEngine;

// The sound engine's user settings that the preferences window edits: the
// mood fade times with their switches, the soundfile size limit with its
// rescan, the logarithmic volume switch and the engine's other switches.
// Each setter writes the engine's value and says so by a signal; the engine
// reads the values when it next needs them. Main thread only.
class SoundSettings : public QObject {
    Q_OBJECT
public:
    SoundSettings(MoodEngine& engine, LibraryEvents& library, QObject* parent = nullptr);
    // Announces the engine's synthesizer events from now on (synthLoadFailed).
    void followEngine(EngineEvents& events);

    // Seconds; a time of 0 switches that fade off, any other on.
    int fadeUpTime() const;
    void setFadeUpTime(int seconds);
    int fadeDownTime() const;
    // Also how many seconds early a scheduled mood change starts its fade:
    // fadeDownTimeChanged tells the play schedule.
    void setFadeDownTime(int seconds);
    bool fadeUpOn() const;
    bool fadeDownOn() const;

    // Bytes; 0 means no limit. Acts from the next scan of the soundfiles folder.
    int soundfileMaxSize() const;
    void setSoundfileMaxSize(int bytes);
    // Scans the soundfiles folder again under the size limit (and, while the
    // engine runs, sets up the playing mood's soundfiles from it), then
    // writes the mood file.
    void rescanSoundfiles();

    bool logVolume() const;
    void setLogVolume(bool on);

    // The engine's switches the preferences window shows: pausing play also
    // pauses a recording; the synthesizer restarts after every 24 hours of
    // play; a mood's soundfiles start at random volumes. Each setter announces
    // only a real change.
    bool pausesRecording() const;
    void setPausesRecording(bool on);
    bool dailyRestart() const;
    void setDailyRestart(bool on);
    bool randomStartVolume() const;
    void setRandomStartVolume(bool on);

    // The chimes and the note colours windows' switches: the engine passes
    // its notes on only while one is on. Setting one does not show or close
    // its window (the window toggles follow the switch); each setter
    // announces only a real change.
    bool chimesShown() const;
    void setChimesShown(bool on);
    bool coloursShown() const;
    void setColoursShown(bool on);

    // The synthesizers: element k of synthNames is synthesizer k + 1; the
    // one in use by number (1-based).
    QStringList synthNames() const;
    int synthNum() const;
    // Loads synthesizer n for the playing mood while the engine runs (a bank
    // that does not load gives synthesizer 1 its place); the number in use
    // afterwards, which may differ from n. While a bank is in, the new
    // SoundFont is read off the main thread and the old one plays until it
    // is in: the call returns n then, and a file that turns out not to load
    // is told by synthLoadFailed.
    int loadSynth(int n);
    // After the banks folder changed: the devices read again and the bank in
    // use found again by its file (synthesizer 1 when it is gone), loaded
    // while the engine runs. The number in use afterwards.
    int reloadSynthBanks();
    // The folder of the user's bank files (it may not exist).
    QString banksFolder() const;

Q_SIGNALS:
    void fadeDownTimeChanged(int seconds);
    void logVolumeChanged(bool on);
    void pausesRecordingChanged(bool on);
    void dailyRestartChanged(bool on);
    void randomStartVolumeChanged(bool on);
    void chimesShownChanged(bool on);
    void coloursShownChanged(bool on);
    void soundfilesRescanned();
    // Synthesizer n, which loadSynth (or the engine's start) took, did not
    // load after all: synthNum() gives the one that plays in its place.
    void synthLoadFailed(int n);

private:
    MoodEngine& m_engine;
    LibraryEvents& m_library;
};
