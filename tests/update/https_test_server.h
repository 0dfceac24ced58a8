#pragma once

#include "desktop/fake_smtp_server.h" // MakeTestCertificate

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

// A small HTTPS server on 127.0.0.1 (never another address) for the update
// tests: it answers GET requests from a table of paths, one connection at a
// time, and records the paths asked for. A stalled path sends its headers and
// then nothing until the client goes away or the server stops.
class HttpsTestServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool stall = false;
    };

    explicit HttpsTestServer(const TestCertificate& certificate);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    int port() const { return m_port; }
    // "https://127.0.0.1:<port>/Flarelet/"
    QString folder() const;
    void serve(const QString& path, const Answer& answer);
    QStringList requested() const;

private:
    void run();
    void answer(int fd, void* context);

    TestCertificate m_certificate;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop { false };
    mutable std::mutex m_mutex;
    std::map<QString, Answer> m_answers;
    QStringList m_requested;
    std::thread m_thread;
};
