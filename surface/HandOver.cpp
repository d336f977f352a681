#include "surface/HandOver.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace surface {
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

bool onUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

void enqueue(std::shared_ptr<Job> job)
{
    {
        std::lock_guard lock(queueLock);
        pending.push_back(std::move(job));
    }
    // Only a prompt for the event loop: the job itself travels through the queue, so the UI
    // thread may equally serve it while it waits for us, before this event arrives.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { ServePendingHandOvers(); }, Qt::QueuedConnection);
}

} // namespace

void SendToUiThread(const std::function<void()>& call)
{
    if (onUiThread()) {
        call();
        return;
    }
    auto job = std::make_shared<Job>();
    job->call = call;
    job->sent = true;
    enqueue(job);
    std::unique_lock lock(queueLock);
    jobDone.wait(lock, [&] { return job->done; });
    if (job->error)
        std::rethrow_exception(job->error);
}

void PostToUiThread(std::function<void()> call)
{
    if (onUiThread()) {
        call();
        return;
    }
    auto job = std::make_shared<Job>();
    job->call = std::move(call);
    enqueue(std::move(job));
}

bool ServePendingHandOvers()
{
    if (QCoreApplication::instance() == nullptr || !onUiThread())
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

} // namespace surface
