/*
 * Supplies the default operations behind the effect interfaces. The ProcessData overloads adapt
 * untyped frame lists to the typed Process of each interface: they cast the handles to video, call
 * Process and hand back what it leaves or returns. Settings cross as property trees, which are
 * read over a clone and then set as a whole. The remaining code keeps progress state and turns a
 * statistics record into a property tree.
 */
#include "proc/Effect.h"

#include <algorithm>

#include <boost/throw_exception.hpp>

#include "conf/FormatCodecVideo.h"
#include "foundation/Exception.h"
#include "proc/Blend.h"
#include "proc/Statistics.h"

namespace Kelpin::Proc {

// Times before `start` give 0 and times past the end give 1. With start 1000000 and length
// 2000000, time 1500000 gives 500000 / 2000000 = 0.25, and time 4000000 gives 1.5, clamped to 1.
double TimeToProgress::GetProgress(int64_t time) const {
    // A zero or negative length becomes a step at `start`, which also keeps the division below
    // from dividing by zero.
    if (length <= 0) {
        return time >= start ? 1.0 : 0.0;
    }
    return std::clamp(static_cast<double>(time - start) / static_cast<double>(length), 0.0, 1.0);
}

Core::Property IEffect::GetSettingsProperty() const {
    return GetSettings().Serialize();
}

void IEffect::SetSettings(const Core::Property& property) {
    const auto settings = GetSettings().Clone();
    // If a key is refused, this throws before SetSettings is reached, so the effect keeps its
    // current settings.
    settings->Deserialize(property);
    SetSettings(*settings);
}

Core::Property IBlend::Settings2Property(const Settings& settings) {
    return settings.Serialize();
}

std::unique_ptr<Settings> IBlend::Property2Settings(const Core::Property& property, const Settings& base) {
    // Refused before the copy below, which recurses once a level.
    RefuseDeepSettings(property.AsJson(), base.GetClassId());
    auto settings = base.Clone();
    settings->Deserialize(WithoutImplementationKey(property));
    return settings;
}

Core::Property WithImplementationKey(Core::Property tree) {
    tree.SetChild(Conf::IPreset::KEY_TYPE_ID, Core::Property(ImplNames::OGL));
    return tree;
}

// The tree is taken by value, so the caller's own keeps the key. A tree that is no object passes
// through unchanged, and Deserialize then judges it.
Core::Property WithoutImplementationKey(Core::Property tree) {
    if (tree.IsObject()) {
        tree.AsJson().erase(Conf::IPreset::KEY_TYPE_ID);
    }
    return tree;
}

void IEffect::SetProgressController(const boost::intrusive_ptr<Core::IProgressController>& controller) {
    progressController_ = controller;
}

const TimeToProgress& IEffect::GetProgress() const {
    return progress_;
}
TimeToProgress& IEffect::GetProgress() {
    return progress_;
}
void IEffect::SetProgress(const TimeToProgress& progress) {
    progress_ = progress;
}

namespace {

boost::intrusive_ptr<IDataVideo> AsVideo(const boost::intrusive_ptr<IData>& data) {
    auto* video = dynamic_cast<IDataVideo*>(data.get());
    // A null handle passes through as null; only data of another kind throws.
    if (data && video == nullptr) {
        Exception error;
        error << TagDescription("Data is not video");
        boost::throw_exception(AttachCallStack(error));
    }
    return video;
}

}  // namespace

boost::intrusive_ptr<IData> IOneInputEffectVideo::ProcessData(const std::vector<boost::intrusive_ptr<IData>>& inputs) {
    // With no inputs, Process receives null; inputs after the first are ignored.
    boost::intrusive_ptr<IData> data = inputs.empty() ? nullptr : inputs.front();
    ProcessData(data);
    return data;
}

void IOneInputEffectVideo::ProcessData(boost::intrusive_ptr<IData>& data) {
    boost::intrusive_ptr<IDataVideo> video = AsVideo(data);
    // Process works on a local handle, so `data` still points at its frame if the cast or Process
    // throws.
    Process(video);
    data = video;
}

boost::intrusive_ptr<IData> ITwoInputEffectVideo::ProcessData(const std::vector<boost::intrusive_ptr<IData>>& inputs) {
    boost::intrusive_ptr<IData> first = inputs.empty() ? nullptr : inputs[0];
    ProcessData(first, inputs.size() > 1 ? inputs[1] : nullptr);
    return first;
}

void ITwoInputEffectVideo::ProcessData(boost::intrusive_ptr<IData>& first,
                                       const boost::intrusive_ptr<const IData>& second) {
    boost::intrusive_ptr<IDataVideo> video = AsVideo(first);
    Process(video, AsVideo(const_cast<IData*>(second.get())));
    first = video;
}

boost::intrusive_ptr<IData> IVarInputEffectVideo::ProcessData(const std::vector<boost::intrusive_ptr<IData>>& inputs) {
    std::vector<boost::intrusive_ptr<IDataVideo>> videos;
    videos.reserve(inputs.size());
    for (const auto& input : inputs) {
        // Null entries are kept, so a frame's index in `videos` matches its index in `inputs`.
        videos.push_back(AsVideo(input));
    }
    return Process(videos);
}

}  // namespace Kelpin::Proc

namespace Kelpin::Proc::Statistics {

Core::Property MakeStatistics(const StatisticInfo& info) {
    Core::Property statistics;
    statistics.SetChild("name", Core::Property(info.name));
    statistics.SetChild("processingTimeNs", Core::Property(info.processingTimeNs));
    statistics.SetChild("frameCount", Core::Property(info.frameCount));
    statistics.SetChild("effectKind", Core::Property(info.effectKind));
    statistics.SetChild("version", Core::Property(info.version));
    statistics.SetChild("implName", Core::Property(info.implName));
    return statistics;
}

}  // namespace Kelpin::Proc::Statistics
