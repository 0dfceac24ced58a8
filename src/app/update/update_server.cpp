/*
 * Decides which folder updates come from and builds the addresses of files in it. Both ways to
 * make an UpdateServer pass the address through httpsFolder(), and a refused address leaves the
 * folder empty, which isValid() reports. Callers must therefore test isValid() before using url().
 */
#include "app/update/update_server.h"

#include "app/update/update_signature.h"
#include "services/safe_files.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

namespace {

// An https folder address with a host and no credentials, ending in "/".
QString httpsFolder(const QString& text)
{
    QUrl url(text.trimmed(), QUrl::StrictMode);
    // A query or fragment is refused because url() appends the file name at the end, where it
    // would become part of them.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()
        || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    QString path = url.path();
    // Without the slash, the folder "/up" and the name "a.zip" would join to "/upa.zip".
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

QString UpdateServer::url(const QString& name) const
{
    // A slash in the name is encoded as %2F, so the name stays a single path part below the
    // folder.
    return folder + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString UpdateSettingsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("GlimWaver/update.conf"));
}

UpdateServer ConfiguredUpdateServer(const QString& settingsFile)
{
    UpdateServer server;
    server.publicKey = UpdateSignature::BuiltInPublicKey();
    QVariantMap values;
    const SafeFiles::ReadOutcome read = SafeFiles::ReadSettingsFile(settingsFile, values);
    // A missing file is the normal case and leads on to the default folder.
    if (!read.ok() && read.status != SafeFiles::ReadOutcome::Status::Missing) {
        // The user's choice of server is unknown: none is asked rather than
        // one the user may have chosen against.
        SafeFiles::TellOfRefusedFiles(QStringLiteral("GlimWaver did not read its update settings."),
            { SafeFiles::RefusedEntry(settingsFile, read.reason) },
            QStringLiteral("GlimWaver looks for no new version while it cannot read them."));
        return server;
    }
    // The default applies only when the key is absent. A value that is present but unusable, even
    // an empty one, gives an invalid server instead of falling back.
    const QString configured
        = values.value(QStringLiteral("update/server"), QString::fromLatin1(kDefaultUpdateFolder)).toString();
    server.folder = httpsFolder(configured);
    return server;
}

UpdateServer LoopbackTestServer(const QString& folder, const QString& caFile, const QByteArray& publicKey)
{
    UpdateServer server;
    // Checked first, then parsed again for the host; QUrl gives an IPv6 host without its brackets,
    // hence "::1" below.
    const QString checked = httpsFolder(folder);
    const QString host = QUrl(checked).host();
    if (checked.isEmpty()
        || (host != QLatin1String("127.0.0.1") && host != QLatin1String("::1") && host != QLatin1String("localhost")))
        return server;
    server.folder = checked;
    server.caFile = caFile;
    server.publicKey = publicKey;
    return server;
}
