#include "services/desktop/report_mailer.h"

#include "services/global_methods.h"
#include "services/safe_files.h"
#include "services/thread_name.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include "services/curl_library.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace ErrorReporter {

struct ReportMailer::Job {
    std::atomic<bool> abort { false };
    // Guards multi's end against a wake-up from the main thread, and an event
    // being handed to the context against close(): once close() has set
    // abort under it, no event is posted to a context that may be gone.
    std::mutex lock;
    CURLM* multi = nullptr; // the worker's; it cleans it up when it ends
    QObject* context = nullptr;
    ReportMailer::Events events;

    // Read and written by the worker thread only, once it has started.
    std::string url;
    std::string username;
    std::string password;
    std::string mailFrom;
    std::string mailTo;
    std::string caFile;
    QByteArray message;
    qsizetype readPosition = 0;
    qint64 lastSent = 0;
    bool greeted = false;
    QByteArray partialLine;
    bool replyOpen = false;
    QString replyText;
    // The last refusal (a reply of 400 or more) not yet followed by a
    // successful reply; the farewell to QUIT does not count, since libcurl
    // says goodbye after a refusal too.
    int refusalCode = 0;
    QString refusalText;
};

namespace {

constexpr long kConnectTimeoutSeconds = 30;
// A hard bound on the whole exchange; the report window's own time-out
// (no progress for 10 seconds) normally ends a stalled send long before.
constexpr long kTransferTimeoutSeconds = 300;
constexpr int kPollMs = 1000;
constexpr int kQuotedPrintableWidth = 76;

bool wellFormedAddress(const QString& address)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^\s<>,;:"()\[\]\\@]+@[A-Za-z0-9.-]+$)"));
    return pattern.match(address).hasMatch();
}

bool wellFormedHost(const QString& host)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^([A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\])$)"));
    return pattern.match(host).hasMatch();
}

// Posts an event of the job to its context's thread; dropped once the job
// has been closed or replaced.
template <class F> void post(const std::shared_ptr<ReportMailer::Job>& job, F event)
{
    const std::lock_guard<std::mutex> guard(job->lock);
    if (job->abort)
        return;
    QMetaObject::invokeMethod(
        job->context,
        [job, event = std::move(event)]() {
            if (!job->abort)
                event();
        },
        Qt::QueuedConnection);
}

size_t readMessage(char* buffer, size_t size, size_t count, void* data)
{
    auto* job = static_cast<ReportMailer::Job*>(data);
    const qsizetype left = job->message.size() - job->readPosition;
    const qsizetype n = std::min<qsizetype>(left, static_cast<qsizetype>(size * count));
    std::memcpy(buffer, job->message.constData() + job->readPosition, static_cast<size_t>(n));
    job->readPosition += n;
    return static_cast<size_t>(n);
}

// A reply line from the server: "250-..." continues a reply, "250 ..." ends it.
void serverLine(const std::shared_ptr<ReportMailer::Job>& job, const QString& line)
{
    if (line.size() < 3 || !line.at(0).isDigit() || !line.at(1).isDigit() || !line.at(2).isDigit())
        return;
    if (!job->replyOpen) {
        job->replyText.clear();
        job->replyOpen = true;
    }
    const QString text = line.mid(4).trimmed();
    if (!text.isEmpty())
        job->replyText += (job->replyText.isEmpty() ? QString() : QStringLiteral(" ")) + text;
    if (line.size() > 3 && line.at(3) == u'-')
        return;
    job->replyOpen = false;
    const int code = line.left(3).toInt();
    if (code >= 400) {
        job->refusalCode = code;
        job->refusalText = job->replyText;
    } else if (code != 221) {
        job->refusalCode = 0;
        job->refusalText.clear();
    }
    if (!job->greeted) {
        job->greeted = true;
        const auto connected = job->events.connected;
        if (connected)
            post(job, connected);
    }
}

// Only what the server says is looked at; what the client sends (the login
// among it) is never read, kept or logged.
int watchServer(CURL*, curl_infotype type, char* data, size_t size, void* userData)
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    const auto& job = *static_cast<std::shared_ptr<ReportMailer::Job>*>(userData);
    job->partialLine.append(data, static_cast<qsizetype>(size));
    for (qsizetype end = job->partialLine.indexOf('\n'); end >= 0; end = job->partialLine.indexOf('\n')) {
        const QByteArray line = job->partialLine.left(end);
        job->partialLine.remove(0, end + 1);
        serverLine(job, QString::fromUtf8(line).trimmed());
    }
    return 0;
}

int watchProgress(void* userData, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent)
{
    const auto& job = *static_cast<std::shared_ptr<ReportMailer::Job>*>(userData);
    if (job->abort)
        return 1; // ends the transfer
    if (sent > job->lastSent) {
        job->lastSent = sent;
        const auto progress = job->events.progress;
        const qint64 left = std::max<qint64>(total - sent, 0);
        if (progress)
            post(job, [progress, sent = static_cast<qint64>(sent), left] { progress(sent, left); });
    }
    return 0;
}

void runJob(std::shared_ptr<ReportMailer::Job> job)
{
    CURL* easy = CurlLibrary::easyInit();
    if (easy == nullptr) {
        {
            const std::lock_guard<std::mutex> guard(job->lock);
            CurlLibrary::multiCleanup(job->multi);
            job->multi = nullptr;
        }
        const auto sendError = job->events.sendError;
        if (sendError)
            post(job, [sendError] { sendError(QStringLiteral("libcurl could not start")); });
        return;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* recipients = CurlLibrary::slistAppend(nullptr, job->mailTo.c_str());

    CurlLibrary::easySetopt(easy, CURLOPT_URL, job->url.c_str());
    CurlLibrary::easySetopt(easy, CURLOPT_PROTOCOLS_STR, "smtp");
    CurlLibrary::easySetopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    CurlLibrary::easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    CurlLibrary::easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job->caFile.empty())
        CurlLibrary::easySetopt(easy, CURLOPT_CAINFO, job->caFile.c_str());
    CurlLibrary::easySetopt(easy, CURLOPT_USERNAME, job->username.c_str());
    CurlLibrary::easySetopt(easy, CURLOPT_PASSWORD, job->password.c_str());
    // libcurl keeps its own copy; ours goes at once.
    std::fill(job->password.begin(), job->password.end(), '\0');
    job->password.clear();
    CurlLibrary::easySetopt(easy, CURLOPT_MAIL_FROM, job->mailFrom.c_str());
    CurlLibrary::easySetopt(easy, CURLOPT_MAIL_RCPT, recipients);
    CurlLibrary::easySetopt(easy, CURLOPT_UPLOAD, 1L);
    CurlLibrary::easySetopt(easy, CURLOPT_READFUNCTION, readMessage);
    CurlLibrary::easySetopt(easy, CURLOPT_READDATA, job.get());
    CurlLibrary::easySetopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(job->message.size()));
    CurlLibrary::easySetopt(easy, CURLOPT_NOPROGRESS, 0L);
    CurlLibrary::easySetopt(easy, CURLOPT_XFERINFOFUNCTION, watchProgress);
    CurlLibrary::easySetopt(easy, CURLOPT_XFERINFODATA, &job);
    // The debug channel is the only way to read the server's replies; the
    // function below replaces libcurl's printing, so nothing is written out.
    CurlLibrary::easySetopt(easy, CURLOPT_VERBOSE, 1L);
    CurlLibrary::easySetopt(easy, CURLOPT_DEBUGFUNCTION, watchServer);
    CurlLibrary::easySetopt(easy, CURLOPT_DEBUGDATA, &job);
    CurlLibrary::easySetopt(easy, CURLOPT_ERRORBUFFER, errorText);
    CurlLibrary::easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    CurlLibrary::easySetopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    CurlLibrary::easySetopt(easy, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);

    CurlLibrary::multiAddHandle(job->multi, easy);
    bool finished = false;
    CURLcode result = CURLE_OK;
    while (!job->abort && !finished) {
        int running = 0;
        if (CurlLibrary::multiPerform(job->multi, &running) != CURLM_OK)
            break;
        int queued = 0;
        while (CURLMsg* m = CurlLibrary::multiInfoRead(job->multi, &queued)) {
            if (m->msg == CURLMSG_DONE) {
                result = m->data.result;
                finished = true;
            }
        }
        if (!finished && running > 0)
            CurlLibrary::multiPoll(job->multi, nullptr, 0, kPollMs, nullptr);
        else if (!finished)
            break;
    }
    CurlLibrary::multiRemoveHandle(job->multi, easy);
    // May still say goodbye to the server and wait for it: the window no
    // longer waits for this thread.
    CurlLibrary::easyCleanup(easy);
    CurlLibrary::slistFreeAll(recipients);
    {
        const std::lock_guard<std::mutex> guard(job->lock);
        CurlLibrary::multiCleanup(job->multi);
        job->multi = nullptr;
    }

    if (job->abort)
        return;
    const ReportMailer::Events& events = job->events;
    if (finished && result == CURLE_OK) {
        if (events.sent)
            post(job, events.sent);
    } else if (finished && job->refusalCode >= 400) {
        const auto serverError = events.serverError;
        if (serverError)
            post(job, [serverError, code = job->refusalCode, text = job->refusalText] { serverError(code, text); });
    } else {
        const QString reason = QString::fromUtf8(
            errorText[0] != '\0' ? errorText : CurlLibrary::easyStrerror(finished ? result : CURLE_FAILED_INIT));
        const auto sendError = events.sendError;
        if (sendError)
            post(job, [sendError, reason] { sendError(reason); });
    }
}

// Soft line breaks keep every encoded line within 76 characters; the bytes
// of UTF-8 text and a blank before a line end are escaped.
QByteArray quotedPrintable(const QByteArray& text)
{
    QByteArray out;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const QByteArray& line = lines.at(l);
        qsizetype width = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line.at(i));
            const bool last = i + 1 == line.size();
            QByteArray piece;
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
                piece = QByteArray(1, static_cast<char>(c));
            else
                piece = '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            if (width + piece.size() > kQuotedPrintableWidth - 1) {
                out += "=\r\n";
                width = 0;
            }
            out += piece;
            width += piece.size();
        }
        if (l + 1 < lines.size())
            out += "\r\n";
    }
    return out;
}

} // namespace

bool ReportAccount::isComplete() const
{
    return wellFormedHost(host) && port >= 1 && port <= 65535 && !username.isEmpty() && !password.isEmpty()
        && !username.contains(u'\n') && !username.contains(u'\r') && wellFormedAddress(from)
        && wellFormedAddress(to);
}

QString ReportAccountFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("GlimWaver/error-report.conf"));
}

ReportAccount LoadReportAccount(const QString& file)
{
    ReportAccount account;
    const QFileInfo info(file);
    if (!info.exists())
        return account;
    // The file holds a password: one that others may read is not used, so
    // the secret never serves from a file left open to the whole machine.
    if (info.permissions()
        & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther)) {
        std::fprintf(stderr, "GlimWaver: %s is readable by others; run chmod 600 on it to use it.\n",
            qPrintable(QDir::toNativeSeparators(file)));
        return account;
    }
    QVariantMap settings;
    const SafeFiles::ReadOutcome read = SafeFiles::ReadSettingsFile(file, settings);
    if (!read.ok()) {
        std::fprintf(stderr, "GlimWaver: %s is not read: %s\n", qPrintable(QDir::toNativeSeparators(file)),
            qPrintable(read.reason));
        return account;
    }
    // QSettings reads an unquoted value with commas as a list.
    const auto text = [&settings](const char* key, const QString& fallback = {}) {
        const QVariant value = settings.value(QStringLiteral("smtp/") + QLatin1String(key), fallback);
        return value.typeId() == QMetaType::QStringList ? value.toStringList().join(u',') : value.toString();
    };
    account.host = text("host").trimmed();
    account.port = settings.value(QStringLiteral("smtp/port"), 587).toInt();
    account.username = text("username").trimmed();
    account.password = text("password");
    account.from = text("from", account.username).trimmed();
    account.to = text("to").trimmed();
    account.caFile = text("ca_file").trimmed();
    return account;
}

QString ReportBody(const QString& comments, const QString& crashText, const QString& state)
{
    const QString eol = GlobalMethods::EndOfLine();
    return QStringLiteral("Comments:") + eol + comments + GlobalMethods::Lines(2) + QStringLiteral("Error Message:")
        + eol + crashText + eol + QStringLiteral("GlimWaver State:") + eol + state;
}

QByteArray ReportMessage(const QString& from, const QString& to, const QString& body, const QDateTime& date)
{
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QByteArray message;
    const auto header = [&message](const char* name, const QString& value) {
        message += name;
        message += ": ";
        message += value.toUtf8();
        message += "\r\n";
    };
    header("Date", date.toString(Qt::RFC2822Date));
    header("From", from);
    header("To", to);
    header("Subject", QStringLiteral("GlimWaver Error Message"));
    header("X-Mailer", QStringLiteral("GlimWaver SMTP"));
    header("MIME-Version", QStringLiteral("1.0"));
    header("Content-Type", QStringLiteral("text/plain; charset=UTF-8"));
    header("Content-Transfer-Encoding", QStringLiteral("quoted-printable"));
    message += "\r\n";
    // libcurl ends the data with the closing dot, and doubles a dot that
    // starts a line.
    message += quotedPrintable(text.toUtf8());
    return message;
}

ReportMailer::ReportMailer(QObject* context, Events events)
    : m_context(context)
    , m_events(std::move(events))
{
}

ReportMailer::~ReportMailer()
{
    close();
}

void ReportMailer::send(const ReportAccount& account, const QString& from, const QByteArray& message)
{
    close();
    // Loaded now, not at start-up; without libcurl the sending fails with
    // that reason.
    CurlLibrary::Load();

    auto job = std::make_shared<Job>();
    job->context = m_context;
    job->events = m_events;
    job->url = QStringLiteral("smtp://%1:%2/localhost").arg(account.host).arg(account.port).toStdString();
    job->username = account.username.toStdString();
    job->password = account.password.toStdString();
    job->mailFrom = (u'<' + from + u'>').toStdString();
    job->mailTo = (u'<' + account.to + u'>').toStdString();
    job->caFile = account.caFile.toStdString();
    job->message = message;
    job->multi = CurlLibrary::multiInit();
    m_job = job;
    m_thread = std::thread([job] {
        nameThisThread("gw-mail");
        runJob(job);
    });
}

void ReportMailer::close()
{
    if (!m_job)
        return;
    {
        const std::lock_guard<std::mutex> guard(m_job->lock);
        m_job->abort = true;
        if (m_job->multi != nullptr)
            CurlLibrary::multiWakeup(m_job->multi);
    }
    // Never joined: ending the transfer can take a second (libcurl's goodbye
    // to a server that does not answer), and the window must not freeze. The
    // worker owns its share of the job and posts nothing once abort is set.
    if (m_thread.joinable())
        m_thread.detach();
    m_job.reset();
}

} // namespace ErrorReporter
