#include "pictures/scene_data.h"

#include "model/mood_tables.h"
#include "services/globals.h"
#include "services/pending_saves.h"
#include "services/safe_files.h"
#include "state/pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace SceneSupport {

namespace {

constexpr int kDefaultDisplayTime = 60;

// The value of a line's leading decimal number; 0 when it has none.
int leadingNumber(QByteArrayView line)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) {
        negative = line[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        if (value > 1'000'000'000)
            break;
    }
    return int(negative ? -value : value);
}

// The lines of the file, each without its line end; past the end, empty.
// Each line is a view into the file's bytes, found when it is taken, so a
// damaged file of countless empty lines costs no more than its size.
class Lines {
public:
    explicit Lines(const QByteArray& contents)
        : m_bytes(contents)
    {
    }
    QByteArrayView next()
    {
        if (m_next >= m_bytes.size())
            return {};
        const qsizetype end = m_bytes.indexOf('\n', m_next);
        QByteArrayView line
            = QByteArrayView(m_bytes).sliced(m_next, (end < 0 ? m_bytes.size() : end) - m_next);
        m_next = end < 0 ? m_bytes.size() : end + 1;
        if (m_left > 0)
            --m_left;
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    }
    // The text after the last line end is a line only when it holds
    // something. Counted once, then kept.
    int left()
    {
        if (m_left < 0) {
            const qsizetype rest = m_bytes.size() - m_next;
            const qsizetype ends = std::count(m_bytes.cbegin() + m_next, m_bytes.cend(), '\n');
            const bool unended = rest > 0 && !m_bytes.endsWith('\n');
            m_left = static_cast<int>(std::min<qsizetype>(ends + (unended ? 1 : 0), INT_MAX));
        }
        return m_left;
    }

private:
    QByteArray m_bytes;
    qsizetype m_next = 0;
    int m_left = -1; // not yet counted
};

// The one-second tick looks the current picture's time up: it must name a
// picture, or none.
void bringPicNumIntoStore()
{
    const int count = std::max(Pictures::SceneCount, 0);
    if (Pictures::PicNum < 0 || Pictures::PicNum > count)
        Pictures::PicNum = count >= 1 ? 1 : 0;
}

// The picture data and the preferences may name pictures the store does not
// hold (the Scenes folder was moved away, emptied or made unreadable): such
// entries are dropped, so nothing shows, plays or is saved for a picture
// that is not there, and the user is told once. Titles, times and marks
// beyond the pictures counted in the folder go; the current picture is
// brought among them.
// The notice naming the pictures the data file (namedInFile titles) or the
// preferences named and the folder lacks.
std::optional<Notice> dropMissingPictures(int namedInFile)
{
    const int count = std::max(Pictures::SceneCount, 0);
    const int titles = std::max(int(Pictures::SceneTitle.size()) - 1, 0);
    const int named
        = std::max({ titles, leadingNumber(Pictures::SceneTitle.value(0).toUtf8()), namedInFile });
    if (Pictures::SceneTitle.isEmpty())
        Pictures::SceneTitle.append(QString());
    if (titles > count)
        Pictures::SceneTitle.resize(count + 1);
    if (named > count || Pictures::SceneTitle[0].isEmpty())
        Pictures::SceneTitle[0] = QString::number(count);
    Pictures::SceneTime.resize(std::size_t(count) + 1, kDefaultDisplayTime);
    Pictures::SceneTime[0] = count;
    auto& marked = Pictures::UserSceneNums;
    marked.erase(std::remove_if(marked.begin(), marked.end(), [count](int n) { return n < 1 || n > count; }),
        marked.end());
    Pictures::NumUserScenes = int(marked.size());
    bringPicNumIntoStore();
    if (named <= count)
        return std::nullopt;
    const int missing = named - count;
    const QString folder = QDir::toNativeSeparators(QFileInfo(SceneDataFile).absolutePath());
    std::fprintf(stderr, "GlimWaver: %d picture(s) named in the picture data are not in %s; they were dropped.\n",
        missing, qPrintable(folder));
    return Notice { missing == 1 ? QStringLiteral("A picture GlimWaver showed is missing.")
                                 : QStringLiteral("%1 pictures GlimWaver showed are missing.").arg(missing),
        QStringLiteral("The picture folder \"%1\" holds %2. The missing ones were taken off the picture list.")
            .arg(folder, count == 1 ? QStringLiteral("1 picture") : QStringLiteral("%1 pictures").arg(count)),
        QStringLiteral("OK") };
}

} // namespace

QString CleanTitle(const QString& title)
{
    QString clean = title;
    for (QChar& c : clean) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029 || u == 0x85)
            c = QLatin1Char(' ');
    }
    return clean;
}

QByteArray ComposeSceneData()
{
    QByteArray out;
    const auto line = [&out](const QString& text) {
        out += CleanTitle(text).toUtf8();
        out += '\n';
    };
    line(QString::number(Pictures::PicNum));
    const QString countText = Pictures::SceneTitle.value(0);
    line(countText);
    const int titles = std::min(leadingNumber(countText.toUtf8()), int(Pictures::SceneTitle.size()) - 1);
    for (int n = 1; n <= titles; ++n)
        line(Pictures::SceneTitle.at(n));
    const int count = std::max(Pictures::SceneCount, 0);
    line(QString::number(count));
    for (int n = 1; n <= count; ++n) {
        const auto i = std::size_t(n);
        line(QString::number(i < Pictures::SceneTime.size() ? Pictures::SceneTime[i] : kDefaultDisplayTime));
    }
    line(MoodFileExtras::TimerChangeAllMoods ? QStringLiteral("1") : QStringLiteral("0"));
    line(Pictures::TimerChangeAllScenes ? QStringLiteral("1") : QStringLiteral("0"));
    return out;
}

int ReadSceneData(const QByteArray& contents)
{
    Lines lines(contents);
    const int count = std::max(Pictures::SceneCount, 0);
    int picNum = leadingNumber(lines.next());

    QString countText = CleanTitle(QString::fromUtf8(lines.next()));
    const int titles = std::clamp(leadingNumber(countText.toUtf8()), 0, lines.left());
    QStringList read { countText };
    read.reserve(std::min(titles, count) + 1);
    for (int n = 1; n <= titles; ++n) {
        const QByteArrayView title = lines.next();
        if (n <= count)
            read.append(CleanTitle(QString::fromUtf8(title)));
    }
    if (titles != count) {
        for (int n = titles + 1; n <= count; ++n)
            read.append(QStringLiteral("Scene%1").arg(n));
        countText = QString::number(count);
    } else if (countText.isEmpty() || leadingNumber(countText.toUtf8()) != titles) {
        // A damaged count keeps what was really read.
        countText = QString::number(titles);
    }
    read[0] = countText;
    Pictures::SceneTitle = read;

    Pictures::SceneTime.assign(std::size_t(count) + 1, kDefaultDisplayTime);
    const int times = std::clamp(leadingNumber(lines.next()), 0, lines.left());
    for (int i = 1; i <= times; ++i) {
        const int time = leadingNumber(lines.next());
        if (i <= count)
            Pictures::SceneTime[std::size_t(i)] = time;
    }
    Pictures::SceneTime[0] = count;
    MoodFileExtras::TimerChangeAllMoods = lines.next() == "1";
    Pictures::TimerChangeAllScenes = lines.next() == "1";

    Pictures::PicNum = picNum;
    bringPicNumIntoStore();
    return titles;
}

bool SaveSceneData()
{
    if (SceneDataFile.isEmpty())
        return false;
    const SafeFiles::WriteOutcome outcome = SafeFiles::WriteWholeFile(SceneDataFile, ComposeSceneData());
    PendingSaves::SceneDataUnsaved = !outcome.written;
    if (!outcome.written) {
        SafeFiles::TellOfFailedSave(SceneDataFile, outcome.reason);
        return false;
    }
    SafeFiles::ForgetFailedSave(SceneDataFile);
    return true;
}

std::optional<Notice> SetupSceneData()
{
    const SafeFiles::ReadOutcome file = SceneDataFile.isEmpty()
        ? SafeFiles::ReadOutcome {}
        : SafeFiles::ReadWholeFile(SceneDataFile, Pictures::kLargestSceneDataFile);
    int namedInFile = 0;
    if (file.ok()) {
        namedInFile = ReadSceneData(file.contents);
    } else if (file.status != SafeFiles::ReadOutcome::Status::Missing) {
        std::fprintf(stderr, "GlimWaver: the picture data file %s is not read: %s\n",
            qPrintable(SceneDataFile), qPrintable(file.reason));
    }
    // The preferences' current picture stands, within the pictures there are.
    return dropMissingPictures(namedInFile);
}

bool InSceneTimerList(int n, int& position)
{
    const auto& list = Pictures::UserSceneNums;
    const auto it = std::find(list.begin(), list.end(), n);
    position = it == list.end() ? -1 : int(it - list.begin());
    return position >= 0;
}

void DeleteSceneFromList(int n)
{
    int position = -1;
    if (!InSceneTimerList(n, position))
        return;
    Pictures::UserSceneNums.erase(Pictures::UserSceneNums.begin() + position);
    Pictures::NumUserScenes = int(Pictures::UserSceneNums.size());
}

} // namespace SceneSupport
