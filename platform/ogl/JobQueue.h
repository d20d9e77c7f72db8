#pragma once
// JobQueue: functions run one at a time, in the order posted, by the one thread that serves the
// queue. Any thread may post, drain or stop.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace Kelpin::Ogl {

template <class Job>
class JobQueue {
public:
    void Post(Job job) {
        {
            const std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_all();
    }

    /// Lets Serve return once the queue is empty; it stays stopped.
    void Stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
    }

    /// Hands each job to `run` as it comes, until the queue is stopped and empty. A job, with all it
    /// captured, is gone before Drain hears that it has run.
    template <class Run>
    void Serve(const Run& run) {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) {
                    return;
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
                busy_ = true;
            }
            run(job);
            job = nullptr;
            {
                const std::lock_guard lock(mutex_);
                busy_ = false;
            }
            idle_.notify_all();
        }
    }

    /// Returns once every job posted before the call has run and let go of what it held.
    void Drain() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    bool busy_ = false;
};

}  // namespace Kelpin::Ogl
