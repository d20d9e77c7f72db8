#pragma once
// What the bench's measurements share: the pictures it feeds each kind of registration, uploaded
// and complete, and the median of a set of timings. Main thread.

#include <chrono>
#include <string>
#include <vector>

#include "EffectInstance.h"
#include "ogl/DataVideoOGL.h"

namespace Kelpin::Bench {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration);
double Median(std::vector<double> values);

/// Waits until the OpenGL thread has finished all the work queued before.
void FinishGl();

/// Waits until the frame that Process returned is rendered, in one round trip to the OpenGL thread
/// as the copy it is compared with: the frame's work is queued there already, so that finishing
/// the queue renders it, and the frame is then complete (or has failed, which this rethrows).
void AwaitRendered(const Ogl::DataVideoPtr& frame);

/// The gallery's two pictures and its mask at one size, with alpha, uploaded.
class Inputs {
public:
    Inputs(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& FirstPixels() const { return firstPixels_; }

    /// The inputs a registration of that kind takes: one picture, two, or two and the mask.
    std::vector<Ogl::DataVideoPtr> For(Host::InputKind kind) const;

private:
    int width_;
    int height_;
    std::vector<uint8_t> firstPixels_;
    std::vector<Ogl::DataVideoPtr> frames_;
};

/// Registrations chosen by id, or all of them; throws std::invalid_argument for an unknown id.
std::vector<std::string> ChooseRegistrations(const Host::Registry& registry, const std::vector<std::string>& ids);

}  // namespace Kelpin::Bench
