/*
 * Makes a registered effect, gives it settings and runs frames through it. The constructor ties
 * the effect to its registration, whose kind then decides both how many inputs are accepted and
 * which interface Process casts to. Settings arrive as JSON text, as a file named by the caller,
 * or as an example file; both file routes go through ReadSettingsFile. Image paths depend on an
 * ImageFolderScope, which has to be alive while settings are read and applied.
 */
#include "EffectInstance.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "foundation/Exception.h"
#include "foundation/RegularFile.h"
#include "proc/ImageHandler.h"

namespace Kelpin::Host {

// The registration is looked up before the effect is made. Only a pointer to it is kept, so the
// registry must outlive this object.
EffectInstance::EffectInstance(EffectFactory& factory, const Registry& registry, const std::string& classId)
    : registration_(registry.Find(classId)) {
    effect_ = factory.Create(classId);
    // The application gives every effect settings of the class it registered; one class may serve
    // several registrations and start with settings of its own.
    if (effect_->GetSettings().GetClassId() != classId) {
        // When no settings can be made for the id, the effect keeps those it started with.
        if (const auto settings = Proc::MakeSettings(classId)) {
            effect_->SetSettings(*settings);
        }
    }
}

Proc::EffectKind EffectInstance::Tab() const {
    const auto kind = effect_->GetStatistic().GetChild("effectKind");
    // The number test comes first, so a missing or non-numeric "effectKind" counts as an effect
    // instead of reaching Get.
    return kind.AsJson().is_number() && kind.Get<uint32_t>() == static_cast<uint32_t>(Proc::EffectKind::Transition)
               ? Proc::EffectKind::Transition
               : Proc::EffectKind::Effect;
}

void EffectInstance::CheckInputCount(std::size_t count) const {
    const std::string& id = registration_->classId;
    switch (Kind()) {
        case InputKind::OneInput:
            if (count != 1) {
                throw std::invalid_argument(fmt::format("{} takes one input, not {}", id, count));
            }
            break;
        case InputKind::TwoInput:
            if (count != 2) {
                throw std::invalid_argument(fmt::format("{} takes two inputs, not {}", id, count));
            }
            break;
        case InputKind::VarInput:
            if (count < 1) {
                throw std::invalid_argument(fmt::format("{} takes one input or more", id));
            }
            break;
    }
}

Ogl::DataVideoPtr EffectInstance::Process(const std::vector<Ogl::DataVideoPtr>& inputs) {
    // The branches below use front() and inputs[1] without looking at the size, so this check must
    // come first.
    CheckInputCount(inputs.size());
    boost::intrusive_ptr<Proc::IDataVideo> output;
    switch (Kind()) {
        case InputKind::OneInput:
            // The effect receives this local pointer by reference and may put another frame in it.
            // The caller's vector is not changed.
            output = inputs.front();
            static_cast<Proc::IOneInputEffectVideo&>(*effect_).Process(output);
            break;
        case InputKind::TwoInput:
            output = inputs.front();
            static_cast<Proc::ITwoInputEffectVideo&>(*effect_).Process(output, inputs[1]);
            break;
        case InputKind::VarInput:
            output = static_cast<Proc::IVarInputEffectVideo&>(*effect_).Process({inputs.begin(), inputs.end()});
            break;
    }
    // The cast gives null for an empty output as well as for a frame of another type.
    auto* frame = dynamic_cast<Ogl::DataVideoOGL*>(output.get());
    if (frame == nullptr) {
        throw std::logic_error(fmt::format("{} gave no GPU frame", registration_->classId));
    }
    return frame;
}

const char* TabName(Proc::EffectKind kind) {
    return kind == Proc::EffectKind::Transition ? "transitions" : "effects";
}

std::optional<std::filesystem::path> ApplyExampleSettings(EffectInstance& effect) {
    const auto example = FindExampleSettings(effect.GetRegistration().classId);
    if (example) {
        try {
            // The scope must outlive SetSettings, so that pictures named in the example are looked
            // for beside it.
            const Proc::ImageFolderScope pictures(example->parent_path().string());
            effect.Effect().SetSettings(ReadSettingsFile(*example));
        } catch (const std::invalid_argument& error) {
            // Only std::invalid_argument needs the file name added; errors from ReadSettingsFile
            // already carry it.
            throw std::runtime_error(fmt::format("{}: {}", example->string(), DescribeException(error)));
        }
    }
    return example;
}

Core::Property ReadSettingsFile(const std::filesystem::path& path) {
    RegularFile file(path, path.string(), "a settings file");
    const std::string text = file.ReadAll(kMaxSettingsFileBytes);
    // A blank file is caught here to give a clearer message than the parser would. In that message
    // the doubled braces are format escapes and print as single ones.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        throw std::runtime_error(fmt::format(
            R"({} is empty; a settings file holds a JSON object such as {{"intensity": 0.5}})", path.string()));
    }
    try {
        return Core::Property::FromJsonText(text);
    } catch (const Core::Property::Json::parse_error& error) {
        throw std::runtime_error(fmt::format("{} is not valid JSON: {}", path.string(), JsonErrorText(error)));
    }
}

std::string JsonErrorText(const std::exception& error) {
    // The parser's messages open with a bracketed code that means nothing to a reader.
    std::string text = error.what();
    if (text.starts_with("[json.exception.")) {
        if (const auto end = text.find("] "); end != std::string::npos) {
            text.erase(0, end + 2);
        }
    }
    return text;
}

Core::Property ParseSettingsArgument(const std::string& text) {
    const auto start = text.find_first_not_of(" \t\r\n");
    // The first character that is not blank decides. A file whose name starts with a brace or
    // bracket must therefore be given as ./name, and a bare JSON number or string is taken for a
    // path.
    if (start != std::string::npos && (text[start] == '{' || text[start] == '[')) {
        try {
            return Core::Property::FromJsonText(text);
        } catch (const Core::Property::Json::parse_error& error) {
            throw std::runtime_error(fmt::format("The settings are not valid JSON: {}", JsonErrorText(error)));
        }
    }
    // Whatever is there is read as a file, and refused as such when it is a folder or a FIFO.
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as present here and is left
    // to ReadSettingsFile.
    if (!std::filesystem::exists(std::filesystem::symlink_status(text, error))) {
        throw std::runtime_error(
            fmt::format("-s takes JSON text or the path of a JSON file; there is no file \"{}\"", text));
    }
    return ReadSettingsFile(text);
}

std::string SettingsFolder(const std::string& text) {
    std::error_code error;
    // The error overload matters because the text may be JSON, even too long for a path, and must
    // then give an empty folder, not an exception. "looks/a.json" gives "looks"; a bare "a.json"
    // gives an empty string too.
    if (!std::filesystem::is_regular_file(text, error)) {
        return {};
    }
    return std::filesystem::path(text).parent_path().string();
}

}  // namespace Kelpin::Host
