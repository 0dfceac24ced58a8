#pragma once

#include <QByteArray>
#include <QString>

// Where the update files live and whom to trust there.
struct UpdateServer {
    QString folder; // the update folder's address, "https://…/Flarelet/", ending in "/"
    QString caFile; // certificates to trust besides the system's: loopback test servers only
    QByteArray publicKey; // the release-signing key

    bool isValid() const { return !folder.isEmpty(); }
    // The address of name inside the folder, name percent-encoded.
    QString url(const QString& name) const;
};

// The update folder when no setting names another.
inline constexpr const char* kDefaultUpdateFolder = "https://www.quenwood.com/Flarelet/";

// "GlimWaver/update.conf" in the user's configuration folder: a QSettings INI
// file whose key server in the group [update] names the update folder.
QString UpdateSettingsFile();

// The update folder from the setting (the default when unset), with the key
// built into the program. Only an https address with a host and without a
// user name or password is taken; anything else gives an invalid server, so
// nothing is requested. So does a settings file that is there but is not
// read (a FIFO, a device, far too large, not permitted; read through
// SafeFiles::ReadSettingsFile), which the user is told of. Main thread only.
UpdateServer ConfiguredUpdateServer(const QString& settingsFile = UpdateSettingsFile());

// For tests only: an update folder on a loopback HTTPS server (127.0.0.1,
// ::1 or localhost, nothing else), trusting the test's own certificate and
// signing key. Any other host gives an invalid server.
UpdateServer LoopbackTestServer(const QString& folder, const QString& caFile, const QByteArray& publicKey);
