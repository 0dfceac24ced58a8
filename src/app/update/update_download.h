#pragma once

#include "app/update/http_fetch.h"
#include "app/update/update_server.h"
#include "app/update/version_info.h"

#include <QObject>
#include <QString>

// Fetches, checks and unpacks a new version, then installs it on request.
// The steps: the signature of the version-info text ("versionInfo.sig") must
// verify under the server's key, so field 5 (the archive's SHA-256) is the
// maker's; the archive is downloaded into a private staging folder with a
// 30-second no-progress time-out; its SHA-256 must match; its entries are
// screened and it is unpacked. Any failure, and cancel(), deletes the staging
// folder; the running version is never touched until install(). Main thread
// only.
class UpdateDownload : public QObject {
    Q_OBJECT
public:
    explicit UpdateDownload(QObject* parent = nullptr);
    ~UpdateDownload() override; // cancel()

    static constexpr int kStallSeconds = 30;

    // A running or finished download is dropped first.
    void start(const UpdateServer& server, const VersionInfo& info, const QString& dataFolder);
    // Stops the download or drops the unpacked version; no signal follows.
    void cancel();
    bool isReady() const { return m_ready; }
    // Installs the unpacked version (UpdateInstall::Install) and removes the
    // staging folder. Gives the new executable to start; empty when nothing
    // was installed (then the running version stays current).
    QString install();

Q_SIGNALS:
    void progress(qint64 received, qint64 total);
    void extracting();
    void ready();
    // reason is one of "Download Timed Out", "Download failed",
    // "Can't find downloaded file", "Can't unzip downloaded file".
    void failed(const QString& reason);
    // The connection itself failed (libcurl's code); failed("Download
    // failed") follows at once.
    void socketError(int code);

private:
    void fetchArchive();
    void unpack();
    void fail(const QString& reason);
    void failFetch(const HttpFetch::Result& answer);
    void removeStaging();

    HttpFetch m_fetch;
    UpdateServer m_server;
    VersionInfo m_info;
    QString m_dataFolder;
    QString m_staging;
    bool m_ready = false;
};
