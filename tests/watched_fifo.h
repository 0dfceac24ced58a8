#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

// A named pipe that code under test must never wait on. While one lives, a
// watcher thread looks every 20 ms whether anything holds the pipe open for
// reading (an open for writing without blocking succeeds only then, and a
// reader waiting in open() counts): if so it opens and closes the other end,
// so that reader's wait ends and its read finds no bytes, and it notes that
// the pipe was waited on. So a test of code that would wait on the pipe for
// ever fails, instead of hanging.
class WatchedFifo {
public:
    explicit WatchedFifo(const QString& path)
        : m_path(QFile::encodeName(path))
        , m_made(::mkfifo(m_path.constData(), 0600) == 0)
        , m_watcher([this] { watch(); })
    {
    }
    ~WatchedFifo()
    {
        m_stop = true;
        m_watcher.join();
    }
    WatchedFifo(const WatchedFifo&) = delete;
    WatchedFifo& operator=(const WatchedFifo&) = delete;

    bool made() const { return m_made; }
    // Something opened the pipe for reading and waited on it.
    bool waitedOn() const { return m_waitedOn; }

private:
    void watch()
    {
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                m_waitedOn = true;
                ::close(writer);
            }
        }
    }

    const QByteArray m_path;
    const bool m_made;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_waitedOn { false };
    std::thread m_watcher;
};
