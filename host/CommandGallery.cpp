// gallery: every registration rendered from two pictures (a transition as a clip of five frames,
// of which it shows the three between the ends), shown by family in an index.html, each picture
// with the render command that makes it.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <string_view>

#include <fmt/format.h>

#include "Commands.h"
#include "Families.h"
#include "PngCodec.h"
#include "Rendering.h"
#include "SettingsSummaries.h"
#include "foundation/Exception.h"
#include "ogl/OglManager.h"

namespace Kelpin::Host {
namespace {

// Renders each registration into a folder and writes a page that shows the pictures with the shell
// commands that make them. RunGallery checks the inputs, writes them to the folder, then has
// RenderEntry fill one Entry per registration; IndexHtml groups the finished entries by tab and
// family. RenderEntry builds the input sources and the command text side by side, so a change to
// one must be made to the other or the page shows a command that gives another picture. Commands
// are relative to the gallery folder, which is why the input files must be written there under the
// names the commands use.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 360;
// The render command's own defaults, so that the commands under the pictures need not give them.
const double kClipSeconds = RenderOptions{}.duration;
// The progress at which an effect that is not a transition is rendered as a single frame.
const double kEffectProgress = RenderOptions{}.progress;
const double kClipFps = RenderOptions{}.fps;
// Progress 0, 0.25, 0.5, 0.75 and 1; the page shows the three between the ends.
constexpr int kTransitionFrames = 5;
constexpr int kPercent = 100;

// One picture on the page. The file is a name inside the gallery folder, used as link and image
// source alike; several shots may carry the same command when one run makes them all.
struct Shot {
    std::string file;
    std::string caption;
    std::string command;
};

// What the page shows of one registration. RunGallery fills in what is known without rendering,
// RenderEntry adds the tab and the shots.
struct Entry {
    std::string id;
    // Compared with "effects" and "transitions" when the page is built; an entry with any other
    // text would appear in neither part.
    std::string tab;
    std::string kind;
    /// The settings class's own line.
    std::string summary;
    std::vector<Shot> shots;
    // Empty when the rendering succeeded; otherwise the first line of the error, shown in place of
    // pictures.
    std::string failure;
    /// Whether its command gives another picture each time it runs.
    bool random = false;
};

/// The program as the commands run in the folder name it, and the folder itself.
struct Names {
    // Not yet quoted: it goes through ShellWord when a command is put together.
    std::string program;
    std::filesystem::path folder;
};

// Works in one pass over the characters, so the ampersand of an entity it has just written is not
// escaped again. Apostrophes stay as they are, which suits the page's attributes, since those
// stand in double quotes.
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

/// A command as HTML in which a line breaks only between its words, unless a word is longer than
/// the line; copied, it reads as the command.
std::string CommandHtml(const std::string& command) {
    std::string html;
    std::size_t start = 0;
    while (start < command.size()) {
        std::size_t end = command.find(' ', start);
        // A quoted word holds its spaces.
        if (command[start] == '\'') {
            // Looks for the space after the closing quote, not the first one: "-s 'my file.json'
            // -o" becomes three spans, with 'my file.json' whole in the second.
            const std::size_t close = command.find('\'', start + 1);
            end = close == std::string::npos ? std::string::npos : command.find(' ', close);
        }
        // Turns npos, found at the last word, into the length. Without it, end + 1 would wrap
        // round to 0 and the loop would start over for ever.
        end = std::min(end, command.size());
        // The space goes between the spans rather than inside them, where it is both the place a
        // line may break and the space that gets copied.
        html += fmt::format("{}<span>{}</span>", start == 0 ? "" : " ", Escape(command.substr(start, end - start)));
        start = end + 1;
    }
    return html;
}

// Commit is reached only when Write has not thrown.
void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    PendingFile file(path);
    file.Write(bytes);
    file.Commit();
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

/// A word of a shell command, quoted where the shell would otherwise read it differently.
std::string ShellWord(const std::string& word) {
    // An empty word counts as not plain and becomes '', as it would otherwise vanish from the
    // command. The cast is needed because isalnum is undefined for negative values, which the
    // bytes of UTF-8 names can be where char is signed.
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
               std::string_view("_./,:=+-").find(c) != std::string_view::npos;
    });
    if (plain) {
        return word;
    }
    std::string quoted = "'";
    for (const char c : word) {
        // Nothing can be escaped inside single quotes, so an apostrophe closes them, adds an
        // escaped one and opens them again: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

/// `path` as seen from `folder`, so that a command run in the folder finds it: relative where the
/// two share a folder below the root, absolute otherwise.
std::string FromFolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code error;
    const auto target = std::filesystem::weakly_canonical(path, error);
    const auto base = std::filesystem::weakly_canonical(folder, error);
    // The form with four iterators stops at the end of the shorter path, so either may be the
    // longer one.
    const auto [targetAt, baseAt] = std::mismatch(target.begin(), target.end(), base.begin(), base.end());
    // The root counts as one shared element. /home/u/build/x seen from /home/u/out shares three
    // and becomes ../build/x; /usr/bin/x shares only the root and stays absolute.
    const bool sharesMoreThanRoot = std::distance(target.begin(), targetAt) > 1;
    if (error || !sharesMoreThanRoot) {
        return target.string();
    }
    return std::filesystem::relative(target, base, error).string();
}

// Makes the folder absolute first, so that the names hold whatever the working directory. Where
// the program's own path is not known, the bare name is left for the shell to look up.
Names CommandNames(const std::filesystem::path& folder) {
    std::error_code error;
    const auto absoluteFolder = std::filesystem::absolute(folder, error);
    const auto program = Module::ProgramPath();
    std::string name = "kelpin-host";
    if (!program.empty()) {
        name = FromFolder(program, absoluteFolder);
        // A program that lies in the folder itself comes out as a bare name, which a shell would
        // seek in PATH rather than here; the ./ prevents that.
        if (!std::filesystem::path(name).has_parent_path()) {
            name = "./" + name;
        }
    }
    return {name, absoluteFolder};
}

/// What the registrations are rendered from: the two pictures, the mask, and the inputs of the
/// effects that change nothing on a still, opaque picture.
struct Inputs {
    Picture a;
    Picture b;
    Picture mask;
    /// A with its sides transparent, as a narrower clip in a wide frame has them.
    Picture pillarbox;
};

/// A panning clip of A, written as raw frames, whose last frame shows what an effect carries over.
constexpr const char* kPanFile = "pan.rgba";
constexpr int kPanFrames = 6;

/// Which input shows a registration at its best: the picture, or what it needs instead.
enum class Scene { Picture, Pillarbox, Pan };

// Matches exact class ids, so a renamed effect falls back to the plain picture without any error.
Scene SceneOf(const std::string& classId) {
    if (classId == "EffectFillBlurredBackground") {
        return Scene::Pillarbox;
    }
    if (classId == "EffectMotionBlur") {
        return Scene::Pan;
    }
    return Scene::Picture;
}

/// Picture A with all but the middle of a 4:3 picture transparent, as a 4:3 clip in a 16:9 frame.
Picture Pillarbox(const Picture& a) {
    Picture picture = WithAlpha(a);
    // For 640x360 the column is 480 wide and starts at 80, so x from 0 to 79 and from 560 to 639
    // turn transparent. A picture narrower than 4:3 keeps its full width through the min, and
    // nothing is cleared.
    const int column = std::min(a.width, std::max(1, a.height * 4 / 3));
    const int left = (a.width - column) / 2;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (x < left || x >= left + column) {
                // Only the alpha byte, the fourth of the pixel, is cleared; the colours stay. The
                // cast comes first so that the product is worked out in size_t rather than int.
                picture.pixels[(static_cast<std::size_t>(y) * a.width + x) * 4 + 3] = 0;
            }
        }
    }
    return picture;
}

/// Picture A moving left, a fiftieth of its width a frame, as raw RGBA frames.
std::vector<uint8_t> Pan(const Picture& a) {
    const Picture rgba = WithAlpha(a);
    // At least one pixel, as a width below 50 would otherwise give 0 and a clip that stands still.
    // At 640 the step is 12, so the last of the six frames is shifted by 60.
    const int step = std::max(1, a.width / 50);
    std::vector<uint8_t> frames;
    frames.reserve(rgba.pixels.size() * kPanFrames);
    for (int frame = 0; frame < kPanFrames; ++frame) {
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                // Past the right edge the last column is repeated, so every frame stays full and
                // opaque where A is.
                const int from = std::min(a.width - 1, x + frame * step);
                const auto at = rgba.pixels.begin() + (static_cast<std::ptrdiff_t>(y) * a.width + from) * 4;
                frames.insert(frames.end(), at, at + 4);
            }
        }
    }
    return frames;
}

/// Renders one registration into `folder`, filling in what the index shows of it.
void RenderEntry(Module& module, const std::string& classId, const Inputs& pictures, const Names& names, Entry& entry) {
    EffectInstance effect(module.Factory(), module.GetRegistry(), classId);
    // Set before anything is rendered, so that an effect that fails later still appears under its
    // own tab.
    entry.tab = TabName(effect.Tab());
    const Scene scene = SceneOf(classId);
    std::string arguments = " render " + ShellWord(classId);
    std::vector<std::unique_ptr<InputSource>> inputs;
    switch (scene) {
        case Scene::Picture:
            inputs.push_back(MakePictureSource("A", pictures.a, Conf::ColorSpace::BT709));
            arguments += " -i input-a.png";
            break;
        case Scene::Pillarbox:
            inputs.push_back(MakePictureSource("A", pictures.pillarbox, Conf::ColorSpace::BT709));
            arguments += " -i pillarbox.png";
            break;
        case Scene::Pan:
            // Raw frames carry no size of their own, so the source is given A's here and the
            // command gets a matching --size.
            inputs.push_back(MakeRawSource((names.folder / kPanFile).string(), {pictures.a.width, pictures.a.height},
                                           Conf::ColorSpace::BT709));
            arguments += fmt::format(" -i {} --size {}x{}", kPanFile, pictures.a.width, pictures.a.height);
            break;
    }
    if (effect.Kind() != InputKind::OneInput) {
        inputs.push_back(MakePictureSource("B", pictures.b, Conf::ColorSpace::BT709));
        arguments += " -i input-b.png";
    }
    if (effect.Kind() == InputKind::VarInput) {
        inputs.push_back(MakePictureSource("mask", pictures.mask, Conf::ColorSpace::BT709));
        arguments += " -i mask.png";
    }
    // Settings are named in the command only when an example was applied, by a path that works
    // from the gallery folder.
    if (const auto example = ApplyExampleSettings(effect)) {
        arguments += " -s " + ShellWord(FromFolder(*example, names.folder));
    }
    const std::string program = ShellWord(names.program) + arguments;
    if (scene == Scene::Pan) {
        const std::string clip = classId + ".png";
        const auto sink = MakePngSink((names.folder / clip).string(), kPanFrames);
        RenderFrames(effect, inputs, Timeline::Clip(kPanFrames, kClipFps, effect.Kind()), *sink, nullptr);
        // Commit follows RenderFrames, and the shot follows Commit. When rendering throws, the
        // entry keeps no shot, and the page does not link to a picture that was not finished.
        sink->Commit();
        // Frames are numbered from 0, so the last of six has index 5.
        const std::string file = NumberedPath(clip, kPanFrames - 1, kPanFrames);
        entry.shots.push_back({file, fmt::format("the last of {} frames of A panning: {}", kPanFrames, file),
                               program + fmt::format(" --frames {} -o ", kPanFrames) + ShellWord(clip)});
        // Must return here: the code below would render the effect again as a single frame or a
        // transition.
        return;
    }
    // Decided by the tab rather than by the number of inputs, so an effect with two inputs that is
    // not a transition also gives one picture.
    if (effect.Tab() != Proc::EffectKind::Transition) {
        const std::string file = classId + ".png";
        const auto sink = MakePngSink((names.folder / file).string());
        RenderFrames(effect, inputs, Timeline::SingleFrame(kEffectProgress, kClipSeconds), *sink, nullptr);
        sink->Commit();
        entry.shots.push_back({file, std::string(), program + " -o " + ShellWord(file)});
        return;
    }
    // A short clip rather than single frames, so that a transition that carries its blur or its
    // step from one frame to the next shows it, and one command makes every picture.
    const std::string clip = classId + ".png";
    const auto sink = MakePngSink((names.folder / clip).string(), kTransitionFrames);
    RenderFrames(effect, inputs, Timeline::Clip(kTransitionFrames, kClipFps, effect.Kind()), *sink, nullptr);
    sink->Commit();
    const std::string command = program + fmt::format(" --frames {} -o ", kTransitionFrames) + ShellWord(clip);
    // Leaves out the first and last frames, which are rendered but not shown. Frames 1, 2 and 3 of
    // five give 25, 50 and 75 percent, and share one command.
    for (int frame = 1; frame < kTransitionFrames - 1; ++frame) {
        const int percent = frame * kPercent / (kTransitionFrames - 1);
        const std::string file = NumberedPath(clip, frame, kTransitionFrames);
        entry.shots.push_back({file, fmt::format("{}%: {}", percent, file), command});
    }
}

/// The tab's entries by family, in the order of Families(), then any that no family lists.
std::vector<std::pair<std::string, std::vector<const Entry*>>> ByFamily(const std::vector<Entry>& entries,
                                                                        const std::string& tab) {
    std::vector<std::pair<std::string, std::vector<const Entry*>>> groups;
    for (const auto& family : Families()) {
        // This reference is good only until the next emplace_back on `groups`, which may move
        // them; it is taken anew for each family.
        auto& members = groups.emplace_back(family.name, std::vector<const Entry*>()).second;
        for (const char* id : family.ids) {
            // Looping over the family's ids on the outside makes the family's order decide, not
            // the order of registration.
            for (const auto& entry : entries) {
                if (entry.tab == tab && entry.id == id) {
                    members.push_back(&entry);
                }
            }
        }
    }
    groups.emplace_back("Other", std::vector<const Entry*>());
    for (const auto& entry : entries) {
        if (entry.tab == tab && FamilyOf(entry.id) == "Other") {
            groups.back().second.push_back(&entry);
        }
    }
    // Drops the families without a member in this tab, and "Other" when it is empty, so that the
    // page has no bare headings or links to them.
    std::erase_if(groups, [](const auto& group) { return group.second.empty(); });
    return groups;
}

// Used for the links and for the headings they lead to, so both must pass the same tab and family.
// A run of other characters gives one dash: "Blur & Sharpen" under effects becomes
// effects-blur-sharpen. The tab in front keeps a family that is in both tabs from having one id
// twice.
std::string Anchor(const std::string& tab, const std::string& family) {
    std::string anchor = tab + "-";
    for (const char c : family) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (anchor.back() != '-') {
            anchor += '-';
        }
    }
    return anchor;
}

// Builds the whole page in memory, with styles, links, inputs and then the entries. Text from the
// registrations goes through Escape or CommandHtml before it is added.
std::string IndexHtml(const std::vector<Entry>& entries, int failures, int width, int height) {
    std::string html = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Kelpin effects gallery</title>
<style>
body { background: #1d1f21; color: #e0e0e0; font: 14px sans-serif; margin: 24px; }
h1, h2, h3 { font-weight: normal; }
h3 { border-bottom: 1px solid #444; padding-bottom: 4px; }
nav a { color: #8ab4f8; margin-right: 12px; white-space: nowrap; }
section { margin: 0 0 28px; }
.family { display: flex; flex-wrap: wrap; gap: 0 24px; }
h4 { font: bold 15px monospace; margin: 0 0 6px; max-width: 320px; overflow-wrap: anywhere; }
h4 small { font-weight: normal; color: #9a9a9a; }
.shots { display: flex; gap: 10px; flex-wrap: wrap; }
figure { margin: 0; width: 320px; }
.summary { color: #c5c8c6; margin: 0 0 6px; max-width: 320px; }
)";
    // Pictures not yet loaded keep the inputs' shape, so that lazy loading fetches only those in view.
    html += fmt::format("figure img {{ width: 320px; aspect-ratio: auto {} / {}; display: block; ", width, height);
    // Added directly, not through fmt::format, so its braces are single; in a format string each
    // would have to be doubled. It completes the rule for the images begun just above.
    html += R"(background: repeating-conic-gradient(#555 0 25%, #777 0 50%) 0 0 / 16px 16px; }
figcaption { color: #9a9a9a; font-size: 12px; }
figcaption code { display: block; color: #c5c8c6; font-size: 11px; margin-top: 2px; }
figcaption code span { display: inline-block; max-width: 100%; overflow-wrap: anywhere; }
.random { color: #e6c07b; margin: 0 0 6px; max-width: 320px; font-size: 12px; }
.failure { color: #ff8a80; font-family: monospace; white-space: pre-wrap; }
</style>
</head>
<body>
<h1>Kelpin effects gallery</h1>
)";
    // The total includes the failed registrations; their number is added only when there are some.
    html += fmt::format(
        "<p>{} registrations{}. Under each picture is the command that made it, run in this folder. The pictures "
        "are shown at half size; click one for its full size, where the grey square at the top left of A shows as "
        "what it is, a checkerboard of single pixels for the effects that blur, sharpen or find edges.</p>\n",
        entries.size(), failures > 0 ? fmt::format(", {} failed", failures) : std::string());
    // Grouped once and used for both the links and the sections, so the two cannot disagree.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::vector<const Entry*>>>>> tabs;
    for (const char* tab : {"effects", "transitions"}) {
        tabs.emplace_back(tab, ByFamily(entries, tab));
    }
    for (const auto& [tab, groups] : tabs) {
        html += fmt::format("<nav>{}:", tab == "effects" ? "Effects" : "Transitions");
        for (const auto& [family, members] : groups) {
            html += fmt::format(" <a href=\"#{}\">{}</a>", Anchor(tab, family), Escape(family));
        }
        html += "</nav>\n";
    }
    html += R"(<section><h2>Inputs</h2><div class="shots">
<figure><a href="input-a.png"><img src="input-a.png" alt="input A"></a><figcaption>A, with a checkerboard of single pixels at its top left, grey at this size</figcaption></figure>
<figure><a href="input-b.png"><img src="input-b.png" alt="input B"></a><figcaption>B</figcaption></figure>
<figure><a href="mask.png"><img src="mask.png" alt="mask"></a><figcaption>mask, the third input of the effects that take a list</figcaption></figure>
<figure><a href="pillarbox.png"><img src="pillarbox.png" alt="A with transparent sides"></a><figcaption>A with transparent sides, for the effect that fills them</figcaption></figure>
</div></section>
)";
    for (const auto& [tab, groups] : tabs) {
        html += fmt::format("<h2>{}</h2>\n", tab == "effects" ? "Effects" : "Transitions");
        for (const auto& [family, members] : groups) {
            html += fmt::format("<h3 id=\"{}\">{}</h3>\n<div class=\"family\">\n", Anchor(tab, family), Escape(family));
            // A failed entry gets its section as well, with the message and no figures. The class
            // id is the section's id, so the page can be opened at one effect.
            for (const Entry* entry : members) {
                html += fmt::format("<section id=\"{0}\"><h4>{0} <small>{1}</small></h4>\n", Escape(entry->id),
                                    Escape(entry->kind));
                if (!entry->summary.empty()) {
                    html += fmt::format("<p class=\"summary\">{}</p>\n", Escape(entry->summary));
                }
                if (entry->random) {
                    html += "<p class=\"random\">Draws at random: its command gives another picture each time.</p>\n";
                }
                if (!entry->failure.empty()) {
                    html += fmt::format("<p class=\"failure\">failed: {}</p>\n", Escape(entry->failure));
                }
                html += "<div class=\"shots\">\n";
                for (const auto& shot : entry->shots) {
                    // CommandHtml escapes the words itself and returns markup, so its result must
                    // not go through Escape again.
                    html += fmt::format(
                        "<figure><a href=\"{0}\"><img src=\"{0}\" alt=\"{1}\" loading=\"lazy\"></a>"
                        "<figcaption>{2}<code>{3}</code></figcaption></figure>\n",
                        Escape(shot.file), Escape(entry->id), Escape(shot.caption), CommandHtml(shot.command));
                }
                html += "</div></section>\n";
            }
            html += "</div>\n";
        }
    }
    html += "</body>\n</html>\n";
    return html;
}

}  // namespace

// Returns 0 when every registration rendered and 1 when some failed; wrong arguments or inputs, or
// a folder that cannot be made, throw instead. The arguments are checked before OpenGL is needed
// and before anything is written.
int RunGallery(Module& module, const std::string& folderName, const std::vector<std::string>& inputPaths) {
    if (inputPaths.size() > 2) {
        throw UsageError("The gallery takes at most two inputs, A and B");
    }
    for (const auto& path : inputPaths) {
        if (IsRaw(path)) {
            throw UsageError(fmt::format("The gallery takes PNG inputs, not {}", path));
        }
    }
    RequireGl();
    Picture a = inputPaths.empty() ? DrawPictureA(kDefaultWidth, kDefaultHeight)
                                   : ReadPng(inputPaths[0], Ogl::OglManager::GetInstance().MaxTextureSize());
    // A drawn B takes A's size, so it fits whatever picture was given for A.
    Picture b = inputPaths.size() < 2 ? DrawPictureB(a.width, a.height)
                                      : ReadPng(inputPaths[1], Ogl::OglManager::GetInstance().MaxTextureSize());
    CheckFrameSize(a.width, a.height, inputPaths.empty() ? "A" : inputPaths[0]);
    // Two given pictures are what can differ here, which is why the message may name both paths.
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
    const Inputs pictures{a, b, DrawMask(a.width, a.height), Pillarbox(a)};
    WriteFile(folder / "input-a.png", EncodePng(a));
    WriteFile(folder / "input-b.png", EncodePng(b));
    WriteFile(folder / "mask.png", EncodePng(pictures.mask));
    WriteFile(folder / "pillarbox.png", EncodePng(pictures.pillarbox));
    // The pan scene reads this file by name, so it has to be written before the first registration
    // is rendered.
    WriteFile(folder / kPanFile, Pan(a));
    const Names names = CommandNames(folder);

    const auto& registrations = module.GetRegistry().Registrations();
    std::vector<Entry> entries;
    int failures = 0;
    ProgressLine progress(static_cast<int>(registrations.size()), "registrations");
    for (const auto& registration : registrations) {
        // Shows the number already done: the entry for this registration is added just after.
        progress.Show(static_cast<int>(entries.size()), registration.classId);
        // Valid until the next emplace_back, which may move the entries; it is used only within
        // this round of the loop.
        Entry& entry = entries.emplace_back();
        entry.id = registration.classId;
        entry.kind = KindName(registration.Kind());
        entry.summary = SettingsSummary(registration.classId);
        entry.random = DrawsAtRandom(registration.classId);
        entry.tab = TabName(Proc::EffectKind::Effect);
        // One failing registration must not cost the rest of the gallery, so its error is kept in
        // the entry and the loop goes on.
        try {
            RenderEntry(module, registration.classId, pictures, names, entry);
        } catch (const std::exception& failure) {
            entry.failure = FirstLine(Kelpin::DescribeException(failure));
            ++failures;
            // Takes the progress line away first, so that the error does not land on the same
            // line.
            progress.Clear();
            std::cerr << registration.classId << ": " << entry.failure << '\n';
        }
    }
    progress.Show(static_cast<int>(entries.size()));

    // Written with failures too, since the page is where they are shown beside the pictures that
    // did succeed.
    const std::string html = IndexHtml(entries, failures, a.width, a.height);
    // The span only looks at the bytes of `html`, which therefore has to outlive the call.
    WriteFile(folder / "index.html", std::span(reinterpret_cast<const uint8_t*>(html.data()), html.size()));
    const std::string page = (names.folder / "index.html").lexically_normal().string();
    progress.Clear();
    if (failures > 0) {
        std::cerr << fmt::format("{} of {} registrations failed; see {}\n", failures, entries.size(), page);
        return 1;
    }
    std::cout << fmt::format("The gallery of {} registrations: {}\n", entries.size(), page);
    return 0;
}

}  // namespace Kelpin::Host
