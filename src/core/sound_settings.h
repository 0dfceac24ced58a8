#pragma once

#include <QObject>
#include <QStringList>

class LibraryEvents;

// The sound engine's user settings that the preferences window edits: the
// mood fade times with their switches, the soundfile size limit with its
// rescan, and the logarithmic volume switch. Each setter writes the engine's
// value and says so by a signal; the engine reads the values when it next
// needs them. Main thread only.
class SoundSettings : public QObject {
    Q_OBJECT
public:
    explicit SoundSettings(LibraryEvents& library, QObject* parent = nullptr);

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

    // The synthesizers: element k of synthNames is synthesizer k + 1; the
    // one in use by number (1-based).
    QStringList synthNames() const;
    int synthNum() const;
    // Loads synthesizer n for the playing mood while the engine runs (a bank
    // that does not load gives synthesizer 1 its place); the number in use
    // afterwards, which may differ from n.
    int loadSynth(int n);
    // The folder of the user's bank files (it may not exist).
    QString banksFolder() const;
    // Element k: synthesizer k + 1's bank file (empty for the built-in one
    // without a SoundFont) and whether it can be chosen (false for a damaged
    // bank or one FluidSynth refused).
    QStringList synthPaths() const;
    QList<bool> synthUsable() const;
    // After the banks folder changed: the devices read again and the bank
    // in use found again by its file (synthesizer 1 when it is gone) and
    // loaded while the engine runs. The number in use afterwards.
    int reloadSynths();
    // Writes the mood file, which holds the synthesizer in use.
    void saveMoodsFile();

    // A bank file copied into the banks folder (made when missing). Refused
    // unless the file is there, carries a bank extension (SF2, SF3, DLS) and
    // holds a SoundFont or DLS bank; an existing file of the same name is
    // never replaced. The list changes at the next reloadSynths().
    enum class BankAdded { Added, Missing, NotABank, CopyFailed };
    struct AddResult {
        BankAdded outcome = BankAdded::Added;
        QString reason; // CopyFailed: why
    };
    AddResult addBank(const QString& file);
    // Deletes the bank file at path: only a file directly in the banks
    // folder, never anything else. Empty on success, else why not.
    QString deleteBank(const QString& path);

Q_SIGNALS:
    void fadeDownTimeChanged(int seconds);
    void logVolumeChanged(bool on);
    void soundfilesRescanned();

private:
    LibraryEvents& m_library;
};
