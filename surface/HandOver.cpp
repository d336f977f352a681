#include "surface/HandOver.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace surface {
namespace {

struct Job {
    const std::function<void()>* call;
    std::exception_ptr error;
    bool done = false;
};

// The one queue of the process: there is one UI thread to serve it.
std::mutex queueLock;
std::condition_variable jobDone;
std::deque<Job*> pending;

bool onUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

} // namespace

void SendToUiThread(const std::function<void()>& call)
{
    if (onUiThread()) {
        call();
        return;
    }
    Job job{&call, nullptr, false};
    {
        std::lock_guard lock(queueLock);
        pending.push_back(&job);
    }
    // Wakes the event loop; if the UI thread is busy waiting for us it serves the queue itself.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { ServePendingHandOvers(); }, Qt::QueuedConnection);
    std::unique_lock lock(queueLock);
    jobDone.wait(lock, [&] { return job.done; });
    if (job.error)
        std::rethrow_exception(job.error);
}

bool ServePendingHandOvers()
{
    bool served = false;
    for (;;) {
        Job* job;
        {
            std::lock_guard lock(queueLock);
            if (pending.empty())
                break;
            job = pending.front();
            pending.pop_front();
        }
        try {
            (*job->call)();
        } catch (...) {
            job->error = std::current_exception();
        }
        {
            std::lock_guard lock(queueLock);
            job->done = true;
        }
        jobDone.notify_all();
        served = true;
    }
    return served;
}

} // namespace surface
