#pragma once

#include "platform/foundation/cf_object.h"
#include "platform/foundation/cf_string.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

// URLs as a wrapper over QUrl, and the program's bundle. Folder items are
// paths; the empty text stands for none. Main thread only.
class CFURL : public CFObject {
public:
    // Path style 0 (POSIX) only: a relative path is taken from the current
    // folder. The empty path or another style raises
    // CFNilObjectException("Constructor", "CFURL").
    CFURL(const QString& path, int pathStyle, bool isDirectory);
    CFURL(const CFString& path, int pathStyle, bool isDirectory);
    explicit CFURL(const QUrl& url);
    // The URL of an existing file or folder; one that is not there raises
    // CFNilObjectException("Constructor", "CFURL").
    static CFURL FromFolderItem(const QString& item);

    // The file's canonical path, the stand-in of a file-system reference;
    // none when nothing is there.
    std::optional<QString> GetFSRef() const;
    std::unique_ptr<CFString> GetString() const;
    // The file's path; a URL that names nothing on disk raises
    // NilObjectException.
    QString GetFolderItem() const;
    QUrl Value() const;
};

// A bundle is an installation: a folder whose share/glimwaver holds the
// resources. The main bundle is the one that holds the running program
// (found from the executable's folder, as the build tree or an install), with
// the identifier "com.qnwd.glimwaver". Resource names with "/" or "..", and
// resources that resolve outside the resource folder, are never handed out.
// Nothing in a bundle is ever loaded or run.
class CFBundle : public CFObject {
public:
    static constexpr const char* kMainIdentifier = "com.qnwd.glimwaver";

    // The main bundle.
    CFBundle();
    // The bundle at an existing folder; anything else raises
    // CFNilObjectException("Constructor", "CFBundle").
    explicit CFBundle(const CFURL& url);
    explicit CFBundle(const QString& folder);
    // Only the main bundle's identifier names a bundle; a null or unknown one
    // raises CFNilObjectException("Constructor", "CFBundle").
    explicit CFBundle(const CFString* identifier);

    QString GetLocation() const;
    // The folders: the empty text when the bundle has none. Built-in
    // plug-ins, frameworks and support folders have no counterpart here.
    QString GetResourceFolder() const;
    QString GetExecutable() const;
    QString GetAuxiliaryExecutable(const QString& name) const;
    QString GetBuiltInPlugIns() const { return {}; }
    QString GetPrivateFrameworksFolder() const { return {}; }
    QString GetSharedFrameworksFolder() const { return {}; }
    QString GetSharedSupportFolder() const { return {}; }
    QString GetSupportFolder() const { return {}; }
    QStringList GetPlugins(const QString& /*extension*/ = {}) const { return {}; }

    // The resource name.type in the resource folder or its subFolder; a
    // resource that is not there raises CFNilObjectException("Constructor",
    // "CFObject").
    QString GetNamedResource(const QString& name, const QString& type, const QString& subFolder = {}) const;
    // The items of the resource folder (or its subFolder) whose names end in
    // "." + type, ignoring case, in name order; empty when there are none.
    QStringList GetResourcesOfType(const QString& type, const QString& subFolder = {}) const;
    // There are no string tables: value when given, else key. No key or no
    // table gives none.
    std::optional<QString> GetLocalizedString(
        const QString& key, const QString& value, const QString& table) const;
    QString GetDevelopmentRegion() const;
    QString GetIdentifier() const;

private:
    QString root(const char* methodName) const;
    bool isMain() const;
    // A single, plain file name: no "/", not "." or "..", not empty.
    static bool isPlainName(const QString& name);
    bool insideResources(const QString& path) const;
};
