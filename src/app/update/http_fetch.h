#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QObject;

// One HTTPS GET with libcurl on a worker thread, so the event loop, the sound
// and the timers go on while it waits. Only https is spoken, also after a
// redirect, and the server's certificate and host name are always checked.
// The callbacks run on the context object's thread through its event loop,
// and only for the request that is current: none arrive after cancel(), a
// new start() or the end of the fetch or of its context. Main thread only.
class HttpFetch {
public:
    struct Request {
        QString url;
        QString caFile; // extra certificates to trust; empty: the system's only
        int timeoutSeconds = 0; // the whole request; 0: none
        int stallSeconds = 0; // without any data received; 0: none
        qint64 maxBytes = 0; // a longer body fails the request
        QString toFile; // write the body here (created new); empty: keep it in memory
    };
    struct Result {
        bool ok = false; // complete, status 200, within maxBytes, written
        long status = 0; // the HTTP status; 0 without an answer
        QByteArray body; // in memory only
        bool timedOut = false;
        int transportError = 0; // libcurl's code when the exchange itself failed (no connection, TLS); else 0
        QString error; // libcurl's description when not ok
    };
    using Progress = std::function<void(qint64 received, qint64 total)>;
    using Done = std::function<void(const Result&)>;

    explicit HttpFetch(QObject* context);
    ~HttpFetch(); // cancel(), then waits for the worker to stop
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;

    void start(const Request& request, Progress progress, Done done);
    // Stops the running request; its callbacks never arrive. A partly
    // written file stays for the caller to delete.
    void cancel();
    bool running() const;

    struct Job;

private:
    QObject* m_context;
    std::shared_ptr<Job> m_job;
};
