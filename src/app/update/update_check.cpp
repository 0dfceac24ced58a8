/*
 * Asks the update server for its version information and for release notes, and judges what a
 * version answer means for the user. UpdateCheck and NotesFetch each own a fetcher and end a
 * request by emitting finished(), also when the server settings are unusable. JudgeCheck() is
 * separate from the fetching and works only on the answer and the flags it is given.
 */
#include "app/update/update_check.h"

#include "app/update/update_version.h"

#include <QMetaObject>

CheckJudgement JudgeCheck(const HttpFetch::Result& answer, bool manual, bool skipVersion)
{
    CheckJudgement judgement;
    // A 404 counts as an answer and goes on to the parser, but as an empty body with status 0.
    const bool noAnswer = answer.status == 0 || answer.timedOut || (answer.status == 200 && answer.ok && answer.body.isEmpty());
    if (noAnswer)
        return judgement;
    judgement.info = ParseVersionInfo(answer.ok ? answer.body : QByteArray(), answer.ok ? answer.status : 0);
    if (!judgement.info) {
        judgement.outcome = CheckJudgement::Outcome::Unavailable;
        return judgement;
    }
    if (!UpdateVersion::IsNewer(judgement.info->newVersion)) {
        judgement.outcome = CheckJudgement::Outcome::UpToDate;
        judgement.clearSkip = true;
    } else if (skipVersion && !manual) {
        // A skipped version silences automatic checks only; a manual one still prompts.
        judgement.outcome = CheckJudgement::Outcome::Skipped;
    } else {
        judgement.outcome = CheckJudgement::Outcome::Prompt;
    }
    return judgement;
}

UpdateCheck::UpdateCheck(QObject* parent)
    : QObject(parent)
    , m_fetch(this)
{
}

void UpdateCheck::start(const UpdateServer& server, bool manual)
{
    // Comes before the server test, so an earlier answer cannot arrive even when no new fetch
    // follows.
    m_fetch.cancel();
    if (!server.isValid()) {
        // Queued, so that finished() comes after start() has returned, as it does with a real
        // fetch.
        QMetaObject::invokeMethod(
            this, [this, manual] { Q_EMIT finished(HttpFetch::Result {}, manual); }, Qt::QueuedConnection);
        return;
    }
    HttpFetch::Request request;
    request.url = server.url(QStringLiteral("versionInfo.txt"));
    request.caFile = server.caFile;
    request.timeoutSeconds = manual ? kManualTimeoutSeconds : kAutomaticTimeoutSeconds;
    request.maxBytes = kMaxVersionInfoBytes;
    m_fetch.start(request, {}, [this, manual](const HttpFetch::Result& answer) { Q_EMIT finished(answer, manual); });
}

void UpdateCheck::cancel()
{
    m_fetch.cancel();
}

NotesFetch::NotesFetch(QObject* parent)
    : QObject(parent)
    , m_fetch(this)
{
}

void NotesFetch::start(const UpdateServer& server, const QString& notesFile)
{
    if (!server.isValid() || !IsSafeServerName(notesFile)) {
        QMetaObject::invokeMethod(this, [this] { Q_EMIT finished(QString()); }, Qt::QueuedConnection);
        return;
    }
    HttpFetch::Request request;
    request.url = server.url(notesFile);
    request.caFile = server.caFile;
    request.timeoutSeconds = kTimeoutSeconds;
    request.maxBytes = kMaxBytes;
    m_fetch.start(request, {}, [this](const HttpFetch::Result& answer) {
        // An empty string stands for any failure, so listeners cannot tell it from empty notes.
        Q_EMIT finished(answer.ok ? QString::fromUtf8(answer.body) : QString());
    });
}
