/*
 * Carries out one HTTPS request at a time on a worker thread and brings progress and outcome back
 * to the context's event loop. start() fills a Job that the fetcher, the worker and the queued
 * calls share. run() sets up the libcurl handle and judges the outcome, while perform() drives the
 * transfer, during which libcurl calls receive() and watchProgress(). cancel() clears the job's
 * current flag, which ends the transfer and silences calls already queued, then waits for the
 * worker before letting the job go.
 */
#include "app/update/http_fetch.h"

#include "services/thread_name.h"
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "services/curl_library.h"

#include <atomic>
#include <mutex>
#include <thread>

struct HttpFetch::Job {
    Request request;
    Progress progress;
    Done done;
    QPointer<QObject> context;
    // Cleared by cancel() and not set again; the worker reads it to stop, queued calls read it
    // before they run.
    std::atomic<bool> current { true };
    std::atomic<bool> finished { false };
    QByteArray body;
    std::unique_ptr<QFile> file;
    qint64 received = 0;
    // libcurl reports both of receive()'s refusals as the same write error, so these two flags
    // keep which one it was.
    bool tooLong = false;
    bool writeFailed = false;
    qint64 lastReported = -1;
    std::mutex lock; // guards multi against cancel()'s wake-up
    CURLM* multi = nullptr;
    std::thread worker;
};

namespace {

using Job = HttpFetch::Job;

// The queued call holds the job, which keeps it alive after the fetcher has let it go. The flag is
// tested at delivery because cancel() may come between queueing and delivery.
void post(const std::shared_ptr<Job>& job, std::function<void()> call)
{
    QObject* context = job->context.data();
    if (context == nullptr)
        return;
    QMetaObject::invokeMethod(
        context,
        [job, call = std::move(call)] {
            if (job->current)
                call();
        },
        Qt::QueuedConnection);
}

// Called by libcurl on the worker; returning a count other than the one offered makes it fail the
// transfer.
size_t receive(char* data, size_t size, size_t count, void* userData)
{
    auto& job = *static_cast<Job*>(userData);
    const qint64 bytes = static_cast<qint64>(size * count);
    // Tested before storing: with maxBytes 100 and 90 received, a piece of 10 is taken, but one of
    // 20 ends the transfer with 90 stored. Zero means no limit.
    if (job.request.maxBytes > 0 && job.received + bytes > job.request.maxBytes) {
        job.tooLong = true;
        return 0;
    }
    job.received += bytes;
    if (job.file) {
        if (job.file->write(data, bytes) != bytes) {
            job.writeFailed = true;
            return 0;
        }
    } else {
        job.body.append(data, bytes);
    }
    return size * count;
}

int watchProgress(void* userData, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    // run() passes the address of its shared pointer, not of the Job, since post() needs shared
    // ownership.
    const auto& job = *static_cast<std::shared_ptr<Job>*>(userData);
    if (!job->current)
        return 1; // ends the transfer
    // libcurl also calls this when nothing has moved: counts of 0, 0, 4096, 4096, 9000 queue two
    // reports, for 4096 and 9000.
    if (job->progress && received != job->lastReported && received > 0) {
        job->lastReported = received;
        const auto progress = job->progress;
        post(job, [progress, received = static_cast<qint64>(received), total = static_cast<qint64>(total)] {
            progress(received, total);
        });
    }
    return 0;
}

// Runs the transfer on a multi handle, so cancel() can wake the wait at
// once instead of waiting for the next progress call.
CURLcode perform(Job& job, CURL* easy)
{
    CURLM* multi = CurlLibrary::multiInit();
    if (multi == nullptr)
        return CURLE_OUT_OF_MEMORY;
    {
        // The handle is published before the loop tests current, and cancel() clears current
        // before it looks for the handle. Whichever comes first, the loop sees the flag or is
        // woken.
        const std::lock_guard<std::mutex> guard(job.lock);
        job.multi = multi;
    }
    CurlLibrary::multiAddHandle(multi, easy);
    // This code stands when the loop ends without a completion message, through cancel() or a
    // failing multi call.
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (job.current) {
        if (CurlLibrary::multiPerform(multi, &running) != CURLM_OK)
            break;
        int queued = 0;
        bool done = false;
        while (CURLMsg* message = CurlLibrary::multiInfoRead(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
                done = true;
            }
        }
        if (done || running == 0)
            break;
        if (CurlLibrary::multiPoll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
            break;
    }
    CurlLibrary::multiRemoveHandle(multi, easy);
    {
        // Withdrawn under the lock before the cleanup, so that cancel() cannot wake a handle
        // already freed.
        const std::lock_guard<std::mutex> guard(job.lock);
        job.multi = nullptr;
    }
    CurlLibrary::multiCleanup(multi);
    return code;
}

void run(std::shared_ptr<Job> job)
{
    HttpFetch::Result result;
    CURL* easy = CurlLibrary::easyInit();
    if (easy == nullptr) {
        result.error = QStringLiteral("libcurl could not start");
    } else {
        char errorText[CURL_ERROR_SIZE] = {};
        const QByteArray url = job->request.url.toUtf8();
        const QByteArray caFile = QFile::encodeName(job->request.caFile);
        CurlLibrary::easySetopt(easy, CURLOPT_URL, url.constData());
        CurlLibrary::easySetopt(easy, CURLOPT_PROTOCOLS_STR, "https");
        CurlLibrary::easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        CurlLibrary::easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        CurlLibrary::easySetopt(easy, CURLOPT_MAXREDIRS, 5L);
        CurlLibrary::easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        CurlLibrary::easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty())
            CurlLibrary::easySetopt(easy, CURLOPT_CAINFO, caFile.constData());
        CurlLibrary::easySetopt(easy, CURLOPT_WRITEFUNCTION, receive);
        CurlLibrary::easySetopt(easy, CURLOPT_WRITEDATA, job.get());
        CurlLibrary::easySetopt(easy, CURLOPT_NOPROGRESS, 0L);
        CurlLibrary::easySetopt(easy, CURLOPT_XFERINFOFUNCTION, watchProgress);
        CurlLibrary::easySetopt(easy, CURLOPT_XFERINFODATA, &job);
        CurlLibrary::easySetopt(easy, CURLOPT_ERRORBUFFER, errorText);
        // Keeps libcurl from using signals for its timeouts, which would not suit a transfer on a
        // worker thread.
        CurlLibrary::easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
        CurlLibrary::easySetopt(easy, CURLOPT_USERAGENT, "GlimWaver/4.9.9.6");
        if (job->request.timeoutSeconds > 0) {
            CurlLibrary::easySetopt(easy, CURLOPT_TIMEOUT, static_cast<long>(job->request.timeoutSeconds));
            CurlLibrary::easySetopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(job->request.timeoutSeconds));
        }
        if (job->request.stallSeconds > 0) {
            // Less than one byte a second over the whole span: no progress at all.
            CurlLibrary::easySetopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            CurlLibrary::easySetopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(job->request.stallSeconds));
            // With stallSeconds 60 and no overall timeout, connecting may take 60 seconds;
            // otherwise libcurl's own default would apply.
            if (job->request.timeoutSeconds <= 0)
                CurlLibrary::easySetopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(job->request.stallSeconds));
        }
        const CURLcode code = perform(*job, easy);
        CurlLibrary::easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
        CurlLibrary::easyCleanup(easy);
        if (job->file) {
            // QFile buffers its writes, so a full disk may show only here; the outcome must be
            // judged after this.
            if (!job->file->flush())
                job->writeFailed = true;
            job->file->close();
        }
        result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        // Timeouts and refused or failed writes have their own flags, so they are not counted as
        // failures of the exchange.
        if (code != CURLE_OK && !result.timedOut && !job->tooLong && !job->writeFailed)
            result.transportError = static_cast<int>(code);
        result.ok = code == CURLE_OK && result.status == 200 && !job->tooLong && !job->writeFailed;
        if (!result.ok) {
            // The flags go first because a refusal in receive() leaves an error code too. A 404
            // that arrived whole has CURLE_OK and reaches the last branch, as "HTTP status 404".
            if (job->tooLong)
                result.error = QStringLiteral("the answer is longer than expected");
            else if (job->writeFailed)
                result.error = QStringLiteral("the download could not be written");
            else if (code != CURLE_OK)
                result.error = QString::fromUtf8(errorText[0] != 0 ? errorText : CurlLibrary::easyStrerror(code));
            else
                result.error = QStringLiteral("HTTP status %1").arg(result.status);
        }
        if (job->file == nullptr && result.ok)
            result.body = std::move(job->body);
    }
    // Set before the callback is queued, so that running() is already false when it runs.
    job->finished = true;
    const auto done = job->done;
    if (done)
        post(job, [done, result] { done(result); });
}

} // namespace

HttpFetch::HttpFetch(QObject* context)
    : m_context(context)
{
}

HttpFetch::~HttpFetch()
{
    cancel();
}

void HttpFetch::start(const Request& request, Progress progress, Done done)
{
    // On the first fetch, not when the fetcher is made: libcurl and what it
    // starts (OpenSSL's configuration, error texts, providers) are a few MB
    // a session that never looks for an update should not carry. Here, on
    // the caller's thread, before any worker uses libcurl. Without libcurl
    // the transfer fails, as any other that cannot start.
    CurlLibrary::Load();
    cancel();
    auto job = std::make_shared<Job>();
    job->request = request;
    job->progress = std::move(progress);
    job->context = m_context;
    if (!request.toFile.isEmpty()) {
        job->file = std::make_unique<QFile>(request.toFile);
        // NewOnly makes this fail when the file already exists, so nothing is overwritten.
        if (!job->file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            Result failed;
            failed.error = QStringLiteral("the download file could not be created");
            job->finished = true;
            // Kept although it has no worker, so that cancel() can still silence the queued
            // failure.
            m_job = job;
            post(job, [done = std::move(done), failed] { done(failed); });
            return;
        }
    }
    job->done = std::move(done);
    m_job = job;
    job->worker = std::thread([job] {
        nameThisThread("gw-http");
        run(job);
    });
}

void HttpFetch::cancel()
{
    if (!m_job)
        return;
    m_job->current = false;
    {
        const std::lock_guard<std::mutex> guard(m_job->lock);
        if (m_job->multi != nullptr)
            CurlLibrary::multiWakeup(m_job->multi);
    }
    // There is no thread to join when the file could not be created. Otherwise the join must
    // precede the reset, since destroying a joinable std::thread ends the program.
    if (m_job->worker.joinable())
        m_job->worker.join();
    m_job.reset();
}

bool HttpFetch::running() const
{
    return m_job && !m_job->finished;
}
