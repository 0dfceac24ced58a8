#pragma once

#include "app/update/http_fetch.h"
#include "app/update/update_server.h"
#include "app/update/version_info.h"

#include <QObject>

#include <optional>

// What a finished version-info request means for the user.
struct CheckJudgement {
    enum class Outcome {
        Failed, // no answer: time-out, no connection, an empty body ("Update check error!")
        Unavailable, // an answer that is no version info ("Version info unavailable!")
        UpToDate, // the offer is not newer ("You're up to date!")
        Prompt, // newer, and to be offered
        Skipped, // newer, but the user skipped it and the check is automatic
    };
    Outcome outcome = Outcome::Failed;
    std::optional<VersionInfo> info; // for UpToDate, Prompt and Skipped
    bool clearSkip = false; // the program is up to date: the skip flag goes
};

// Judges the answer of a version-info request. A manual check always
// prompts for a newer version; an automatic one stays silent about it while
// the user has skipped a version.
CheckJudgement JudgeCheck(const HttpFetch::Result& answer, bool manual, bool skipVersion);

// One version-info request at a time ("versionInfo.txt" in the update
// folder), off the main thread: 10 seconds for a check from the menu, 5 for
// the automatic one. Main thread only.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    explicit UpdateCheck(QObject* parent = nullptr);

    // Starts a request; a running one is dropped first. Nothing is requested
    // from an invalid server: the check fails at once, through the event loop.
    void start(const UpdateServer& server, bool manual);
    // Stops the request; finished() does not come.
    void cancel();
    bool running() const { return m_fetch.running(); }

    static constexpr int kManualTimeoutSeconds = 10;
    static constexpr int kAutomaticTimeoutSeconds = 5;

Q_SIGNALS:
    void finished(const HttpFetch::Result& answer, bool manual);

private:
    HttpFetch m_fetch;
};

// The release notes ("/Flarelet/" + notes file) as plain text, within 10
// seconds; the text is empty when they cannot be had.
class NotesFetch : public QObject {
    Q_OBJECT
public:
    explicit NotesFetch(QObject* parent = nullptr);
    void start(const UpdateServer& server, const QString& notesFile);
    void cancel() { m_fetch.cancel(); }

    static constexpr int kTimeoutSeconds = 10;
    static constexpr qint64 kMaxBytes = 1024 * 1024;

Q_SIGNALS:
    void finished(const QString& notes);

private:
    HttpFetch m_fetch;
};
