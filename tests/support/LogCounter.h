#pragma once
// Counts the log lines of one severity that carry a text, from any thread, while it lives.

#include <atomic>
#include <string>

#include <glog/logging.h>

namespace Kelpin::Test {

class LogCounter final : public google::LogSink {
public:
    LogCounter(google::LogSeverity severity, std::string text) : severity_(severity), text_(std::move(text)) {
        google::AddLogSink(this);
    }
    ~LogCounter() override { google::RemoveLogSink(this); }
    LogCounter(const LogCounter&) = delete;
    LogCounter& operator=(const LogCounter&) = delete;

    void send(google::LogSeverity severity, const char* /*file*/, const char* /*base*/, int /*line*/,
              const google::LogMessageTime& /*time*/, const char* message, size_t length) override {
        if (severity == severity_ && std::string(message, length).find(text_) != std::string::npos) {
            ++count_;
        }
    }
    int Count() const { return count_; }

private:
    google::LogSeverity severity_;
    std::string text_;
    std::atomic<int> count_{0};
};

}  // namespace Kelpin::Test
