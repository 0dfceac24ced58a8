/*
 * Edits the soundfile lists of the moods and keeps the engine's sounds in step with them. A list
 * is one text of joined entries, each a fixed run of settings characters followed by a file name.
 * map() ties a mood's entries to rows of the soundfiles folder and to sound numbers, and has to
 * run again after a list changes. Texts are written through setList(), which signals the change
 * but leaves the sounds alone; toggling, live editing and rebuilding act on the engine. While the
 * change-all switch is on, an edit to one mood is carried to the others.
 */
#include "core/soundfile_editing.h"

#include "core/mood_store.h"
#include "engine/mood_sound.h"
#include "engine/soundfiles/soundfile_inspection.h"
#include "engine/soundfiles/soundfiles.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/soundfile_groups.h"
#include "moodfile/mood_file.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kNameStart = SoundfileEditing::kSettings;
// Marks an entry whose file has no row in the folder table. Being negative, it is caught by the
// tests for a row below 0.
constexpr int kNoRow = -999;

// An entry no longer than its settings part gives an empty name.
QString entryName(const QString& entry) { return entry.mid(kNameStart); }

// Names match without regard to case, so "Rain.wav" and "rain.WAV" are the same file.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Every field of a list text (a reader uses the first 32); none for the
// no-file list. Fields past the 32nd are kept as they are.
QStringList fields(const QString& list)
{
    if (list.isEmpty() || list == Mood::kNoSoundfileList)
        return {};
    return list.split(GlobalMethods::FileSeparator);
}

// The reverse of fields(): no entries become the no-file text, which fields() reads back as none.
QString joined(const QStringList& fields)
{
    return fields.isEmpty() ? Mood::kNoSoundfileList : fields.join(GlobalMethods::FileSeparator);
}

// Bounds each loop over entries, so that their indices also fit m_row and m_object: a list of 35
// fields counts as 32.
int readCount(const QStringList& f) { return std::min<int>(int(f.size()), SoundfileEditing::kMaxEntries); }

// The first of the first 32 fields named name, -1 for none.
int findEntry(const QStringList& f, const QString& name)
{
    for (int e = 0; e < readCount(f); ++e)
        if (sameName(entryName(f.at(e)), name))
            return e;
    return -1;
}

// Removes element h and adds an empty one at the end, so the size stays and later elements move
// down by one: {4, 7, 9, 2} with h = 1 becomes {4, 9, 2, 0}. An h out of range changes nothing.
template <class V>
void dropElement(V& v, int h)
{
    if (h >= 0 && h < int(v.size())) {
        v.erase(v.begin() + h);
        v.push_back({});
    }
}

} // namespace

SoundfileEditing::SoundfileEditing(MoodEngine& engine, MoodStore& moods, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_moods(moods)
{
    m_row.fill(kNoRow);
    m_object.fill(-1);
}

int SoundfileEditing::rowCount() const
{
    // The smallest of the three sizes, so that a row below it can index both the folder table and
    // the file array.
    return std::min({ Mood::NumSoundfolderFiles, m_engine.soundfiles.SoundFolderData.rows(),
        int(m_engine.soundfiles.Soundfile.size()) });
}

QString SoundfileEditing::rowText(int row, int column) const
{
    if (row < 0 || row >= rowCount() || !m_engine.soundfiles.SoundFolderData.contains(row, column))
        return {};
    return m_engine.soundfiles.SoundFolderData(row, column);
}

bool SoundfileEditing::rowFileExists(int row) const
{
    if (row < 0 || row >= rowCount())
        return false;
    // QFileInfo caches what it read, so a copy is refreshed to ask the disk now; the engine's own
    // object stays as it was.
    QFileInfo file = m_engine.soundfiles.Soundfile.at(size_t(row));
    file.refresh();
    return file.exists();
}

QString SoundfileEditing::list(int mood) const
{
    return mood >= 0 && mood < Mood::NumMoods ? Mood::SoundFileList.value(mood) : QString();
}

int SoundfileEditing::entryCount(int mood) const { return readCount(fields(list(mood))); }

bool SoundfileEditing::changeAll() const
{
    return m_engine.soundfiles.SoundfileChgAll;
}

void SoundfileEditing::setChangeAll(bool all)
{
    m_engine.soundfiles.SoundfileChgAll = all;
}

bool SoundfileEditing::isPlaying(int mood) const { return mood >= 0 && mood < Mood::NumMoods && mood == Mood::Num; }

// With the change-all switch on, an edit to any mood also reaches the playing one.
bool SoundfileEditing::live(int mood) const { return isPlaying(mood) || changeAll(); }

void SoundfileEditing::setList(int mood, const QString& text)
{
    if (mood < 0 || mood >= Mood::NumMoods || mood >= Mood::SoundFileList.size())
        return;
    // An equal text sends no signal, which keeps copying to all moods quiet for those that already
    // have it.
    if (Mood::SoundFileList[mood] == text)
        return;
    Mood::SoundFileList[mood] = text;
    // The text is stored before the first signal, so listeners read the new list.
    Q_EMIT m_moods.moodChanged(mood);
    if (isPlaying(mood))
        Q_EMIT m_moods.nowPlayingChanged();
    Q_EMIT listChanged(mood);
}

std::vector<std::pair<int, QString>> SoundfileEditing::lists(int mood) const
{
    std::vector<std::pair<int, QString>> out;
    const int moods = std::min(Mood::NumMoods, int(Mood::SoundFileList.size()));
    // Collects the lists an edit to this mood would touch: its own, or all of them under
    // change-all. Taken before and after an edit, they are the input undoLists() needs.
    for (int m = 0; m < moods; ++m)
        if (m == mood || changeAll())
            out.emplace_back(m, Mood::SoundFileList[m]);
    return out;
}

std::vector<std::pair<int, QString>> SoundfileEditing::restoreLists(
    const std::vector<std::pair<int, QString>>& lists)
{
    std::vector<std::pair<int, QString>> back;
    for (const auto& [mood, text] : lists) {
        if (mood < 0 || mood >= Mood::NumMoods || mood >= Mood::SoundFileList.size())
            continue;
        // The replaced text is kept for the caller, who can pass the result back in to reverse the
        // restore.
        back.emplace_back(mood, Mood::SoundFileList[mood]);
        // Compared before setList(), since afterwards the two would be equal. An unchanged list
        // does not set up the playing sounds again.
        const bool changed = Mood::SoundFileList[mood] != text;
        setList(mood, text);
        if (changed && isPlaying(mood))
            rebuildPlayingSounds(mood);
    }
    return back;
}

namespace {

// What turned the list text from into to, done again in now, entry by entry.
QString takenBack(const QString& now, const QString& from, const QString& to)
{
    // Nothing has changed since the edit, so the old text returns whole, with its order.
    if (now == from)
        return to;
    QStringList result = fields(now);
    const QStringList was = fields(from);
    const QStringList back = fields(to);
    // Entries the edit added are taken out, and later additions stay. With from "A B", to "A" and
    // now "A B C", B leaves and the result is "A C".
    for (const QString& e : was) {
        const int k = findEntry(result, entryName(e));
        if (findEntry(back, entryName(e)) < 0 && k >= 0)
            result.removeAt(k);
    }
    // Entries the edit removed come back at their old place, or at the end of a list that is now
    // shorter. An entry in both texts gets its old settings back if the edit changed them,
    // provided it is still listed.
    for (int i = 0; i < int(back.size()); ++i) {
        const QString name = entryName(back.at(i));
        const int k = findEntry(result, name);
        const int w = findEntry(was, name);
        if (w < 0 && k < 0)
            result.insert(std::min(i, int(result.size())), back.at(i));
        else if (w >= 0 && k >= 0 && was.at(w) != back.at(i))
            result[k] = back.at(i);
    }
    return joined(result);
}

} // namespace

std::vector<std::pair<int, QString>> SoundfileEditing::undoLists(
    const std::vector<std::pair<int, QString>>& before, const std::vector<std::pair<int, QString>>& after)
{
    std::vector<std::pair<int, QString>> lists;
    for (const auto& [mood, text] : before) {
        // A mood missing from after counts as unedited: from and to are then equal, and
        // takenBack() keeps its present entries.
        QString written = text;
        for (const auto& [m, t] : after)
            if (m == mood)
                written = t;
        lists.emplace_back(mood, takenBack(list(mood), written, text));
    }
    return restoreLists(lists);
}

int SoundfileEditing::currentRow(int mood) const
{
    const auto& rows = Mood::CurrentSoundfileRow;
    // -1 stands for a mood outside the table.
    return mood >= 0 && mood < int(rows.size()) ? rows[size_t(mood)] : -1;
}

void SoundfileEditing::setCurrentRow(int mood, int row)
{
    auto& rows = Mood::CurrentSoundfileRow;
    if (mood >= 0 && mood < int(rows.size()))
        rows[size_t(mood)] = row;
}

// ---- Mapping --------------------------------------------------------------------

void SoundfileEditing::map(int mood)
{
    m_mood = mood;
    // Both tables are cleared first, so nothing of the previously mapped mood remains when the
    // folder has no rows.
    m_row.fill(kNoRow);
    m_object.fill(-1);
    m_selected = 0;
    const QStringList f = fields(list(mood));
    m_entries = readCount(f);
    if (rowCount() == 0)
        return;
    for (int e = 0; e < m_entries; ++e) {
        // Only entries with a row get a sound number, counted without gaps. If the second of three
        // files is missing, the numbers are 0, -1 and 1, and m_selected is 2.
        const int r = m_engine.soundfileFolder.FindSoundfolderRow(entryName(f.at(e)));
        if (r < 0 || r >= rowCount())
            continue;
        m_row[size_t(e)] = r;
        m_object[size_t(e)] = m_selected++;
    }
}

int SoundfileEditing::soundfileRow(int e) const { return e >= 0 && e < kMaxEntries ? m_row[size_t(e)] : kNoRow; }

int SoundfileEditing::soundObjIndex(int e) const { return e >= 0 && e < kMaxEntries ? m_object[size_t(e)] : -1; }

int SoundfileEditing::entryOfRow(int row) const
{
    // A negative row is refused here, as kNoRow would otherwise match an entry without a file.
    if (row < 0)
        return -1;
    for (int e = 0; e < m_entries; ++e)
        if (m_row[size_t(e)] == row)
            return e;
    return -1;
}

// ---- Ticking files ---------------------------------------------------------------

bool SoundfileEditing::toggle(int mood, int row, Mode mode)
{
    if (mood < 0 || mood >= Mood::NumMoods || row < 0 || row >= rowCount())
        return false;
    // The mapping may belong to another mood; the indices used below are right only for this one.
    map(mood);
    QStringList f = fields(list(mood));
    const QString name = rowText(row, 0);
    const int k = findEntry(f, name);
    const bool playing = isPlaying(mood);
    QString added;
    if (k >= 0 && mode != Mode::Add) {
        // The sound number is read before the list is mapped again, which renumbers the sounds
        // after it.
        const int h = m_object[size_t(k)];
        f.removeAt(k);
        if (playing)
            dropSound(h);
    } else if (k < 0 && mode != Mode::Remove) {
        QString settings
            = Mood::SoundfileSettings.contains(mood, row) ? Mood::SoundfileSettings(mood, row) : QString();
        // Remembered settings of the wrong length are replaced by defaults worked out from the
        // row's second column, taken as seconds. Text that is not a number counts as 0.
        if (settings.size() != kSettings)
            settings = encode(defaults(rowText(row, 1).toDouble()));
        added = settings + name;
        const int n = readCount(f);
        int at = n;
        if (n >= kMaxEntries) {
            // Room for the new file: the first entry whose file is missing
            // leaves, else the first entry.
            int leave = 0;
            for (int e = 0; e < n; ++e) {
                if (m_row[size_t(e)] < 0) {
                    leave = e;
                    break;
                }
            }
            const int h = m_object[size_t(leave)];
            f.removeAt(leave);
            if (playing)
                dropSound(h);
            // The last place that is still read. Fields past the limit stay behind the new entry.
            at = kMaxEntries - 1;
        }
        f.insert(at, added);
    } else {
        // Nothing to change: the answer is whether the file is listed, so Add on a listed file
        // gives true and Remove on an unlisted one false.
        return k >= 0;
    }
    setList(mood, joined(f));
    // Maps the new list before the sounds are checked against it: m_selected is now the number of
    // sounds the engine should have.
    map(mood);
    if (playing) {
        if (!added.isEmpty())
            appendSound(row, added);
        // A file that would not open leaves the numbering to the engine's own set-up.
        if (m_engine.soundfiles.NumSoundfiles != m_selected)
            rebuildPlayingSounds(mood);
        // Available goes by entry and not by sound number. With numbers 0, -1 and 1 and two sounds
        // open, it becomes true, false, true.
        for (int e = 0; e < kMaxEntries && e < int(m_engine.soundfiles.Available.size()); ++e)
            m_engine.soundfiles.Available[size_t(e)]
                = m_object[size_t(e)] >= 0 && m_object[size_t(e)] < m_engine.soundfiles.NumSoundfiles;
    }
    if (changeAll()) {
        copyToAllMoods(mood);
        if (!playing)
            rebuildPlayingSounds(mood);
    }
    return !added.isEmpty();
}

void SoundfileEditing::rebuildPlayingSounds(int mood)
{
    // Uses the engine's full set-up in place of single additions and removals. The sounds must
    // exist before they are told to play or stay silent, as the mood's PlaySoundfiles cell says.
    m_engine.playback.SetupSoundfileSounds(mood);
    m_engine.playback.PlaySoundfileSounds(Mood::Set(mood, PlaySoundfiles) == 1);
}

void SoundfileEditing::dropSound(int h)
{
    auto& sounds = m_engine.playback.SoundObject;
    // Also takes the -1 of an entry without a sound, so callers need not test for it.
    if (h < 0 || h >= int(sounds.size()))
        return;
    // Stopped while h still names this sound; after the erase, h belongs to the next one.
    m_engine.playback.StopSoundfilePlaying(h);
    sounds[size_t(h)].reset();
    sounds.erase(sounds.begin() + h);
    auto& data = m_engine.soundfiles.SoundfileData;
    // Rows after h move up by one, as the sound objects did: with h = 1, row 2 goes to row 1 and
    // row 3 to row 2.
    for (int k = h; k + 1 < data.rows(); ++k)
        for (int i = 0; i < data.cols(); ++i)
            data(k, i) = data(k + 1, i);
    // These arrays run parallel to SoundObject. One that was not shifted would give each later
    // sound its neighbour's value.
    dropElement(m_engine.soundfiles.SoundfilePlaying, h);
    dropElement(m_engine.soundfiles.SoundfilePauseTimeLeft, h);
    dropElement(m_engine.soundfiles.SoundfilePlayTimeLeft, h);
    dropElement(m_engine.soundfiles.SoundfileGoalVol, h);
    dropElement(m_engine.soundfiles.SoundfileFadeTime, h);
    dropElement(m_engine.soundfiles.SoundfileFadeDeltaTime, h);
    dropElement(m_engine.sweeps.SoundfilePanPhase, h);
    m_engine.soundfiles.NumSoundfiles = std::max(0, m_engine.soundfiles.NumSoundfiles - 1);
}

bool SoundfileEditing::appendSound(int row, const QString& entry)
{
    const int k = m_engine.soundfiles.NumSoundfiles;
    // The new sound's number must be both the count and the size of SoundObject. If they disagree
    // nothing is added, and toggle() then sees a wrong count and rebuilds.
    if (row < 0 || row >= rowCount() || k != int(m_engine.playback.SoundObject.size())
        || k >= kMaxEntries)
        return false;
    QFileInfo file = m_engine.soundfiles.Soundfile.at(size_t(row));
    file.refresh();
    if (!file.exists())
        return false;
    std::unique_ptr<SoundfileSound> sound = m_engine.OpenAsSound(file);
    if (!sound)
        return false;
    // Starts silent; the goal volume and fade time are set to 0 below as well.
    sound->SetVolume(0);
    m_engine.playback.SoundObject.push_back(std::move(sound));
    m_engine.playback.GetSoundfileData(entry, k);
    m_engine.soundfiles.SoundfileGoalVol.at(size_t(k)) = 0;
    m_engine.soundfiles.SoundfileFadeTime.at(size_t(k)) = 0;
    // Counted last, after each step that can return false, so a file that does not open leaves the
    // engine's count and objects unchanged.
    ++m_engine.soundfiles.NumSoundfiles;
    return true;
}

void SoundfileEditing::startLive(int i, const Settings& settings)
{
    if (i < 0 || i >= m_engine.soundfiles.NumSoundfiles || i >= m_engine.soundfiles.SoundfileData.rows())
        return;
    for (int k = 0; k < kSettings; ++k)
        m_engine.soundfiles.SoundfileData(i, k) = settings.at(size_t(k));
    // Plays only when the playing mood has its soundfiles on and play is running; otherwise the
    // sound is stopped, though its settings are stored all the same.
    if (Mood::Set(Mood::Num, PlaySoundfiles) == 1 && m_engine.play.PlayIt) {
        // Pan and volume are set before the start, so the sound begins with the new values.
        m_engine.playback.SetSoundfilePanDelta();
        m_engine.playback.SetSoundfilePanPhase(i);
        m_engine.playback.SetSoundfileVolumeNormal(i);
        m_engine.playback.StartSoundfilePlaying(i);
    } else {
        m_engine.playback.StopSoundfilePlaying(i);
    }
    Q_EMIT m_moods.nowPlayingChanged();
}

void SoundfileEditing::applyLive(int i, int index, int value)
{
    if (i < 0 || i >= m_engine.soundfiles.NumSoundfiles || i >= m_engine.soundfiles.SoundfileData.rows()
        || index < 0 || index >= kSettings)
        return;
    m_engine.soundfiles.SoundfileData(i, index) = value;
    // Values 2 and 7 bear on the volume and 3 on the pan phase, so these act at once. The others
    // are only stored in the engine's table.
    if (index == 2 || index == 7)
        m_engine.playback.SetSoundfileVolume(i, m_engine.play.MasterVolSet);
    else if (index == 3)
        m_engine.playback.SetSoundfilePanPhase(i);
}

// ---- Settings ------------------------------------------------------------------

SoundfileEditing::Settings SoundfileEditing::defaults(double seconds)
{
    // Three times the file's length, kept within 30 to 240: 25.5 seconds give 76.5, stored as 76,
    // while 5 seconds give 30 and 100 give 240. Infinity and NaN have no int value, so they take
    // 30.
    const double three = std::isfinite(seconds) ? GlobalMethods::Limit(seconds * 3, 30, 240) : 30;
    return { 5, 20, 50, 0, 10, int(std::floor(three)), 30, 1, 0, 0, 0, 0 };
}

QString SoundfileEditing::encode(const Settings& settings)
{
    Mood::SoundfileEntry e;
    e.settings = settings;
    return e.format();
}

SoundfileEditing::Settings SoundfileEditing::decode(const QString& characters)
{
    // Cutting to the settings part lets callers pass a whole entry, name included.
    return Mood::SoundfileEntry::parse(characters.left(kSettings)).settings;
}

void SoundfileEditing::rememberSettings()
{
    const int moods = Mood::NumMoods;
    const int rows = rowCount();
    auto& table = Mood::SoundfileSettings;
    table.redim(moods, rows);
    // Defaults and folded names depend on the row alone, so they are worked out once and used for
    // each mood.
    std::vector<QString> fallback(size_t(std::max(rows, 0)));
    std::vector<QString> folded(size_t(std::max(rows, 0)));
    for (int j = 0; j < rows; ++j) {
        fallback[size_t(j)] = encode(defaults(rowText(j, 1).toDouble()));
        folded[size_t(j)] = rowText(j, 0).toCaseFolded();
    }
    for (int i = 0; i < moods; ++i) {
        // The first entry of each name wins.
        QHash<QString, QString> own;
        const QStringList f = fields(list(i));
        for (int e = 0; e < readCount(f); ++e) {
            // Hash keys are compared exactly, so both sides are case-folded to match names as the
            // list search does.
            const QString key = entryName(f.at(e)).toCaseFolded();
            if (!own.contains(key))
                own.insert(key, f.at(e).left(kSettings));
        }
        for (int j = 0; j < rows; ++j) {
            const auto it = own.constFind(folded[size_t(j)]);
            // A file that is not in the mood's list, or whose entry is too short to hold all
            // settings, gets the defaults.
            table(i, j) = it != own.cend() && it->size() == kSettings ? *it : fallback[size_t(j)];
        }
    }
}

bool SoundfileEditing::settingsOf(int mood, int e, int row, Settings& out) const
{
    if (mood < 0 || mood >= Mood::NumMoods || row < 0 || row >= rowCount())
        return false;
    // An entry index of 0 or more reads the list itself; a negative one reads the settings
    // remembered for the row. When the answer is false, out is untouched.
    if (e >= 0) {
        const QStringList f = fields(list(mood));
        if (e >= readCount(f))
            return false;
        out = decode(f.at(e));
        return true;
    }
    if (!Mood::SoundfileSettings.contains(mood, row))
        return false;
    const QString& cell = Mood::SoundfileSettings(mood, row);
    if (cell.isEmpty())
        return false;
    out = decode(cell);
    return true;
}

void SoundfileEditing::storeSettings(int mood, int e, const Settings& settings)
{
    QStringList f = fields(list(mood));
    if (e < 0 || e >= readCount(f))
        return;
    const QString characters = encode(settings);
    // soundfileRow() speaks of the mood mapped last, so the remembered settings are written only
    // when that is this mood.
    if (mood == m_mood && Mood::SoundfileSettings.contains(mood, soundfileRow(e)))
        Mood::SoundfileSettings(mood, soundfileRow(e)) = characters;
    // Only the settings part is replaced; the name stays as written in the list.
    f[e] = characters + entryName(f.at(e));
    setList(mood, joined(f));
    if (changeAll())
        copyToAllMoods(mood);
}

void SoundfileEditing::copyToAllMoods(int mood)
{
    const QString text = list(mood);
    auto& table = Mood::SoundfileSettings;
    for (int i = 0; i < Mood::NumMoods; ++i) {
        if (i == mood)
            continue;
        setList(i, text);
        // The remembered settings are copied too, so that a file ticked later in another mood
        // starts with the same ones.
        for (int j = 0; j < table.cols(); ++j)
            if (table.contains(i, j) && table.contains(mood, j))
                table(i, j) = table(mood, j);
    }
}

// ---- Folder and list commands ------------------------------------------------------

void SoundfileEditing::removeSoundfileRefs(const QString& name)
{
    for (int m = 0; m < Mood::NumMoods; ++m) {
        QStringList f = fields(list(m));
        const int k = findEntry(f, name);
        if (k < 0)
            continue;
        f.removeAt(k);
        // Changes texts only; the engine's sounds are the caller's concern.
        setList(m, joined(f));
    }
}

void SoundfileEditing::removeMissing(int mood)
{
    // A copy of the list, so the loop's indices hold while removeSoundfileRefs() shortens the
    // stored one.
    const QStringList f = fields(list(mood));
    for (int e = 0; e < readCount(f); ++e) {
        const QString name = entryName(f.at(e));
        bool present = false;
        // Several rows may match one name. The search goes on from the row after each match until
        // one has a file on disk.
        for (int j = m_engine.soundfileFolder.FindSoundfolderRow(name);
             j >= 0 && j < rowCount() && !present;
             j = m_engine.soundfileFolder.FindSoundfolderRow(name, j + 1))
            present = rowFileExists(j);
        // A missing file leaves the lists of all moods, not just this one.
        if (!present)
            removeSoundfileRefs(name);
    }
    MoodsFile::SaveMoodsFile();
    // The mapped mood may have lost entries, which moves the indices of those behind them.
    if (m_mood >= 0)
        map(m_mood);
}

void SoundfileEditing::clear(int mood)
{
    if (mood < 0 || mood >= Mood::NumMoods)
        return;
    for (int m = 0; m < Mood::NumMoods; ++m)
        if (m == mood || changeAll())
            setList(m, Mood::kNoSoundfileList);
    if (isPlaying(mood) || changeAll()) {
        // Under change-all the playing mood was emptied too, even if another was named, so the
        // set-up is for the playing mood.
        m_engine.playback.SetupSoundfileSounds(Mood::Num);
        m_engine.playback.PlaySoundfileSounds(false);
    }
    map(mood);
    MoodsFile::SaveMoodsFile();
}

QStringList SoundfileEditing::deleteRows(int mood, std::vector<int> rows)
{
    QStringList stayed;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // The canonical path is empty when the folder does not exist; no file is then deleted and
    // those found are returned as stayed.
    const QString folder
        = QFileInfo(m_engine.soundfiles.GlimWaverSoundfilesPath.absoluteFilePath()).canonicalFilePath();
    map(mood);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int row = *it;
        if (row < 0 || row >= rowCount())
            continue;
        QFileInfo file = m_engine.soundfiles.Soundfile.at(size_t(row));
        file.refresh();
        // A file already gone is skipped and not reported. A link with a missing target fails
        // exists() but can still be deleted.
        if (!file.exists() && !file.isSymLink())
            continue;
        const QString name = rowText(row, 0);
        // Only an entry of the soundfiles folder itself goes: its parent
        // folder (not the file, which may be a link) is the folder.
        const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
        const bool inFolder = !folder.isEmpty() && parent == folder && (file.isFile() || file.isSymLink());
        // The order matters: removal is tried only for a file in the folder. One that stays keeps
        // its references in the lists.
        if (!inFolder || !QFile::remove(file.absoluteFilePath())) {
            stayed << name;
            continue;
        }
        // toggle() goes first because it also drops the sound if this mood is playing; the line
        // after it clears the name from the other moods.
        if (entryOfRow(row) >= 0)
            toggle(mood, row, Mode::Remove);
        removeSoundfileRefs(name);
    }
    // Scanned once after the loop, as a new scan could renumber the rows still to be deleted.
    rescan();
    MoodsFile::SaveMoodsFile();
    return stayed;
}

void SoundfileEditing::rescan()
{
    m_engine.playback.GetSoundfiles();
}

void SoundfileEditing::setMotion(int mood, int column, double value)
{
    if (mood < 0 || mood >= Mood::NumMoods)
        return;
    for (int m = 0; m < Mood::NumMoods; ++m)
        if (m == mood || changeAll())
            Mood::Set(m, column) = value;
    // Only the enable column acts on the engine here, and only if the edit reaches the playing
    // mood; other columns are just stored.
    if (column == SoundfileMotionEnable && live(mood))
        m_engine.playback.SetSoundfilePan();
}
