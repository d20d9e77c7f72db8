// gallery: every registration rendered once from two pictures (transitions at three moments),
// shown side by side in an index.html.
#include <filesystem>
#include <iostream>

#include <fmt/format.h>

#include "Commands.h"
#include "PngCodec.h"
#include "Rendering.h"
#include "foundation/Exception.h"

namespace Kelpin::Host {
namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 360;
constexpr double kClipSeconds = 2;
constexpr double kEffectProgress = 0.5;
constexpr std::array kTransitionProgresses{0.25, 0.5, 0.75};
constexpr int kPercent = 100;

struct Shot {
    std::string file;
    std::string caption;
};

struct Entry {
    std::string id;
    std::string tab;
    std::string kind;
    std::string settingsNote;
    std::vector<Shot> shots;
    std::string failure;
};

std::string Escape(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    PendingFile file(path);
    file.Write(bytes);
    file.Commit();
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

/// Renders one registration into `folder`, filling in what the index shows of it.
void RenderEntry(Module& module, const std::string& classId, const Picture& a, const Picture& b,
                 const std::filesystem::path& folder, Entry& entry) {
    EffectInstance effect(module.Factory(), module.GetRegistry(), classId);
    entry.tab = TabName(effect.Tab());
    if (const auto example = ApplyExampleSettings(effect)) {
        entry.settingsNote = "settings of examples/" + example->filename().string();
    }
    std::vector<std::unique_ptr<InputSource>> inputs;
    inputs.push_back(MakePictureSource("A", a, Conf::ColorSpace::BT709));
    if (effect.Kind() != InputKind::OneInput) {
        inputs.push_back(MakePictureSource("B", b, Conf::ColorSpace::BT709));
    }
    if (effect.Kind() == InputKind::VarInput) {
        inputs.push_back(MakePictureSource("mask", DrawMask(a.width, a.height), Conf::ColorSpace::BT709));
    }
    const bool transition = effect.Tab() == Proc::EffectKind::Transition;
    const std::vector<double> progresses =
        transition ? std::vector<double>(kTransitionProgresses.begin(), kTransitionProgresses.end())
                   : std::vector<double>{kEffectProgress};
    for (const double progress : progresses) {
        const int percent = static_cast<int>(std::lround(progress * kPercent));
        const std::string file = transition ? fmt::format("{}-{:02}.png", classId, percent) : classId + ".png";
        const auto sink = MakePngSink((folder / file).string());
        RenderFrames(effect, inputs, Timeline::SingleFrame(progress, kClipSeconds), *sink, nullptr);
        sink->Commit();
        entry.shots.push_back({file, transition ? fmt::format("{}%", percent) : std::string()});
    }
}

std::string IndexHtml(const std::vector<Entry>& entries, int failures) {
    std::string html = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Kelpin effects gallery</title>
<style>
body { background: #1d1f21; color: #e0e0e0; font: 14px sans-serif; margin: 24px; }
h1, h2 { font-weight: normal; }
section { margin: 0 0 28px; }
h3 { font: bold 15px monospace; margin: 0 0 6px; }
h3 small { font-weight: normal; color: #9a9a9a; }
.shots { display: flex; gap: 10px; flex-wrap: wrap; }
figure { margin: 0; }
figure img { width: 320px; display: block; background: repeating-conic-gradient(#555 0 25%, #777 0 50%) 0 0 / 16px 16px; }
figcaption { color: #9a9a9a; font-size: 12px; }
.failure { color: #ff8a80; font-family: monospace; white-space: pre-wrap; }
</style>
</head>
<body>
<h1>Kelpin effects gallery</h1>
)";
    html += fmt::format("<p>{} registrations{}.</p>\n", entries.size(),
                        failures > 0 ? fmt::format(", {} failed", failures) : std::string());
    html += R"(<section><h2>Inputs</h2><div class="shots">
<figure><img src="input-a.png" alt="input A"><figcaption>A</figcaption></figure>
<figure><img src="input-b.png" alt="input B"><figcaption>B</figcaption></figure>
</div></section>
)";
    for (const char* tab : {"effects", "transitions"}) {
        html += fmt::format("<h2>{}</h2>\n", tab == std::string("effects") ? "Effects" : "Transitions");
        for (const auto& entry : entries) {
            if (entry.tab != tab) {
                continue;
            }
            html += fmt::format("<section id=\"{0}\"><h3>{0} <small>{1}{2}</small></h3>\n", Escape(entry.id),
                                Escape(entry.kind),
                                entry.settingsNote.empty() ? std::string() : ", " + Escape(entry.settingsNote));
            if (!entry.failure.empty()) {
                html += fmt::format("<p class=\"failure\">failed: {}</p>\n", Escape(entry.failure));
            }
            html += "<div class=\"shots\">\n";
            for (const auto& shot : entry.shots) {
                html += fmt::format("<figure><img src=\"{0}\" alt=\"{1}\"><figcaption>{2}</figcaption></figure>\n",
                                    Escape(shot.file), Escape(entry.id), Escape(shot.caption));
            }
            html += "</div></section>\n";
        }
    }
    html += "</body>\n</html>\n";
    return html;
}

}  // namespace

int RunGallery(Module& module, const std::string& folderName, const std::vector<std::string>& inputPaths) {
    if (inputPaths.size() > 2) {
        throw UsageError("gallery takes at most two inputs, A and B");
    }
    for (const auto& path : inputPaths) {
        if (IsRaw(path)) {
            throw UsageError(fmt::format("gallery takes PNG inputs, not {}", path));
        }
    }
    RequireGl();
    Picture a = inputPaths.empty() ? DrawPictureA(kDefaultWidth, kDefaultHeight) : ReadPng(inputPaths[0]);
    Picture b = inputPaths.size() < 2 ? DrawPictureB(a.width, a.height) : ReadPng(inputPaths[1]);
    CheckFrameSize(a.width, a.height, inputPaths.empty() ? "A" : inputPaths[0]);
    if (a.width != b.width || a.height != b.height) {
        throw std::invalid_argument(fmt::format("The inputs differ in size: {} is {}x{}, {} is {}x{}", inputPaths[0],
                                                a.width, a.height, inputPaths[1], b.width, b.height));
    }

    const std::filesystem::path folder(folderName);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw std::runtime_error(fmt::format("Cannot make the folder {}: {}", folderName, error.message()));
    }
    WriteFile(folder / "input-a.png", EncodePng(a));
    WriteFile(folder / "input-b.png", EncodePng(b));

    const auto& registrations = module.GetRegistry().Registrations();
    std::vector<Entry> entries;
    int failures = 0;
    ProgressLine progress(static_cast<int>(registrations.size()));
    for (const auto& registration : registrations) {
        ThrowIfInterrupted();
        progress.Show(static_cast<int>(entries.size()), registration.classId);
        Entry& entry = entries.emplace_back();
        entry.id = registration.classId;
        entry.kind = KindName(registration.Kind());
        entry.tab = TabName(Proc::EffectKind::Effect);
        try {
            RenderEntry(module, registration.classId, a, b, folder, entry);
        } catch (const std::exception& failure) {
            entry.failure = FirstLine(Kelpin::DescribeException(failure));
            ++failures;
            progress.Clear();
            std::cerr << registration.classId << ": " << entry.failure << '\n';
        }
    }
    progress.Show(static_cast<int>(entries.size()));

    const std::string html = IndexHtml(entries, failures);
    WriteFile(folder / "index.html", std::span(reinterpret_cast<const uint8_t*>(html.data()), html.size()));
    if (failures > 0) {
        std::cerr << fmt::format("{} of {} registrations failed; see {}\n", failures, entries.size(),
                                 (folder / "index.html").string());
        return 1;
    }
    return 0;
}

}  // namespace Kelpin::Host
