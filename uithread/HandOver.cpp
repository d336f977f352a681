#include "uithread/HandOver.h"

#include "uithread/UiThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace uithread {
namespace {

struct Job {
    std::function<void()> call;
    std::exception_ptr error;  // what a sent call threw
    bool sent = false;         // a worker waits for it; otherwise its errors go to the server
    bool done = false;         // guarded by queueLock
};

// The one queue of the process: there is one UI thread to serve it.
std::mutex queueLock;
std::condition_variable jobDone;
std::deque<std::shared_ptr<Job>> pending;

// Without an application object nothing serves the queue, so every thread runs its calls itself.
bool runsAtOnce()
{
    return QCoreApplication::instance() == nullptr || OnUiThread();
}

std::once_flag promptsConnected;

// Makes the UI thread's event loop (a modal box's too) serve the queue soon. A worker only wakes
// the loop; the loop, about to block or just woken, posts itself the serve. So workers never
// touch the loop's event list, and calls still run from the loop as ordinary events.
void promptUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread());
    if (dispatcher == nullptr)
        return;
    std::call_once(promptsConnected, [dispatcher] {
        const auto serveSoon = [] {
            bool any;
            {
                std::lock_guard lock(queueLock);
                any = !pending.empty();
            }
            if (any)
                QMetaObject::invokeMethod(QCoreApplication::instance(), [] { ServePendingHandOvers(); },
                                          Qt::QueuedConnection);
        };
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, serveSoon);
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, serveSoon);
    });
    dispatcher->wakeUp();
}

void enqueue(std::shared_ptr<Job> job)
{
    std::lock_guard lock(queueLock);
    pending.push_back(std::move(job));
    // The job itself travels through the queue, so the UI thread may equally serve it while it
    // waits for workers, before its event loop comes round. Prompted under the lock, which the
    // UI thread takes next, so that a worker's last look at the loop comes before its end.
    promptUiThread();
}

} // namespace

void SendToUiThread(const std::function<void()>& call)
{
    if (runsAtOnce()) {
        call();
        return;
    }
    auto job = std::make_shared<Job>();
    job->call = call;
    job->sent = true;
    enqueue(job);
    std::exception_ptr error;
    {
        std::unique_lock lock(queueLock);
        jobDone.wait(lock, [&] { return job->done; });
        // Taken over here, so that the exception ends on this thread, whoever frees the job.
        error = std::move(job->error);
    }
    if (error)
        std::rethrow_exception(error);
}

void PostToUiThread(std::function<void()> call)
{
    if (runsAtOnce()) {
        call();
        return;
    }
    auto job = std::make_shared<Job>();
    job->call = std::move(call);
    enqueue(std::move(job));
}

bool ServePendingHandOvers()
{
    if (QCoreApplication::instance() == nullptr || !OnUiThread())
        return false;
    size_t count;
    {
        std::lock_guard lock(queueLock);
        count = pending.size();
    }
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard lock(queueLock);
            // A call may have served the queue itself, from a nested wait.
            if (pending.empty())
                break;
            job = std::move(pending.front());
            pending.pop_front();
        }
        if (!job->sent) {
            job->call();
            continue;
        }
        try {
            job->call();
        } catch (...) {
            job->error = std::current_exception();
        }
        {
            std::lock_guard lock(queueLock);
            job->done = true;
        }
        jobDone.notify_all();
    }
    return count > 0;
}

} // namespace uithread
