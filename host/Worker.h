#pragma once
// A thread of its own that works through the items handed to it, in order, behind a short queue,
// so that one stage of the rendering overlaps the others. One thread pushes; the work's failure is
// rethrown there, and the worker then takes nothing more.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace Kelpin::Host {

template <typename Item>
class Worker {
public:
    /// Starts the thread; `work` runs on it once for each item pushed.
    Worker(std::size_t capacity, std::function<void(Item&)> work)
        : capacity_(capacity), work_(std::move(work)), thread_([this] { Loop(); }) {}

    /// Drops the items still waiting and waits for the one at work.
    ~Worker() { Stop(); }

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    /// Queues an item, waiting while the queue is full. Rethrows the failure of earlier work.
    void Push(Item item) {
        std::unique_lock lock(mutex_);
        WaitUntil(lock, [this] { return queue_.size() < capacity_; });
        queue_.push_back(std::move(item));
        changed_.notify_all();
    }

    /// Waits until every item pushed is done; rethrows as Push does.
    void Finish() {
        std::unique_lock lock(mutex_);
        WaitUntil(lock, [this] { return queue_.empty() && !busy_; });
    }

private:
    template <typename Ready>
    void WaitUntil(std::unique_lock<std::mutex>& lock, Ready ready) {
        changed_.wait(lock, [&] { return failure_ || ready(); });
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

    void Loop() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                return;
            }
            Item item = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            changed_.notify_all();
            lock.unlock();
            std::exception_ptr failure;
            try {
                work_(item);
            } catch (...) {
                failure = std::current_exception();
            }
            item = Item();
            lock.lock();
            busy_ = false;
            changed_.notify_all();
            if (failure) {
                failure_ = failure;
                queue_.clear();
                return;
            }
        }
    }

    void Stop() {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        queue_.clear();
        changed_.notify_all();
        changed_.wait(lock, [this] { return !busy_; });
        lock.unlock();
        thread_.join();
    }

    std::size_t capacity_;
    std::function<void(Item&)> work_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace Kelpin::Host
