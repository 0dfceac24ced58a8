/*
 * Drives an update from signature check to installed version as a chain of callbacks on a single
 * HttpFetch. start() fetches the signature; a good one leads to fetchArchive(), whose completion
 * leads to unpack(), and that sets m_ready and emits ready(). The unpacked tree then waits in
 * m_staging until install() moves it out or cancel() drops it. Failures along the chain meet in
 * fail(), which clears the staging folder before telling the listener.
 */
#include "app/update/update_download.h"

#include "app/update/update_install.h"
#include "app/update/update_signature.h"
#include "services/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

namespace {

constexpr const char* kArchiveName = "update.zip";

} // namespace

UpdateDownload::UpdateDownload(QObject* parent)
    : QObject(parent)
    , m_fetch(this)
{
}

UpdateDownload::~UpdateDownload()
{
    cancel();
}

void UpdateDownload::start(const UpdateServer& server, const VersionInfo& info, const QString& dataFolder)
{
    // This must come before m_staging is overwritten, or the path of the previous staging folder
    // would be lost and the folder left on disk.
    cancel();
    m_server = server;
    m_info = info;
    m_dataFolder = dataFolder;
    m_staging = UpdateInstall::MakeStagingFolder(dataFolder);
    // An empty archiveSha256 has to stop here: FileSha256() also gives an empty value for an
    // unreadable file, so the two would compare equal in unpack().
    if (!server.isValid() || m_staging.isEmpty() || info.archiveSha256.isEmpty() || info.versionFolderName().isEmpty()) {
        // Queued so that failed() arrives after start() has returned to its caller.
        QMetaObject::invokeMethod(this, [this] { fail(QStringLiteral("Download failed")); }, Qt::QueuedConnection);
        return;
    }
    HttpFetch::Request request;
    request.url = server.url(QStringLiteral("versionInfo.sig"));
    request.caFile = server.caFile;
    request.timeoutSeconds = kStallSeconds;
    request.maxBytes = 4096;
    m_fetch.start(request, {}, [this](const HttpFetch::Result& answer) {
        const QByteArray signature = UpdateSignature::DecodeSignatureFile(answer.body);
        if (!answer.ok) {
            failFetch(answer);
            return;
        }
        // The signature covers the body exactly as received, so m_info.text is checked, not the
        // parsed fields. A malformed signature file decodes to empty, which Verify() refuses by
        // its length.
        if (!UpdateSignature::Verify(m_info.text, signature, m_server.publicKey)) {
            fail(QStringLiteral("Download failed"));
            return;
        }
        fetchArchive();
    });
}

void UpdateDownload::fetchArchive()
{
    HttpFetch::Request request;
    request.url = m_server.url(m_info.applicationFileNameZipped());
    request.caFile = m_server.caFile;
    // A large archive may take as long as it needs while bytes keep coming, so no total time-out
    // is set here.
    request.stallSeconds = kStallSeconds;
    request.maxBytes = UpdateInstall::kMaxArchiveBytes;
    request.toFile = QDir(m_staging).filePath(QString::fromLatin1(kArchiveName));
    m_fetch.start(
        request, [this](qint64 received, qint64 total) { Q_EMIT progress(received, total); },
        [this](const HttpFetch::Result& answer) {
            if (!answer.ok)
                failFetch(answer);
            else
                unpack();
        });
}

void UpdateDownload::unpack()
{
    const QString archive = QDir(m_staging).filePath(QString::fromLatin1(kArchiveName));
    if (!QFileInfo(archive).isFile()) {
        fail(QStringLiteral("Can't find downloaded file"));
        return;
    }
    // Both sides are lower-case hex, so a plain comparison works. It comes before anything opens
    // the file as a zip.
    if (UpdateSignature::FileSha256(archive) != m_info.archiveSha256) {
        fail(QStringLiteral("Download failed"));
        return;
    }
    Q_EMIT extracting();
    const QString unpacked = QDir(m_staging).filePath(QStringLiteral("unpacked"));
    const QString executable
        = QDir(unpacked).filePath(m_info.applicationName + u'/' + QString::fromLatin1(UpdateInstall::kExecutable));
    // The order matters: screening comes before unpacking, so a refused archive writes no entry to
    // disk.
    if (!QDir().mkpath(unpacked) || !UpdateInstall::ScreenArchive(archive, m_info.applicationName)
        || !GlobalMethods::UnZipFile(archive, unpacked) || !QFileInfo(executable).isFile()) {
        fail(QStringLiteral("Can't unzip downloaded file"));
        return;
    }
    QFile::remove(archive);
    m_ready = true;
    Q_EMIT ready();
}

void UpdateDownload::fail(const QString& reason)
{
    m_fetch.cancel();
    removeStaging();
    // Emitted last: a slot may call start() again at once, and cleaning up after the signal would
    // delete the new staging folder.
    Q_EMIT failed(reason);
}

void UpdateDownload::failFetch(const HttpFetch::Result& answer)
{
    if (answer.timedOut) {
        fail(QStringLiteral("Download Timed Out"));
        return;
    }
    if (answer.transportError != 0)
        Q_EMIT socketError(answer.transportError);
    fail(QStringLiteral("Download failed"));
}

void UpdateDownload::cancel()
{
    m_fetch.cancel();
    removeStaging();
}

void UpdateDownload::removeStaging()
{
    m_ready = false;
    if (!m_staging.isEmpty())
        GlobalMethods::DeleteFolder(m_staging);
    m_staging.clear();
}

QString UpdateDownload::install()
{
    if (!m_ready)
        return {};
    const QString unpacked = QDir(m_staging).filePath(QStringLiteral("unpacked/") + m_info.applicationName);
    // On success the version folder has been renamed out of staging, so removeStaging() deletes
    // only what is left around it.
    const QString executable = UpdateInstall::Install(unpacked, m_info.versionFolderName(), m_dataFolder);
    removeStaging();
    return executable;
}
