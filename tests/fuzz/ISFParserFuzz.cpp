// Any text given to the shader-format reader and generator ends in a result or an exception,
// never in a crash or a hang. The input holds the description, the fragment shader and the vertex
// shader, separated by lines of "---". No GL is needed.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "ISF/ISFParser.h"

namespace {

std::string Take(std::string& rest) {
    static const std::string kSeparator = "\n---\n";
    const std::size_t end = rest.find(kSeparator);
    std::string part = rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : rest.substr(end + kSeparator.size());
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string rest(reinterpret_cast<const char*>(data), size);
    const std::string config = Take(rest);
    const std::string fragment = Take(rest);
    const std::string vertex = Take(rest);
    try {
        Kelpin::Ogl::ISF::ISFParser parser(config, vertex, fragment);
        parser.AddParamsFromISF();
        parser.AddUsedBuiltins();
        (void)parser.GetFragmentText();
        (void)Kelpin::Ogl::ISF::ISFParser::GetPasses(parser.elements);
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): refusing the text is a result
    }
    return 0;
}
