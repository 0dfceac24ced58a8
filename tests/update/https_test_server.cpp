/*
 * Serves canned answers over HTTPS on the loopback interface so that a test can download without a
 * network. The constructor opens the port and starts a thread, which accepts connections one after
 * the other and looks up each requested path. The test's thread sets answers and reads the list of
 * requests while the server runs, so both are guarded by m_mutex. The destructor raises m_stop and
 * waits for the thread, whose loops check that flag between short waits.
 */
#include "https_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <chrono>
#include <csignal>

namespace {

// The longest single wait for input, and so roughly how long the loops take to notice m_stop.
constexpr int kPollMs = 50;
constexpr auto kStallLimit = std::chrono::seconds(60);

// False on a timeout and also when poll itself fails.
bool readable(int fd, int ms)
{
    pollfd p { fd, POLLIN, 0 };
    return ::poll(&p, 1, ms) > 0;
}

} // namespace

HttpsTestServer::HttpsTestServer(const TestCertificate& certificate)
    : m_certificate(certificate)
{
    // A client that cancels closes the connection while the answer is being
    // written; that write must fail, not end the test process.
    ::signal(SIGPIPE, SIG_IGN);
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, and getsockname below reads back which it was. If a
    // step fails, no thread is started.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 8) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

HttpsTestServer::~HttpsTestServer()
{
    m_stop = true;
    // The thread polls the listener, so it has to finish before the socket is closed.
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

QString HttpsTestServer::folder() const
{
    return QStringLiteral("https://127.0.0.1:%1/Flarelet/").arg(m_port);
}

// The path is compared in full with the one in the request line, such as "/Flarelet/file". A
// second call for a path replaces its answer.
void HttpsTestServer::serve(const QString& path, const Answer& answer)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_answers[path] = answer;
}

QStringList HttpsTestServer::requested() const
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_requested;
}

void HttpsTestServer::run()
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr
        || SSL_CTX_use_certificate_file(context, m_certificate.certificateFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_use_PrivateKey_file(context, m_certificate.keyFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(context);
        return;
    }
    while (!m_stop) {
        if (!readable(m_listener, kPollMs))
            continue;
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        // Handled on this same thread, so a stalled answer keeps later clients waiting.
        answer(fd, context);
        ::close(fd);
    }
    SSL_CTX_free(context);
}

void HttpsTestServer::answer(int fd, void* contextHandle)
{
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(contextHandle));
    SSL_set_fd(ssl, fd);
    QByteArray request;
    bool ok = SSL_accept(ssl) == 1;
    // Reads to the blank line that ends the headers. The size is checked before each read, so a
    // request can reach 16383 + 4096 = 20479 bytes at most.
    while (ok && !request.contains("\r\n\r\n") && request.size() < 16384 && !m_stop) {
        char buffer[4096];
        const int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got <= 0)
            ok = false;
        else
            request.append(buffer, got);
    }
    if (ok) {
        // "GET /Flarelet/file HTTP/1.1" gives the path as its second word. A shorter line gives an
        // empty path, which is logged too.
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        const QString path = words.size() >= 2 ? QString::fromLatin1(words.at(1)) : QString();
        Answer found;
        found.status = 404;
        found.body = "<html>GlimWaver: not found</html>";
        {
            // Held just for the log entry and the copy of the answer, so a slow or stalled write
            // never blocks serve() or requested().
            const std::lock_guard<std::mutex> guard(m_mutex);
            m_requested.append(path);
            const auto it = m_answers.find(path);
            if (it != m_answers.end())
                found = it->second;
        }
        QByteArray response = "HTTP/1.1 " + QByteArray::number(found.status) + " X\r\nContent-Length: "
            + QByteArray::number(found.body.size()) + "\r\nConnection: close\r\n\r\n";
        // The length announced above still counts the body, so a client of a stalled answer goes
        // on waiting for bytes that do not come.
        if (!found.stall)
            response += found.body;
        SSL_write(ssl, response.constData(), static_cast<int>(response.size()));
        if (found.stall) {
            // Nothing more until the client hangs up or the test ends.
            const auto deadline = std::chrono::steady_clock::now() + kStallLimit;
            while (!m_stop && std::chrono::steady_clock::now() < deadline) {
                // A client that hangs up makes the socket readable too, and the read then returns
                // 0 or less and ends the wait.
                if (readable(fd, kPollMs)) {
                    char scratch[256];
                    if (SSL_read(ssl, scratch, sizeof scratch) <= 0)
                        break;
                }
            }
        } else {
            SSL_shutdown(ssl);
        }
    }
    SSL_free(ssl);
}
