#pragma once
// The application-facing effect objects around an algorithm. Process returns at once: it makes the
// output frame, attaches a task that renders it on the OpenGL thread, and counts time and frames.
// The application calls one wrapper from one thread at a time.

#include <chrono>
#include <memory>

#include "framework/EffectAlgorithm.h"
#include "proc/Registry.h"

namespace Kelpin::Proc {

boost::intrusive_ptr<IOneInputEffectVideo> MakeOneInputWrapper(
    const boost::intrusive_ptr<IEffectFactory>& factory, std::shared_ptr<Ogl::IOneInputEffectAlgorithm>&& algorithm);
boost::intrusive_ptr<ITwoInputEffectVideo> MakeTwoInputWrapper(
    const boost::intrusive_ptr<IEffectFactory>& factory, std::shared_ptr<Ogl::ITwoInputEffectAlgorithm>&& algorithm);
boost::intrusive_ptr<IVarInputEffectVideo> MakeVarInputWrapper(
    const boost::intrusive_ptr<IEffectFactory>& factory, std::shared_ptr<Ogl::IVarInputEffectAlgorithm>&& algorithm);

/// Adds the nanoseconds of its scope to a counter when it ends, also by an exception.
class StatisticsTimer {
public:
    explicit StatisticsTimer(uint64_t& totalNs) : totalNs_(totalNs), start_(std::chrono::steady_clock::now()) {}
    ~StatisticsTimer() {
        totalNs_ += static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count());
    }
    StatisticsTimer(const StatisticsTimer&) = delete;
    StatisticsTimer& operator=(const StatisticsTimer&) = delete;

private:
    uint64_t& totalNs_;
    std::chrono::steady_clock::time_point start_;
};

/// The progress of a frame at `timeStamp` lasting `duration`. With `refine`, a frame strictly
/// inside the range takes the mapping at its start time shifted by the progress of its start, so
/// that under a linear mapping the first frame gets exactly 0 and the last exactly 1.
double FrameProgress(const TimeToProgress& mapping, int64_t timeStamp, int64_t duration, bool refine);

}  // namespace Kelpin::Proc
