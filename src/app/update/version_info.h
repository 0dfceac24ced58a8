#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The update server's version-info text: fields separated by ";",
//   1 the newest version, dotted numbers ("4.9.9.7", "5.0.1 beta"),
//   2 the application name, which names the archive (name + ".zip"),
//   3 the file name of the release notes,
//   4 the systems the new version runs on (may be empty),
//   5 the SHA-256 of the archive, 64 hexadecimal digits.
// Further fields are ignored. The text as received is what the release's
// signature ("versionInfo.sig") covers, so it is kept byte for byte.
struct VersionInfo {
    QByteArray text; // the body exactly as it arrived
    QString newVersion;
    QString applicationName;
    QString versionNotesFile; // empty: the release has no notes
    QString OSXcompatibility;
    QByteArray archiveSha256; // lower-case hex; empty when field 5 is missing or malformed

    QString applicationFileNameZipped() const { return applicationName + QStringLiteral(".zip"); }
    // The version as a folder name: the dotted numbers of field 1 only.
    QString versionFolderName() const;
};

// The compatibility text shown when field 4 is empty.
inline constexpr const char* kDefaultCompatibility = "OS X v10.4.11 thru 10.7";
// The largest version-info answer read; a longer one is no version info.
inline constexpr qsizetype kMaxVersionInfoBytes = 16 * 1024;

// True for a name the program will put into an address on the update
// server: 1 to 64 of A-Z, a-z, 0-9, ".", "_" and "-", not "." or ".." alone
// and never holding "..". Server text never becomes a local file name.
bool IsSafeServerName(const QString& name);

// The version info in body, or none when the answer is not one: an HTTP
// status other than 200 (an error page may well name the product), more than
// kMaxVersionInfoBytes, no "GlimWaver" in the text, a first field that does
// not begin with a dotted number, or an application name (or a non-empty notes
// name) that IsSafeServerName refuses. Blanks and line ends around every
// field are trimmed, so the usual final line end stays out of the fields.
std::optional<VersionInfo> ParseVersionInfo(const QByteArray& body, long httpStatus);
