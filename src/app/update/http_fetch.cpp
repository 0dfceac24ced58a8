#include "app/update/http_fetch.h"

#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <thread>

struct HttpFetch::Job {
    Request request;
    Progress progress;
    Done done;
    QPointer<QObject> context;
    std::atomic<bool> current { true };
    std::atomic<bool> finished { false };
    QByteArray body;
    std::unique_ptr<QFile> file;
    qint64 received = 0;
    bool tooLong = false;
    bool writeFailed = false;
    qint64 lastReported = -1;
    std::mutex lock; // guards multi against cancel()'s wake-up
    CURLM* multi = nullptr;
    std::thread worker;
};

namespace {

using Job = HttpFetch::Job;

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

size_t receive(char* data, size_t size, size_t count, void* userData)
{
    auto& job = *static_cast<Job*>(userData);
    const qint64 bytes = static_cast<qint64>(size * count);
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
    const auto& job = *static_cast<std::shared_ptr<Job>*>(userData);
    if (!job->current)
        return 1; // ends the transfer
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
    CURLM* multi = curl_multi_init();
    if (multi == nullptr)
        return CURLE_OUT_OF_MEMORY;
    {
        const std::lock_guard<std::mutex> guard(job.lock);
        job.multi = multi;
    }
    curl_multi_add_handle(multi, easy);
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (job.current) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        int queued = 0;
        bool done = false;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
                done = true;
            }
        }
        if (done || running == 0)
            break;
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
            break;
    }
    curl_multi_remove_handle(multi, easy);
    {
        const std::lock_guard<std::mutex> guard(job.lock);
        job.multi = nullptr;
    }
    curl_multi_cleanup(multi);
    return code;
}

void run(std::shared_ptr<Job> job)
{
    HttpFetch::Result result;
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        result.error = QStringLiteral("libcurl could not start");
    } else {
        char errorText[CURL_ERROR_SIZE] = {};
        const QByteArray url = job->request.url.toUtf8();
        const QByteArray caFile = QFile::encodeName(job->request.caFile);
        curl_easy_setopt(easy, CURLOPT_URL, url.constData());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, receive);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, job.get());
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, watchProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &job);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "GlimWaver/4.9.9.6");
        if (job->request.timeoutSeconds > 0) {
            curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(job->request.timeoutSeconds));
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(job->request.timeoutSeconds));
        }
        if (job->request.stallSeconds > 0) {
            // Less than one byte a second over the whole span: no progress at all.
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(job->request.stallSeconds));
            if (job->request.timeoutSeconds <= 0)
                curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(job->request.stallSeconds));
        }
        const CURLcode code = perform(*job, easy);
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
        curl_easy_cleanup(easy);
        if (job->file) {
            if (!job->file->flush())
                job->writeFailed = true;
            job->file->close();
        }
        result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        if (code != CURLE_OK && !result.timedOut && !job->tooLong && !job->writeFailed)
            result.transportError = static_cast<int>(code);
        result.ok = code == CURLE_OK && result.status == 200 && !job->tooLong && !job->writeFailed;
        if (!result.ok) {
            if (job->tooLong)
                result.error = QStringLiteral("the answer is longer than expected");
            else if (job->writeFailed)
                result.error = QStringLiteral("the download could not be written");
            else if (code != CURLE_OK)
                result.error = QString::fromUtf8(errorText[0] != 0 ? errorText : curl_easy_strerror(code));
            else
                result.error = QStringLiteral("HTTP status %1").arg(result.status);
        }
        if (job->file == nullptr && result.ok)
            result.body = std::move(job->body);
    }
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
    // On the first fetch, not when the fetcher is made: starting libcurl
    // starts OpenSSL (its configuration, error texts, providers), a few MB
    // a session that never looks for an update should not carry. Here, on
    // the caller's thread, before any worker uses libcurl.
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    cancel();
    auto job = std::make_shared<Job>();
    job->request = request;
    job->progress = std::move(progress);
    job->context = m_context;
    if (!request.toFile.isEmpty()) {
        job->file = std::make_unique<QFile>(request.toFile);
        if (!job->file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            Result failed;
            failed.error = QStringLiteral("the download file could not be created");
            job->finished = true;
            m_job = job;
            post(job, [done = std::move(done), failed] { done(failed); });
            return;
        }
    }
    job->done = std::move(done);
    m_job = job;
    job->worker = std::thread(run, job);
}

void HttpFetch::cancel()
{
    if (!m_job)
        return;
    m_job->current = false;
    {
        const std::lock_guard<std::mutex> guard(m_job->lock);
        if (m_job->multi != nullptr)
            curl_multi_wakeup(m_job->multi);
    }
    if (m_job->worker.joinable())
        m_job->worker.join();
    m_job.reset();
}

bool HttpFetch::running() const
{
    return m_job && !m_job->finished;
}
