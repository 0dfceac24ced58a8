/*
 * Runs jobs one at a time on a single worker thread and brings their outcomes back to the main
 * thread. Post queues a job, the worker runs it and stores the step it returns, and runSteps calls
 * the stored steps from the event loop or from WaitIdle. One mutex guards both queues and the two
 * flags, but neither jobs nor steps run while it is held.
 */
#include "services/background_writer.h"

#include "services/thread_name.h"
#include <QCoreApplication>
#include <QMetaObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace BackgroundWriter {

namespace {

class Writer {
public:
    // The worker empties the queue before it ends, so the join waits for every job already posted.
    ~Writer()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void post(Job job)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::move(job));
            if (!m_thread.joinable())
                m_thread = std::thread([this] {
                    nameThisThread("gw-file-writer");
                    run();
                });
        }
        m_wake.notify_all();
    }

    void waitIdle()
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // A running job has already left the queue, so an empty queue alone would not mean
            // idle.
            m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
        }
        runSteps();
    }

    // The outcomes' steps, oldest first; main thread.
    void runSteps()
    {
        for (;;) {
            MainThreadStep step;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_steps.empty())
                    return;
                // Taken out under the lock but called after it, so a step can post another job
                // without a deadlock.
                step = std::move(m_steps.front());
                m_steps.pop_front();
            }
            if (step)
                step();
        }
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and nothing left to write
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
            lock.unlock();
            MainThreadStep step = job();
            lock.lock();
            m_steps.push_back(std::move(step));
            m_busy = false;
            // When WaitIdle has already run the steps, this queued call finds an empty list and
            // returns.
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [this] { runSteps(); }, Qt::QueuedConnection);
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    std::deque<MainThreadStep> m_steps;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

Writer& writer()
{
    static Writer theWriter;
    return theWriter;
}

} // namespace

void Post(Job job)
{
    if (!QCoreApplication::instance()) {
        MainThreadStep step = job();
        if (step)
            step();
        return;
    }
    writer().post(std::move(job));
}

void WaitIdle()
{
    writer().waitIdle();
}

} // namespace BackgroundWriter
