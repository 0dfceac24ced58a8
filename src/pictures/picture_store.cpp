/*
 * Keeps the numbered picture files Scene1, Scene2 ... in the picture folder and the lists in
 * Pictures that describe them in step with each other. A new picture is first written whole under
 * a hidden temporary name, by encoding or by copying JPEG bytes, and TakeIn then renames it to the
 * next free number. Deleting and reordering both reduce to a table of new numbers, which
 * renumberFiles carries out on disk as one run that can be undone. In each case the files move
 * first and the lists change only once that has succeeded, so a failure leaves the lists as they
 * were. The lists are shared state changed here without a lock.
 */
#include "pictures/picture_store.h"

#include "pictures/picture_loader.h"
#include "pictures/scene_data.h"
#include "services/file_helpers.h"
#include "services/globals.h"
#include "services/safe_files.h"
#include "state/pictures.h"
#include "state/program_folders.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryFile>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <numeric>
#include <set>

namespace PictureStore {

namespace {

constexpr int kDefaultDisplayTime = 60;
constexpr int kReferenceWidth = 1280;
constexpr int kReferenceHeight = 1024;
constexpr int kReferenceResolution = 72;
constexpr int kJpegQuality = 85;

// The one set of replaceable file operations, made on first use. A member left empty means that
// the real file operation is used.
FileOps& ops()
{
    static FileOps current;
    return current;
}

bool renameFile(const QString& from, const QString& to)
{
    if (ops().rename)
        return ops().rename(from, to);
    // QFile::rename never replaces an existing file.
    return QFile::rename(from, to);
}

bool removeFile(const QString& path)
{
    if (ops().remove)
        return ops().remove(path);
    return QFile::remove(path);
}

// Read afresh on each call, so a change of the folder takes effect at once; a path built earlier
// keeps the old folder.
QString folder()
{
    return ProgramFolders::SceneFolderPath;
}

QString name(const QString& path)
{
    return QFileInfo(path).fileName();
}

// A run of checked renames that can be turned back as a whole.
class RenameRun {
public:
    // The token is twelve hexadecimal digits, new for each run, so the parked names of two runs do
    // not meet. Nor can a parked name begin with ".Scene-new-", which RemoveUnfinishedImports
    // deletes: a parked file is still somebody's picture.
    RenameRun()
        : m_token(QUuid::createUuid().toString(QUuid::Id128).left(12))
    {
    }
    // The hidden name picture n waits under during this run.
    QString parking(int n) const { return QDir(folder()).filePath(QStringLiteral(".Scene-%1-%2").arg(m_token).arg(n)); }
    bool move(const QString& from, const QString& to, QString* error)
    {
        if (renameFile(from, to)) {
            // Only a rename that succeeded is noted, so rollBack never tries to undo one that did
            // not happen.
            m_done.push_back({ from, to });
            return true;
        }
        if (error != nullptr)
            *error = QStringLiteral("\"%1\" could not be renamed to \"%2\".").arg(name(from), name(to));
        return false;
    }
    // Every rename of the run, last first, back to where it came from.
    void rollBack()
    {
        // The reverse order frees each name before it is needed. In a swap of 1 and 2 that fails
        // at its last step, Scene2 goes back to its parked name first, and only then can the real
        // picture 2 return to Scene2. A rename that fails here is reported and the others are
        // still tried.
        for (auto it = m_done.rbegin(); it != m_done.rend(); ++it) {
            if (!renameFile(it->second, it->first))
                std::fprintf(stderr, "GlimWaver: the picture file %s could not be given back its name %s\n",
                    qPrintable(it->second), qPrintable(name(it->first)));
        }
        m_done.clear();
    }

private:
    QString m_token;
    std::vector<std::pair<QString, QString>> m_done;
};

// Moves every picture file to its new number: newNumber[old] is the new
// number of picture old (1-based; index 0 unused), 0 to delete it. All or
// nothing; deleted files are removed only once everything else stands.
bool renumberFiles(const std::vector<int>& newNumber, QString* error)
{
    RenameRun run;
    const int count = int(newNumber.size()) - 1;
    std::vector<int> parked;
    // Two passes are needed because renaming never replaces a file: every moving picture is parked
    // before any takes its new number. With four pictures and 2 deleted, newNumber is {0, 1, 0, 2,
    // 3}: 1 stays untouched, 2, 3 and 4 are parked, then 3 becomes Scene2 and 4 becomes Scene3.
    for (int old = 1; old <= count; ++old) {
        if (newNumber[std::size_t(old)] == old)
            continue;
        if (!run.move(ScenePath(old), run.parking(old), error)) {
            run.rollBack();
            return false;
        }
        parked.push_back(old);
    }
    for (int old : parked) {
        const int to = newNumber[std::size_t(old)];
        if (to == 0)
            continue;
        if (!run.move(run.parking(old), ScenePath(to), error)) {
            run.rollBack();
            return false;
        }
    }
    // From here nothing is turned back. A deleted picture that cannot be removed stays under its
    // hidden name, and the run still counts as done.
    for (int old : parked) {
        if (newNumber[std::size_t(old)] == 0 && !removeFile(run.parking(old)))
            std::fprintf(stderr, "GlimWaver: the deleted picture file %s could not be removed\n",
                qPrintable(run.parking(old)));
    }
    return true;
}

int count()
{
    return std::max(Pictures::SceneCount, 0);
}

// Index 0 of SceneTime and SceneTitle holds the number of pictures, so picture n is at index n. A
// list that is too short yields the default here and in title().
int displayTime(int n)
{
    return std::size_t(n) < Pictures::SceneTime.size() ? Pictures::SceneTime[std::size_t(n)] : kDefaultDisplayTime;
}

QString title(int n)
{
    return Pictures::SceneTitle.value(n, QStringLiteral("Scene%1").arg(n));
}

} // namespace

void setFileOps(FileOps newOps)
{
    ops() = std::move(newOps);
}

QString ScenePath(int n)
{
    return QDir(folder()).filePath(QStringLiteral("Scene%1").arg(n));
}

// A picture within 1280 x 1024 gets 72 dots per inch; a larger one gets more, by whichever side
// exceeds the reference further. 1920 x 1080 gives 1.5 and about 1.05, so 108.
int ResolutionFor(QSize size)
{
    const double sx = std::max(double(size.width()) / kReferenceWidth, 1.0);
    const double sy = std::max(double(size.height()) / kReferenceHeight, 1.0);
    return int(std::max(sx, sy) * kReferenceResolution);
}

QString TitleFor(const QString& fileName, bool hideExtension)
{
    QString titled = fileName;
    bool wordStart = true;
    // Only white space starts a new word: "my SEA-SIDE trip.JPG" becomes "My Sea-side Trip.jpg"
    // before the extension is dealt with.
    for (QChar& c : titled) {
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = c.isSpace();
    }
    return SceneSupport::CleanTitle(GlobalMethods::NoFileExtension(titled, hideExtension));
}

std::optional<Notice> DiskSpaceLowStop()
{
    if (!GlobalMethods::DiskSpaceLow(folder()))
        return std::nullopt;
    // The 100 is only text here; the test itself is made in DiskSpaceLow, so the two have to be
    // changed together.
    return Notice { QStringLiteral("Adding pictures was stopped due to low disk space on volume\n\"%1\"")
                        .arg(GlobalMethods::GetVolumeName(folder())),
        QStringLiteral("(less than %1 MB left)").arg(100), QStringLiteral("grumble") };
}

QString EncodeToTemporary(const QImage& picture, const QString& inFolder, QString* error)
{
    QTemporaryFile file(QDir(inFolder).filePath(QStringLiteral(".Scene-new-XXXXXX")));
    // Until the end every early return deletes the file with the object. On success this is
    // switched off, and the caller owns the file whose path it gets.
    file.setAutoRemove(true);
    if (!file.open()) {
        if (error != nullptr)
            *error = file.errorString();
        return {};
    }
    try {
        // The density is set on a copy, so the caller's picture keeps its own. QImage counts in
        // dots per metre: 72 per inch is stored as 2835.
        QImage stored = picture;
        const double dotsPerMeter = ResolutionFor(picture.size()) / 0.0254;
        stored.setDotsPerMeterX(int(std::lround(dotsPerMeter)));
        stored.setDotsPerMeterY(int(std::lround(dotsPerMeter)));
        QImageWriter writer(&file, "jpeg");
        writer.setQuality(kJpegQuality);
        if (!writer.write(stored)) {
            if (error != nullptr)
                *error = writer.errorString();
            return {};
        }
    } catch (const std::bad_alloc&) {
        if (error != nullptr)
            *error = QStringLiteral("not enough memory");
        return {};
    }
    // The writer may succeed while bytes are still buffered; a full disk can show only at this
    // flush.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        if (error != nullptr)
            *error = file.errorString();
        return {};
    }
    // QTemporaryFile makes it private; a picture takes what the umask gives any new file.
    SafeFiles::GiveNewFilePermissions(file.handle());
    file.setAutoRemove(false);
    return file.fileName();
}

namespace {

// The bytes of a JPEG with its JFIF density set to dpi, or empty when they
// are no JPEG.
QByteArray withDensity(QByteArray jpeg, int dpi)
{
    if (jpeg.size() < 4 || quint8(jpeg[0]) != 0xFF || quint8(jpeg[1]) != 0xD8)
        return {};
    const char high = char((dpi >> 8) & 0xFF);
    const char low = char(dpi & 0xFF);
    // APP0 "JFIF\0" right after the start: units, then the two densities.
    if (jpeg.size() >= 18 && quint8(jpeg[2]) == 0xFF && quint8(jpeg[3]) == 0xE0 && jpeg.mid(6, 5) == QByteArray("JFIF\0", 5)) {
        jpeg[13] = 1; // dots per inch
        jpeg[14] = high;
        jpeg[15] = low;
        jpeg[16] = high;
        jpeg[17] = low;
        return jpeg;
    }
    // Without a JFIF segment one is put in right behind the two start bytes. Its length, 16,
    // counts itself and what follows but not the two marker bytes, hence 18 bytes in all.
    const char app0[] = { '\xFF', '\xE0', 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 1, high, low, high, low, 0, 0 };
    jpeg.insert(2, app0, sizeof app0);
    return jpeg;
}

} // namespace

QString CopyJpegToTemporary(const QString& jpegFile, QSize size, const QString& inFolder, QString* error)
{
    QString why;
    QByteArray bytes = PictureLoader::JpegBytes(jpegFile, &why);
    if (bytes.isEmpty()) {
        if (error != nullptr)
            *error = why;
        return {};
    }
    // The compressed picture data is copied as it is, so storing a JPEG costs no quality; only the
    // density in its header may differ from the source.
    return CopyJpegBytesToTemporary(std::move(bytes), size, inFolder, error);
}

QString CopyJpegBytesToTemporary(QByteArray jpeg, QSize size, const QString& inFolder, QString* error)
{
    try {
        jpeg = withDensity(std::move(jpeg), ResolutionFor(size));
    } catch (const std::bad_alloc&) {
        // Running out of memory leaves the bytes empty and so takes the same way out as bytes that
        // are no JPEG.
        jpeg.clear();
    }
    if (jpeg.isEmpty()) {
        if (error != nullptr)
            *error = QStringLiteral("not a JPEG file");
        return {};
    }
    QTemporaryFile file(QDir(inFolder).filePath(QStringLiteral(".Scene-new-XXXXXX")));
    file.setAutoRemove(true);
    // A short write counts as a failure too, and the partial file goes with the object.
    if (!file.open() || file.write(jpeg) != jpeg.size() || !file.flush()) {
        if (error != nullptr)
            *error = file.errorString();
        return {};
    }
    SafeFiles::GiveNewFilePermissions(file.handle());
    file.setAutoRemove(false);
    return file.fileName();
}

void RemoveUnfinishedImports()
{
    // An empty path would make QDir mean the current directory, and the sweep would run there.
    if (folder().isEmpty())
        return;
    const QDir dir(folder());
    // The pattern also fits a file still being prepared, so this must not run during an import.
    // The names start with a dot, which is why Hidden is asked for.
    const QStringList left = dir.entryList({ QStringLiteral(".Scene-new-*") }, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : left)
        QFile::remove(dir.filePath(name));
}

// Takes over encodedFile: it becomes the new picture or, on failure, is removed, so the caller has
// nothing to clean up.
bool TakeIn(const QString& encodedFile, const QString& pictureTitle, QString* error)
{
    const int n = count() + 1;
    const QString target = ScenePath(n);
    // exists() follows links and is false for a dangling one, which would still occupy the name;
    // hence the second test.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        // A picture beyond a gap is the user's: it moves aside, it is never written over.
        QString aside = target + QStringLiteral(".orphan");
        for (int k = 2; QFileInfo::exists(aside); ++k)
            aside = target + QStringLiteral(".orphan%1").arg(k);
        if (!renameFile(target, aside)) {
            QFile::remove(encodedFile);
            if (error != nullptr)
                *error = QStringLiteral("\"%1\" is in the way and could not be moved aside.").arg(name(target));
            return false;
        }
        std::fprintf(stderr, "GlimWaver: %s was beyond a gap in the pictures' numbers and is now %s\n",
            qPrintable(target), qPrintable(name(aside)));
    }
    if (!renameFile(encodedFile, target)) {
        QFile::remove(encodedFile);
        if (error != nullptr)
            *error = QStringLiteral("\"%1\" could not be written.").arg(name(target));
        return false;
    }
    Pictures::SceneCount = n;
    // Resizing also cuts off entries left beyond the new count. After a third picture the titles
    // are {"3", first, second, third}.
    Pictures::SceneTitle.resize(n + 1);
    Pictures::SceneTitle[n] = SceneSupport::CleanTitle(pictureTitle);
    Pictures::SceneTitle[0] = QString::number(n);
    Pictures::SceneTime.resize(std::size_t(n) + 1, kDefaultDisplayTime);
    // Set explicitly, because a list that was already long enough keeps an old value at n when
    // resized.
    Pictures::SceneTime[std::size_t(n)] = kDefaultDisplayTime;
    Pictures::SceneTime[0] = n;
    Pictures::PicNum = n;
    return true;
}

bool AddPicture(const QImage& picture, const QString& pictureTitle, QString* error)
{
    const QString encoded = EncodeToTemporary(picture, folder(), error);
    return !encoded.isEmpty() && TakeIn(encoded, pictureTitle, error);
}

bool DeleteScenes(const std::vector<int>& positions, QString* error)
{
    const int n = count();
    std::set<int> deleted;
    // Positions count from 0, picture numbers from 1. Positions out of range are ignored and the
    // set absorbs duplicates; if nothing remains, that is a success without any change.
    for (int p : positions)
        if (p >= 0 && p < n)
            deleted.insert(p + 1);
    if (deleted.empty())
        return true;
    // With five pictures and positions 1 and 3, pictures 2 and 4 go and newNumber becomes {0, 1,
    // 0, 2, 0, 3}.
    std::vector<int> newNumber(std::size_t(n) + 1, 0);
    int next = 0;
    for (int old = 1; old <= n; ++old)
        newNumber[std::size_t(old)] = deleted.count(old) != 0 ? 0 : ++next;
    if (!renumberFiles(newNumber, error))
        return false;

    // Built apart from the lists in Pictures, since title() and displayTime() still read those by
    // the old numbers.
    QStringList titles { QString::number(next) };
    std::vector<int> times { next };
    for (int old = 1; old <= n; ++old) {
        if (newNumber[std::size_t(old)] != 0) {
            titles.append(title(old));
            times.push_back(displayTime(old));
        }
    }
    Pictures::SceneTitle = titles;
    Pictures::SceneTime = times;
    Pictures::SceneCount = next;
    const auto below = [&deleted](int number) {
        return int(std::distance(deleted.begin(), deleted.lower_bound(number)));
    };
    // A current picture that was deleted hands over to the one moving into its number.
    int current = Pictures::PicNum - below(Pictures::PicNum);
    current = std::min(current, next);
    if (next >= 1 && current < 1)
        current = 1;
    Pictures::PicNum = std::max(current, 0);
    std::vector<int> list;
    for (int entry : Pictures::UserSceneNums)
        if (deleted.count(entry) == 0)
            list.push_back(entry - below(entry));
    // Deleted entries drop out and the others shift down: {1, 2, 5} becomes {1, 3} when 2 and 4
    // are deleted.
    Pictures::UserSceneNums = list;
    Pictures::NumUserScenes = int(list.size());
    return true;
}

bool Reorder(const std::vector<int>& order, QString* error)
{
    const int n = count();
    // order[i] is the present number of the picture that shall become i + 1. The right length, the
    // range and no number twice together prove that each picture occurs exactly once; otherwise
    // nothing is touched and error stays unset.
    if (int(order.size()) != n)
        return false;
    std::vector<int> newNumber(std::size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
        const int old = order[std::size_t(i)];
        if (old < 1 || old > n || newNumber[std::size_t(old)] != 0)
            return false;
        newNumber[std::size_t(old)] = i + 1;
    }
    if (!renumberFiles(newNumber, error))
        return false;

    // Copies, because title() and displayTime() must go on reading the old order while the new one
    // is filled in. Entries beyond n are kept.
    QStringList titles = Pictures::SceneTitle;
    std::vector<int> times = Pictures::SceneTime;
    titles.resize(std::max<qsizetype>(titles.size(), n + 1));
    times.resize(std::max<std::size_t>(times.size(), std::size_t(n) + 1), kDefaultDisplayTime);
    for (int old = 1; old <= n; ++old) {
        titles[newNumber[std::size_t(old)]] = title(old);
        times[std::size_t(newNumber[std::size_t(old)])] = displayTime(old);
    }
    Pictures::SceneTitle = titles;
    Pictures::SceneTime = times;
    if (Pictures::PicNum >= 1 && Pictures::PicNum <= n)
        Pictures::PicNum = newNumber[std::size_t(Pictures::PicNum)];
    std::vector<int> marked;
    std::vector<int> beyond;
    for (int entry : Pictures::UserSceneNums) {
        if (entry >= 1 && entry <= n)
            marked.push_back(newNumber[std::size_t(entry)]);
        else
            beyond.push_back(entry);
    }
    // The marks follow their pictures and are sorted again, with entries outside 1 to n kept
    // behind them. Order {3, 1, 2} turns the marks {1, 3, 7} into {1, 2, 7}.
    std::sort(marked.begin(), marked.end());
    marked.insert(marked.end(), beyond.begin(), beyond.end());
    Pictures::UserSceneNums = marked;
    return true;
}

// Rows count from 0, while the result holds picture numbers from 1, as Reorder takes them.
// newPosition counts among the rows that stay: for 5 pictures, rows {1, 3} and position 1, the
// others are {1, 3, 5} and the result is {1, 2, 4, 3, 5}.
std::vector<int> BlockMoveOrder(int count, std::vector<int> rows, int newPosition)
{
    // Both unique and the binary search below need the rows sorted; the block therefore keeps its
    // pictures in their present order, however they were given.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [count](int r) { return r < 0 || r >= count; }), rows.end());
    std::vector<int> others;
    for (int r = 0; r < count; ++r)
        if (!std::binary_search(rows.begin(), rows.end(), r))
            others.push_back(r + 1);
    const auto at = std::size_t(std::clamp(newPosition, 0, int(others.size())));
    std::vector<int> order(others.begin(), others.begin() + std::ptrdiff_t(at));
    for (int r : rows)
        order.push_back(r + 1);
    order.insert(order.end(), others.begin() + std::ptrdiff_t(at), others.end());
    return order;
}

// Gives the order that undoes a Reorder: {3, 1, 2} yields {2, 3, 1}. An entry out of range is
// skipped and leaves a 0 in the result, which Reorder refuses.
std::vector<int> InverseOrder(const std::vector<int>& order)
{
    std::vector<int> inverse(order.size(), 0);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int old = order[i];
        if (old >= 1 && std::size_t(old) <= order.size())
            inverse[std::size_t(old) - 1] = int(i) + 1;
    }
    return inverse;
}

} // namespace PictureStore
