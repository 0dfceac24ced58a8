#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Reads picture files for the picture window on a thread of its own, so
// that decoding a large photograph never holds up the window, its ticker or
// the music's timers. Each picture is decoded at the size it is shown at
// (PictureLoader scales it down while decoding), never larger than the
// screen. Only the latest request counts: one not yet begun is replaced by
// the next, and the answer to one that was overtaken is never given.
// Main thread only; pictureRead comes on the main thread.
class PictureReader : public QObject {
    Q_OBJECT
public:
    // How the picture is to be shown, for the size it is read at.
    struct Shown {
        QSize window; // the picture window's size
        bool preserveAspectRatio = true;
        bool autoSizeWindow = false;
        qreal devicePixelRatio = 1;
        QSize limit; // at most this (the screen's device pixels); none: no limit
    };

    explicit PictureReader(QObject* parent = nullptr);
    // Waits for a picture being decoded, drops the rest.
    ~PictureReader() override;

    // Asks for the picture at path, shown as shown says. Returns the
    // request's number, which its answer carries.
    int read(const QString& path, const Shown& shown);
    // Forgets every request made so far: none of them is answered.
    void cancel();
    // Whether the latest request is still to be answered.
    bool reading() const { return m_awaited != 0; }

    // The size a picture of its own size own is decoded at when shown as
    // shown says: the fitted canvas in device pixels, brought within the
    // limit; own when that is no smaller in both directions. Any thread.
    static QSize readSize(QSize own, const Shown& shown);

Q_SIGNALS:
    // The answer to request number `request`: the decoded picture, null when
    // the file cannot be shown, and the picture's own size (invalid then).
    void pictureRead(int request, const QImage& picture, QSize own);

private:
    struct Job {
        int request = 0;
        QString path;
        Shown shown;
    };
    void run();
    void answer(int request, const QImage& picture, QSize own);

    int m_requests = 0;
    int m_awaited = 0; // the request whose answer counts; 0: none
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_next; // under m_mutex
    bool m_quit = false; // under m_mutex
    std::thread m_thread;
};
