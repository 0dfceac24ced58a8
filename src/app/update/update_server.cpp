#include "app/update/update_server.h"

#include "app/update/update_signature.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {

// An https folder address with a host and no credentials, ending in "/".
QString httpsFolder(const QString& text)
{
    QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()
        || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

QString UpdateServer::url(const QString& name) const
{
    return folder + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString UpdateSettingsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("GlimWaver/update.conf"));
}

UpdateServer ConfiguredUpdateServer(const QString& settingsFile)
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    const QString configured
        = settings.value(QStringLiteral("update/server"), QString::fromLatin1(kDefaultUpdateFolder)).toString();
    UpdateServer server;
    server.folder = httpsFolder(configured);
    server.publicKey = UpdateSignature::BuiltInPublicKey();
    return server;
}

UpdateServer LoopbackTestServer(const QString& folder, const QString& caFile, const QByteArray& publicKey)
{
    UpdateServer server;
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
