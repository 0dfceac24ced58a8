/*
 * Wraps file and other URLs, and finds the program's resources below an installation folder. Both
 * classes keep a QUrl in the base class's QVariant; a constructor that cannot accept its input
 * leaves that empty and lets the closing AssertValidObject raise. The main bundle's folder is
 * worked out by the default constructor and kept in mainRoot, which isMain compares against, so no
 * bundle counts as main until a default one has been made. Resource lookups first test the names,
 * then have insideResources resolve the path on disk.
 */
#include "platform/foundation/cf_bundle.h"

#include "services/file_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The folder that holds the program's data folder, share/glimwaver.
QString mainBundleRoot()
{
    const QString data = GlobalMethods::InstalledData();
    if (data.isEmpty())
        return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    // Two levels up from the data folder: /opt/x/share/glimwaver gives /opt/x.
    return QDir(data + QStringLiteral("/../..")).canonicalPath();
}

QString& mainRoot()
{
    // Shared by all bundles and empty until the default constructor fills it; an empty result is
    // worked out again next time.
    static QString root;
    return root;
}

} // namespace

CFURL::CFURL(const QString& path, int pathStyle, bool isDirectory)
{
    if (pathStyle == 0 && !path.isEmpty()) {
        // The disk is not consulted, so the path need not exist. In the folder /home/u, "a/../b"
        // becomes /home/u/b.
        QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
        // cleanPath drops a trailing slash, so a folder gets it back here; "/" already ends in one
        // and must not get a second.
        if (isDirectory && !absolute.endsWith(u'/'))
            absolute += u'/';
        pCFObjectRef = QUrl::fromLocalFile(absolute);
    }
    AssertValidObject("Constructor", "CFURL");
}

CFURL::CFURL(const CFString& path, int pathStyle, bool isDirectory)
    : CFURL(path.Value(), pathStyle, isDirectory)
{
}

CFURL::CFURL(const QUrl& url)
{
    // Any valid scheme is accepted, which is why GetFSRef and the bundle constructor ask for a
    // local file themselves.
    if (url.isValid())
        pCFObjectRef = url;
    AssertValidObject("Constructor", "CFURL");
}

CFURL CFURL::FromFolderItem(const QString& item)
{
    const QFileInfo info(item);
    // exists() follows links, so a link whose target is gone is refused too.
    if (item.isEmpty() || !info.exists())
        throw CFNilObjectException(QStringLiteral("Constructor"), QStringLiteral("CFURL"));
    return CFURL(info.absoluteFilePath(), 0, info.isDir());
}

QUrl CFURL::Value() const
{
    AssertValidObject("Value", "CFURL");
    return pCFObjectRef.toUrl();
}

std::optional<QString> CFURL::GetFSRef() const
{
    AssertValidObject("GetFSRef", "CFURL");
    const QUrl url = pCFObjectRef.toUrl();
    if (!url.isLocalFile())
        return std::nullopt;
    // canonicalFilePath is empty for a path that does not exist, so this one call both resolves
    // links and tests for existence.
    const QString canonical = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    return canonical;
}

std::unique_ptr<CFString> CFURL::GetString() const
{
    AssertValidObject("GetString", "CFURL");
    return std::make_unique<CFString>(pCFObjectRef.toUrl().toString());
}

QString CFURL::GetFolderItem() const
{
    const auto ref = GetFSRef();
    if (!ref)
        throw NilObjectException();
    return *ref;
}

CFBundle::CFBundle()
{
    if (mainRoot().isEmpty())
        mainRoot() = mainBundleRoot();
    pCFObjectRef = QUrl::fromLocalFile(mainRoot());
}

// A URL that is not a local file is passed on as the empty text, which the folder constructor
// refuses.
CFBundle::CFBundle(const CFURL& url)
    : CFBundle(url.Value().isLocalFile() ? url.Value().toLocalFile() : QString())
{
}

CFBundle::CFBundle(const QString& folder)
{
    const QFileInfo info(folder);
    // The canonical path is stored because isMain compares plain text: a folder reached through a
    // link still matches if it resolves to the same root.
    if (!folder.isEmpty() && info.isDir())
        pCFObjectRef = QUrl::fromLocalFile(info.canonicalFilePath());
    AssertValidObject("Constructor", "CFBundle");
}

CFBundle::CFBundle(const CFString* identifier)
{
    if (identifier == nullptr)
        throw CFNilObjectException(QStringLiteral("Constructor"), QStringLiteral("CFBundle"));
    identifier->AssertValidObject("Constructor", "CFBundle");
    // Any other identifier leaves this object without a value, so the assertion below raises.
    if (identifier->Value() == QLatin1String(kMainIdentifier))
        *this = CFBundle();
    AssertValidObject("Constructor", "CFBundle");
}

QString CFBundle::root(const char* methodName) const
{
    AssertValidObject(methodName, "CFBundle");
    return pCFObjectRef.toUrl().toLocalFile();
}

bool CFBundle::isMain() const
{
    return !mainRoot().isEmpty() && pCFObjectRef.toUrl().toLocalFile() == mainRoot();
}

bool CFBundle::isPlainName(const QString& name)
{
    // A NUL is refused because system calls would end the path there and open a different name
    // from the one tested.
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".")
        && name != QLatin1String("..") && !name.contains(QChar(0));
}

QString CFBundle::GetLocation() const
{
    const QString location = root("GetLocation");
    // The folder was there at construction but may have been removed since, so the disk is asked
    // again.
    if (!QFileInfo(location).isDir())
        throw NilObjectException();
    return location;
}

QString CFBundle::GetResourceFolder() const
{
    // root would raise for a bundle without a value; this test makes the answer the empty text
    // instead.
    if (!pCFObjectRef.isValid())
        return {};
    const QFileInfo resources(root("GetResourceFolder") + QStringLiteral("/share/glimwaver"));
    return resources.isDir() ? resources.canonicalFilePath() : QString();
}

QString CFBundle::GetExecutable() const
{
    if (!pCFObjectRef.isValid() || !isMain())
        return {};
    return QCoreApplication::applicationFilePath();
}

QString CFBundle::GetAuxiliaryExecutable(const QString& name) const
{
    if (!pCFObjectRef.isValid() || !isPlainName(name))
        return {};
    // A plain name has no "/", so the joined path names an entry directly in bin.
    const QFileInfo program(root("GetAuxiliaryExecutable") + QStringLiteral("/bin/") + name);
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}

bool CFBundle::insideResources(const QString& path) const
{
    const QString resources = GetResourceFolder();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The added "/" keeps out siblings that share the prefix, such as share/glimwaver-old. It also
    // makes the answer false for the resource folder itself, and a path that does not exist is
    // false as well.
    return !resources.isEmpty() && !canonical.isEmpty() && canonical.startsWith(resources + u'/');
}

QString CFBundle::GetNamedResource(const QString& name, const QString& type, const QString& subFolder) const
{
    AssertValidObject("GetNamedResourceInDirectory", "CFBundle");
    const QString resources = GetResourceFolder();
    const QString fileName = type.isEmpty() ? name : name + u'.' + type;
    // The name is tested on its own as well as joined: an empty name with type "png" would give
    // ".png", which passes as a plain name.
    if (!resources.isEmpty() && isPlainName(name) && (type.isEmpty() || isPlainName(fileName))
        && (subFolder.isEmpty() || isPlainName(subFolder))) {
        const QString folder = subFolder.isEmpty() ? resources : resources + u'/' + subFolder;
        const QString path = folder + u'/' + fileName;
        // Plain names can still be links, so the resolved path decides; a missing file fails here
        // too and reaches the exception below.
        if (insideResources(path))
            return QFileInfo(path).canonicalFilePath();
    }
    throw CFNilObjectException(QStringLiteral("Constructor"), QStringLiteral("CFObject"));
}

QStringList CFBundle::GetResourcesOfType(const QString& type, const QString& subFolder) const
{
    AssertValidObject("GetResourcesOfType", "CFBundle");
    const QString resources = GetResourceFolder();
    if (resources.isEmpty() || (!subFolder.isEmpty() && !isPlainName(subFolder)))
        return {};
    const QString folder = subFolder.isEmpty() ? resources : resources + u'/' + subFolder;
    // The resource folder never counts as inside itself, so only a subfolder is held to this test.
    if (!insideResources(folder + QStringLiteral("/.")) && !subFolder.isEmpty())
        return {};
    const QString suffix = u'.' + type;
    QStringList items;
    // Folders and hidden entries are listed too, so an item can be a folder, and a file named just
    // ".txt" matches type "txt".
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().endsWith(suffix, Qt::CaseInsensitive) && insideResources(entry.filePath()))
            items.append(entry.absoluteFilePath());
    }
    return items;
}

std::optional<QString> CFBundle::GetLocalizedString(
    const QString& key, const QString& value, const QString& table) const
{
    // isNull, not isEmpty: a key or table that is empty but not null still gets an answer.
    if (key.isNull() || table.isNull() || !pCFObjectRef.isValid())
        return std::nullopt;
    return value.isEmpty() ? key : value;
}

QString CFBundle::GetDevelopmentRegion() const
{
    AssertValidObject("GetDevelopmentRegion", "CFBundle");
    return isMain() ? QStringLiteral("en") : QString();
}

QString CFBundle::GetIdentifier() const
{
    AssertValidObject("GetIdentifier", "CFBundle");
    return isMain() ? QString::fromLatin1(kMainIdentifier) : QString();
}
