#include "moodfile/file_work.h"

#include "services/error_reporter.h"
#include "services/quitting.h"
#include "services/thread_name.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <deque>
#include <exception>
#include <thread>
#include <utility>

namespace FileWork {
namespace {

// The one job under way and those waiting their turn. Main thread only; the
// worker sees only its work, the cancel flag and what it posts back.
struct Queue {
    // A job still under way when the program ends without quitting through
    // its commands stops here rather than end the process.
    ~Queue()
    {
        cancel = true;
        if (worker.joinable())
            worker.join();
    }
    std::thread worker;
    std::atomic<bool> cancel { false };
    bool running = false;
    unsigned long long jobNumber = 0; // what the worker's posts belong to
    std::deque<Job> waiting;
};

Queue& queue()
{
    static Queue state;
    return state;
}

// Runs on the main thread, later: dropped when the job it belongs to is no
// longer the one under way (stopped meanwhile).
void postToMainThread(unsigned long long job, MainStep step)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [job, step = std::move(step)] {
            if (queue().running && queue().jobNumber == job)
                step();
        },
        Qt::QueuedConnection);
}

// The work, with a failure turned into a step that hands it to the error
// handler on the main thread.
MainStep doWork(const Work& work, const Cancelled& cancelled, const Post& post)
{
    try {
        return work(cancelled, post);
    } catch (...) {
        return [failure = std::current_exception()] { std::rethrow_exception(failure); };
    }
}

void startNext()
{
    Queue& state = queue();
    while (!state.running && !state.waiting.empty()) {
        Job job = std::move(state.waiting.front());
        state.waiting.pop_front();
        Work work;
        ErrorReporter::Guarded([&] { work = job(); });
        if (!work)
            continue;
        const Cancelled cancelled = [] { return queue().cancel.load(); };
        if (QCoreApplication::instance() == nullptr) {
            const MainStep step = doWork(work, cancelled, [](const MainStep& now) { now(); });
            if (step)
                ErrorReporter::Guarded(step);
            continue;
        }
        state.running = true;
        state.cancel = false;
        const unsigned long long number = ++state.jobNumber;
        state.worker = std::thread([work = std::move(work), cancelled, number] {
            nameThisThread("gw-file-work");
            const Post post = [number](MainStep step) { postToMainThread(number, std::move(step)); };
            MainStep step = doWork(work, cancelled, post);
            postToMainThread(number, [step = std::move(step)] {
                Queue& now = queue();
                if (now.worker.joinable())
                    now.worker.join();
                now.running = false;
                if (step)
                    ErrorReporter::Guarded(step);
                startNext();
            });
        });
    }
}

} // namespace

void Run(Job job)
{
    ErrorReporter::Guarded([&] {
        queue().waiting.push_back(std::move(job));
        startNext();
    });
}

bool Busy()
{
    return queue().running || !queue().waiting.empty();
}

void StopAll()
{
    Queue& state = queue();
    state.waiting.clear();
    state.cancel = true;
    if (state.worker.joinable())
        state.worker.join();
    state.running = false; // what the worker posted is dropped
}

bool WaitServing()
{
    while (Busy()) {
        if (Quitting::StopRequested) {
            StopAll();
            return false;
        }
        // Not the user's input: what a click or a key asks waits for the
        // start-up it would act on.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

} // namespace FileWork
