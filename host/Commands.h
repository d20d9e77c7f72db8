#pragma once
// The commands of kelpin-host. Each runs on the main thread with the module loaded, writes its
// results, and returns the exit code; failures throw (UsageError for a wrong command line).

#include <optional>
#include <string>
#include <vector>

#include "Module.h"

namespace Kelpin::Host {

struct RenderOptions {
    std::string id;
    std::vector<std::string> inputs;
    std::string output;
    std::optional<std::string> settings;
    std::string colorSpace = "1,1,1";
    double progress = 0.5;
    double duration = 2;
    std::optional<int> frames;
    double fps = 25;
    bool fpsGiven = false;
    std::optional<std::string> size;
};

int RunList(Module& module);
int RunDescribe(Module& module, const std::string& id, bool json);
int RunRender(Module& module, const RenderOptions& options);
int RunGallery(Module& module, const std::string& folderName, const std::vector<std::string>& inputPaths);

}  // namespace Kelpin::Host
