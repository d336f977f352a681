#include "sign/device/StatsWorker.h"

#include "gif/GIFImage.h"

#include <exception>

namespace sign {

StatsWorker::StatsWorker(Done done) : done_(std::move(done)), thread_([this] { Run(); }) {}

StatsWorker::~StatsWorker()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void StatsWorker::Measure(uint64_t generation, std::unique_ptr<gif::TGIFImage> image, surface::Color signColor)
{
    {
        std::lock_guard lock(mutex_);
        if (next_)
            unused_.push_back(std::move(next_->image));
        next_ = Job{generation, std::move(image), signColor};
    }
    wake_.notify_one();
}

void StatsWorker::Run()
{
    for (;;) {
        std::optional<Job> job;
        std::vector<std::unique_ptr<gif::TGIFImage>> unused;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || next_ || !unused_.empty(); });
            unused.swap(unused_);
            if (!stop_)
                job.swap(next_);
            else if (next_)
                unused.push_back(std::move(next_->image));
            if (stop_ && !job) {
                next_.reset();
                lock.unlock();
                unused.clear();
                return;
            }
        }
        unused.clear();
        if (!job)
            continue;
        try {
            const SignStats stats = MeasureSign(*job->image, job->color);
            job->image.reset();
            done_(job->generation, stats, {});
        } catch (const std::exception& error) {
            job->image.reset();
            done_(job->generation, std::nullopt, QString::fromUtf8(error.what()));
        }
    }
}

} // namespace sign
