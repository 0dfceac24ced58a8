/*
 * Turns a list of files and folders into stored pictures, reading and encoding on a thread of its
 * own and storing on the thread the PictureImport object lives in. start() gives a Worker its
 * settings and callbacks that post back to that object; the Worker walks the items once to count
 * and once to prepare. Each Prepared goes to handle(), which stores or reports it and then
 * releases the semaphore the Worker waits on. finish() is posted last, joins the thread and makes
 * another start() possible.
 */
#include "pictures/picture_import.h"

#include "pictures/picture_loader.h"
#include "pictures/picture_store.h"
#include "services/appearance.h"
#include "services/file_helpers.h"
#include "services/globals.h"
#include "state/pictures.h"
#include "state/program_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <functional>

namespace {

// Deeper than this a folder tree is not a picture collection.
constexpr int kDeepestFolder = 32;
// A JPEG is proved whole by decoding it to at most this many pixels a side.
constexpr int kProofSide = 512;

} // namespace

// One file's result on its way from the worker to handle(). It owns the temporary file named by
// encoded until takenIn is set or encoded is cleared.
struct PictureImport::Prepared {
    enum class Kind { Picture, Unrecognised, Failed };
    Kind kind = Kind::Picture;
    QString name;
    QString title;
    QString encoded; // the JPEG waiting next to the pictures
    QString reason;
    bool takenIn = false;
    ~Prepared()
    {
        // A prepared file that never became a picture leaves nothing behind.
        if (!encoded.isEmpty() && !takenIn)
            QFile::remove(encoded);
    }
};

class PictureImport::Worker {
public:
    QStringList items;
    QString sceneFolder; // canonical
    bool hideExtension = true;
    // Set from the object's thread while the worker reads it between entries, hence atomic.
    std::atomic<bool> cancel { false };
    QSemaphore handled;
    // These three run on the worker's thread, so they may only post to the object, as start() sets
    // them up to do.
    std::function<void(int)> counted;
    std::function<void(std::shared_ptr<Prepared>)> hand;
    std::function<void(const QString&, const QString&)> skipped;

    void run()
    {
        int total = 0;
        QSet<QString> seen;
        for (const QString& item : items)
            walk(item, 0, seen, [&total](const QFileInfo& file) {
                if (PictureLoader::LooksLoadable(file.filePath()))
                    ++total;
            }, false);
        // The count goes by LooksLoadable alone, while the second walk really reads the files, so
        // the two can differ.
        counted(total);
        // Without this the second walk would take every folder for one already visited.
        seen.clear();
        for (const QString& item : items) {
            if (cancel)
                break;
            walk(item, 0, seen, [this](const QFileInfo& file) { prepareAndHand(file); }, true);
        }
    }

private:
    void walk(const QString& path, int depth, QSet<QString>& seen, const std::function<void(const QFileInfo&)>& visit,
        bool tell)
    {
        if (cancel)
            return;
        const QFileInfo info(path);
        // A link is a file under its own name, never a way into a folder.
        if (info.isSymLink() || !info.isDir()) {
            // exists() follows a link and is false for a broken one; the second test lets that
            // through to be visited too.
            if (info.exists() || info.isSymLink())
                visit(info);
            return;
        }
        const QString canonical = info.canonicalFilePath();
        // The added slash keeps a neighbour out of the match: with /a/pics as the picture folder,
        // /a/pics/x is skipped but /a/pics2 is walked.
        if (!sceneFolder.isEmpty()
            && (canonical == sceneFolder || canonical.startsWith(sceneFolder + QLatin1Char('/')))) {
            if (tell)
                skipped(info.fileName(), QStringLiteral("the picture folder itself"));
            return;
        }
        // Overlapping items, such as a folder and its parent, are walked once. Only folders are
        // remembered: a file listed twice is visited twice.
        if (seen.contains(canonical))
            return;
        seen.insert(canonical);
        // Items start at depth 0, so a folder at depth 31 is still listed and its subfolders are
        // passed over.
        if (depth >= kDeepestFolder) {
            if (tell)
                skipped(info.fileName(), QStringLiteral("folders nested too deep"));
            return;
        }
        // The listing is taken once, so files stored meanwhile are never walked.
        const QFileInfoList entries = QDir(path).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (cancel)
                return;
            walk(entry.filePath(), depth + 1, seen, visit, tell);
        }
    }

    void prepareAndHand(const QFileInfo& file)
    {
        auto prepared = std::make_shared<Prepared>();
        prepared->name = file.fileName();
        const QString path = file.filePath();
        // A JPEG is decoded at an eighth of its size to prove it whole, then
        // stored as it is (its resolution set); anything else is decoded and
        // stored as a JPEG.
        PictureLoader::ForStore read = PictureLoader::ReadForStore(path, QSize(kProofSide, kProofSide));
        if (read.image.isNull()) {
            // An unreadable file without a picture extension is passed over silently. Nothing is
            // handed over, so there must be no wait for handled either.
            if (!PictureImport::HasPictureExtension(prepared->name))
                return;
            prepared->kind = Prepared::Kind::Unrecognised;
        } else {
            prepared->title = PictureStore::TitleFor(prepared->name, hideExtension);
            prepared->encoded = !read.jpeg.isEmpty()
                ? PictureStore::CopyJpegBytesToTemporary(std::move(read.jpeg), read.own, sceneFolder, &prepared->reason)
                : PictureStore::EncodeToTemporary(read.image, sceneFolder, &prepared->reason);
            if (prepared->encoded.isEmpty())
                prepared->kind = Prepared::Kind::Failed;
        }
        // Each hand() is paired with one acquire(), and handle() gives the matching release().
        hand(std::move(prepared));
        // One file in flight: the next is prepared once this one is in.
        handled.acquire();
    }
};

PictureImport::PictureImport(QObject* parent)
    : QObject(parent)
{
}

PictureImport::~PictureImport()
{
    if (m_thread != nullptr) {
        // The order matters: the worker may be waiting for a handle() that can no longer run, and
        // once released it must find cancel set. One release is enough, as it prepares no more
        // than one further file.
        m_worker->cancel = true;
        m_worker->handled.release();
        m_thread->wait();
        delete m_thread;
    }
}

bool PictureImport::HasPictureExtension(const QString& fileName)
{
    static const QStringList types { QStringLiteral(".MAC;.PICT;.PIC;.PCT"), QStringLiteral(".JFIF;.JPE;.JPEG;.JPG"),
        QStringLiteral(".BMP;.DIB"), QStringLiteral(".GIF"), QStringLiteral(".TIF;.TIFF"), QStringLiteral(".PNG"),
        QStringLiteral(".JP2"), QStringLiteral(".PSD") };
    const QString extension = GlobalMethods::GetFileExtension(fileName);
    // contains() finds an empty string in any text, so a name without an extension would otherwise
    // count as a picture.
    if (extension.isEmpty())
        return false;
    for (const QString& type : types)
        if (type.contains(extension))
            return true;
    return false;
}

bool PictureImport::start(const QStringList& items)
{
    if (m_running)
        return false;
    if (m_thread != nullptr) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    // Done before the worker starts, so it cannot meet temporaries of this import.
    PictureStore::RemoveUnfinishedImports();
    m_running = true;
    m_anyAdded = false;
    m_added = 0;
    m_worker = std::make_unique<Worker>();
    Worker& worker = *m_worker;
    worker.items = items;
    const QFileInfo folder(ProgramFolders::SceneFolderPath);
    // canonicalFilePath() is empty for a folder that does not exist, which would switch off the
    // check in walk().
    worker.sceneFolder = folder.exists() ? folder.canonicalFilePath() : folder.absoluteFilePath();
    worker.hideExtension = Appearance::HideFileExt;
    worker.counted = [this](int total) {
        QMetaObject::invokeMethod(this, [this, total] { Q_EMIT counted(total); }, Qt::QueuedConnection);
    };
    worker.hand = [this](std::shared_ptr<Prepared> prepared) {
        QMetaObject::invokeMethod(this, [this, prepared] { handle(prepared); }, Qt::QueuedConnection);
    };
    worker.skipped = [this](const QString& name, const QString& reason) {
        QMetaObject::invokeMethod(this, [this, name, reason] { Q_EMIT skipped(name, reason); }, Qt::QueuedConnection);
    };
    m_thread = QThread::create([this, &worker] {
        worker.run();
        // Posted after all the other calls, so the last picture has been handled when finish()
        // runs.
        QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("gw-pic-import"));
    m_thread->start();
    return true;
}

// Only asks: a file already being prepared is still handed over and stored, and finished() still
// follows.
void PictureImport::stop()
{
    if (m_worker)
        m_worker->cancel = true;
}

void PictureImport::handle(const std::shared_ptr<Prepared>& prepared)
{
    switch (prepared->kind) {
    case Prepared::Kind::Unrecognised:
        Q_EMIT unrecognised(prepared->name);
        break;
    case Prepared::Kind::Failed:
        Q_EMIT storeFailed(prepared->name, prepared->reason);
        break;
    case Prepared::Kind::Picture: {
        if (const std::optional<Notice> lowDisk = PictureStore::DiskSpaceLowStop()) {
            // The picture is not taken in, so its temporary file goes when the last reference to
            // prepared does.
            m_worker->cancel = true;
            Q_EMIT this->lowDisk(*lowDisk);
            break;
        }
        QString reason;
        if (PictureStore::TakeIn(prepared->encoded, prepared->title, &reason)) {
            prepared->takenIn = true;
            m_anyAdded = true;
            ++m_added;
            Q_EMIT pictureStored(Pictures::SceneCount);
        } else {
            prepared->encoded.clear(); // TakeIn removed it
            Q_EMIT storeFailed(prepared->name, reason);
        }
        break;
    }
    }
    // Every case must reach this line, or the worker would wait forever and finish() would never
    // be posted.
    m_worker->handled.release();
}

void PictureImport::finish()
{
    if (m_thread != nullptr) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    // Cleared before the signal, so a directly connected slot can call start() again.
    m_running = false;
    Q_EMIT finished(m_anyAdded);
}
