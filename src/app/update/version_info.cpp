/*
 * Turns the server's semicolon-separated version text into a VersionInfo, or nothing if the answer
 * is not usable. Names from the text later become parts of addresses and paths, so they are
 * checked here before anyone sees them.
 */
#include "app/update/version_info.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QRegularExpression& leadingVersion()
{
    // "5.0.1 beta" matches and captures "5.0.1"; "5.0rc1" does not match, as only a blank or the
    // end may follow the numbers.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,9}(?:\\.[0-9]{1,9}){0,7})(?: .*)?$"));
    return pattern;
}

} // namespace

QString VersionInfo::versionFolderName() const
{
    // Empty when nothing matches, which UpdateDownload::start() refuses.
    return leadingVersion().match(newVersion).captured(1);
}

bool IsSafeServerName(const QString& name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    return allowed.match(name).hasMatch() && !name.contains(QStringLiteral("..")) && name != QStringLiteral(".");
}

std::optional<VersionInfo> ParseVersionInfo(const QByteArray& body, long httpStatus)
{
    if (httpStatus != 200 || body.size() > kMaxVersionInfoBytes)
        return std::nullopt;
    const QString text = QString::fromUtf8(body);
    // A server can answer 200 with some unrelated page; one that lacks the program's name is
    // dropped here.
    if (!text.contains(QStringLiteral("GlimWaver"), Qt::CaseInsensitive))
        return std::nullopt;
    const QStringList fields = text.split(u';');
    // Fields count from 1, and one beyond the end reads as empty, so a shorter text still parses.
    const auto field = [&fields](int n) { return n <= fields.size() ? fields.at(n - 1).trimmed() : QString(); };

    VersionInfo info;
    // The untouched bytes are kept because the signature is verified over them.
    info.text = body;
    info.newVersion = field(1);
    info.applicationName = field(2);
    info.versionNotesFile = field(3);
    info.OSXcompatibility = field(4);
    if (info.OSXcompatibility.isEmpty())
        info.OSXcompatibility = QString::fromLatin1(kDefaultCompatibility);
    static const QRegularExpression sha(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    // A missing or malformed digest does not fail the parse: the version can still be reported,
    // but its download is refused. Lower case matches what FileSha256() gives.
    if (sha.match(field(5)).hasMatch())
        info.archiveSha256 = field(5).toLower().toLatin1();

    if (!leadingVersion().match(info.newVersion).hasMatch() || !IsSafeServerName(info.applicationName))
        return std::nullopt;
    if (!info.versionNotesFile.isEmpty() && !IsSafeServerName(info.versionNotesFile))
        return std::nullopt;
    return info;
}
