#include "pictures/picture_reader.h"

#include "services/thread_name.h"
#include "pictures/picture_fit.h"
#include "pictures/picture_loader.h"

#include <QMetaObject>

#include <cmath>

PictureReader::PictureReader(QObject* parent)
    : QObject(parent)
{
}

PictureReader::~PictureReader()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_next.reset();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

QSize PictureReader::readSize(QSize own, const Shown& shown)
{
    const QSize canvas = FitPicture(shown.window, own, shown.preserveAspectRatio, shown.autoSizeWindow).canvas.size();
    // Exactly the canvas's device pixels, so that painting is a copy: the
    // fitting keeps the proportions to a pixel, and a stretched picture is
    // stretched while it is decoded.
    QSize size(int(std::ceil(canvas.width() * shown.devicePixelRatio)),
        int(std::ceil(canvas.height() * shown.devicePixelRatio)));
    if (shown.limit.isValid() && !shown.limit.isEmpty()
        && (size.width() > shown.limit.width() || size.height() > shown.limit.height()))
        size = size.scaled(shown.limit, Qt::KeepAspectRatio);
    if (size.width() >= own.width() || size.height() >= own.height())
        return own;
    return size.expandedTo(QSize(1, 1));
}

int PictureReader::read(const QString& path, const Shown& shown)
{
    const int request = ++m_requests;
    m_awaited = request;
    {
        std::lock_guard lock(m_mutex);
        m_next = Job { request, path, shown };
    }
    if (!m_thread.joinable())
        m_thread = std::thread([this] {
            nameThisThread("gw-pictures");
            run();
        });
    m_wake.notify_one();
    return request;
}

void PictureReader::cancel()
{
    m_awaited = 0;
    std::lock_guard lock(m_mutex);
    m_next.reset();
}

// The reader's thread: one request at a time, the latest one waiting.
void PictureReader::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_next.has_value(); });
        if (m_quit)
            return;
        const Job job = std::move(*m_next);
        m_next.reset();
        lock.unlock();
        QSize own;
        const Shown shown = job.shown;
        QImage picture = PictureLoader::LoadScaled(job.path, [&shown](QSize size) { return readSize(size, shown); }, &own);
        // Queued to this object: a reader deleted meanwhile (after this
        // thread is joined) drops the call with its other posted events.
        QMetaObject::invokeMethod(
            this, [this, request = job.request, picture = std::move(picture), own] { answer(request, picture, own); },
            Qt::QueuedConnection);
        lock.lock();
    }
}

void PictureReader::answer(int request, const QImage& picture, QSize own)
{
    if (request != m_awaited)
        return;
    m_awaited = 0;
    Q_EMIT pictureRead(request, picture, own);
}
