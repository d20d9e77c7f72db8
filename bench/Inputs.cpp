/*
 * Prepares the frames that measurements feed to effects and supplies the shared timing arithmetic.
 * Inputs uploads its pictures once and hands out prefixes of that list, while FinishGl and
 * AwaitRendered mark where a timed frame ends.
 */
#include "Inputs.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "Picture.h"
#include "ogl/OglManager.h"

namespace Kelpin::Bench {
namespace {

Ogl::DataVideoPtr UploadAndWait(const Host::Picture& picture) {
    auto frame = Ogl::DataVideoOGL::Upload(Conf::ColorSpace::BT709, picture.Format(),
                                           {picture.width, picture.height, 1, 1}, picture.pixels);
    frame->Wait();
    return frame;
}

}  // namespace

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Takes a copy so that sorting leaves the caller's order alone. An even count averages the middle
// two: 1, 2, 3, 10 gives 2.5. No values give 0.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void FinishGl() {
    Ogl::OglManager::GetInstance().Invoke([](const Ogl::ShaderStorage&) { glFinish(); });
}

void AwaitRendered(const Ogl::DataVideoPtr& frame) {
    FinishGl();
    frame->Wait();
}

Inputs::Inputs(int width, int height) : width_(width), height_(height) {
    const Host::Picture a = Host::WithAlpha(Host::DrawPictureA(width, height));
    // Kept in main memory too, for callers that need the raw bytes of the first picture.
    firstPixels_ = a.pixels;
    frames_.push_back(UploadAndWait(a));
    frames_.push_back(UploadAndWait(Host::WithAlpha(Host::DrawPictureB(width, height))));
    frames_.push_back(UploadAndWait(Host::WithAlpha(Host::DrawMask(width, height))));
}

std::vector<Ogl::DataVideoPtr> Inputs::For(Host::InputKind kind) const {
    // Counts from the front of frames_, so the constructor's order matters: first picture, second
    // picture, mask.
    const std::size_t count = kind == Host::InputKind::OneInput ? 1 : kind == Host::InputKind::TwoInput ? 2 : 3;
    return {frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<std::string> ChooseRegistrations(const Host::Registry& registry, const std::vector<std::string>& ids) {
    // Ids that are given keep their order and any duplicates; every id is checked before the list
    // is returned.
    std::vector<std::string> chosen = ids;
    if (chosen.empty()) {
        for (const auto& registration : registry.Registrations()) {
            chosen.push_back(registration.classId);
        }
    }
    for (const auto& id : chosen) {
        if (registry.Find(id) == nullptr) {
            throw std::invalid_argument(fmt::format("No effect \"{}\" is registered", id));
        }
    }
    return chosen;
}

}  // namespace Kelpin::Bench
