#pragma once
// One registered effect as the application drives it: made by the factory, given settings and a
// progress mapping, and handed the inputs of each frame through the interface of its kind. Used
// from one thread at a time.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Registry.h"
#include "ogl/DataVideoOGL.h"
#include "proc/Statistics.h"

namespace Kelpin::Host {

class EffectInstance {
public:
    /// Makes the effect; throws std::invalid_argument for an unknown id.
    EffectInstance(EffectFactory& factory, const Registry& registry, const std::string& classId);

    const Registration& GetRegistration() const { return *registration_; }
    InputKind Kind() const { return registration_->Kind(); }
    /// Effect or transition, as the effect's statistics tell.
    Proc::EffectKind Tab() const;
    Proc::IEffect& Effect() { return *effect_; }

    /// Throws std::invalid_argument unless `count` inputs suit the effect's kind.
    void CheckInputCount(std::size_t count) const;

    /// Attaches the work of one frame and returns its output at once; the output's picture is
    /// complete when it is waited for. One-input effects take the first input only.
    Ogl::DataVideoPtr Process(const std::vector<Ogl::DataVideoPtr>& inputs);

private:
    const Registration* registration_;
    boost::intrusive_ptr<Proc::IEffect> effect_;
};

/// "effects" or "transitions".
const char* TabName(Proc::EffectKind kind);

/// examples/<classId>.json in the nearest folder, from the running program's folder upward, that
/// has examples/; none when there is no such file.
std::optional<std::filesystem::path> FindExampleSettings(const std::string& classId);

/// The message of a JSON parse error without the parser's code.
std::string JsonErrorText(const std::exception& error);

/// Gives the effect the settings of its examples/<classId>.json, when there is one, and returns
/// that file. Throws std::runtime_error naming the file when they do not suit the effect.
std::optional<std::filesystem::path> ApplyExampleSettings(EffectInstance& effect);

/// The largest settings file read: shader texts, tables and lists of settings take far less.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{16} << 20;

/// Reads a settings file as JSON: a regular file of at most kMaxSettingsFileBytes. Throws
/// std::runtime_error naming the file and the reason.
Core::Property ReadSettingsFile(const std::filesystem::path& path);

/// `-s`: JSON text, or the path of a JSON file. Throws std::runtime_error for either gone wrong.
Core::Property ParseSettingsArgument(const std::string& text);
/// The folder that pictures named in `-s` count from: the file's own, or none for JSON text.
std::string SettingsFolder(const std::string& text);

}  // namespace Kelpin::Host
