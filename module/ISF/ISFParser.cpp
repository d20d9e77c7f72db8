/*
 * Turns a JSON shader description and the user's GLSL sources into an element map and two GLSL
 * texts that are ready to compile. AddParamsFromISF checks and parses the JSON, then hands it to
 * the virtual ParseDocument, which reads inputs, then passes, fills in the passes' size
 * expressions and generates the texts. The C++ type held in each std::any drives the later steps:
 * tables keyed by type_index choose how a value is substituted, declared or sent to a program.
 * Text generation works by replacing words and prepending declarations, so what is added last
 * stands first. AddUsedBuiltins searches the generated texts and therefore has to run after
 * AddParamsFromISF.
 */
#include "ISF/ISFParser.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include <fmt/format.h>
#include <glog/logging.h>
#include <glm/glm.hpp>

#include "foundation/Property.h"
#include "framework/Errors.h"
#include "helpers/ISFNames.h"
#include "ogl/Shader.h"

namespace Kelpin::Proc::ISF {
namespace {

/// Where an element is: "input 2", or with its name "pass 0 ("blurred")".
std::string Place(const char* section, std::size_t position, const std::string& name = {}) {
    return name.empty() ? fmt::format("{} {}", section, position)
                        : fmt::format("{} {} (\"{}\")", section, position, name);
}

/// A value as the description spells it, cut short.
std::string Spelling(const Json& value) {
    constexpr std::size_t kShown = 40;
    std::string text = value.dump();
    // A text of 40 bytes is shown whole; one of 41 becomes its first 40 bytes and three dots.
    if (text.size() > kShown) {
        text = text.substr(0, kShown) + "...";
    }
    return text;
}

// The key must be present, so callers test contains() first. `example` is pasted in after "a
// text", which gives messages such as: TYPE of input 2 ("speed") must be a text such as "float",
// not 5.
std::string ReadText(const Json& element, const char* key, const std::string& place, const char* example = "") {
    const Json& value = element.at(key);
    if (!value.is_string()) {
        THROW_KELPIN_EXCEPTION(fmt::format("{} of {} must be a text{}, not {}", key, place, example, Spelling(value)));
    }
    return value.get<std::string>();
}

// Stricter than the DEFAULT of a Bool input, which goes through ReadInt: here 0 and 1 are refused
// and only JSON true or false passes.
bool ReadBool(const Json& element, const char* key, const std::string& place) {
    const Json& value = element.at(key);
    if (!value.is_boolean()) {
        THROW_KELPIN_EXCEPTION(fmt::format("{} of {} must be true or false, not {}", key, place, Spelling(value)));
    }
    return value.get<bool>();
}

}  // namespace

template <class Element, class PassElement, class ImageElement>
void ISFParser<Element, PassElement, ImageElement>::AddParamsFromISF() {
    // The description's values are copied and compared, which recurses once a level.
    if (const std::size_t at = Core::FindNestingBeyond(configText, Core::Property::kMaxDepth);
        at != std::string::npos) {
        // Raised as the library's own syntax error, id 101, so that a caller catching
        // Json::parse_error handles too deep a text like a malformed one. The offset found counts
        // from zero and the reported byte from one, hence the + 1.
        throw Json::parse_error::create(
            101, at + 1, fmt::format("lists and objects nest more than {} levels deep", Core::Property::kMaxDepth),
            static_cast<const Json*>(nullptr));
    }
    // The arguments mean no callback, throw on bad syntax, and do not ignore comments, so a
    // comment in the description is a syntax error.
    const Json root = Json::parse(configText, nullptr, true, false);
    // INPUTS must be present even when it is empty; PASSES may be missing, since ParseSection
    // returns quietly for a section that is not there.
    if (!root.is_object() || !root.contains("INPUTS")) {
        THROW_KELPIN_EXCEPTION("INPUT section not found!");
    }
    ParseDocument(root);
}

template <class Element, class PassElement, class ImageElement>
void ISFParser<Element, PassElement, ImageElement>::ParseSection(const Json& root, const std::string& section,
                                                                 const Reader& reader) {
    if (!root.is_object() || !root.contains(section)) {
        return;
    }
    std::size_t position = 0;
    const auto read = [&](const Json& element) {
        if (!element.is_null()) {
            auto [name, value] = reader(element, position);
            // A reader returns an empty value for an element to be left out, such as one that is
            // not an object or an input of an unhandled type. Such an element never takes up its
            // name.
            if (value.has_value()) {
                elements.try_emplace(std::move(name), std::move(value));
            }
        }
        // Null and skipped elements are counted too, so the place in a message matches the
        // description. In [null, {...}] the object is element 1, counting from zero.
        ++position;
    };
    const Json& value = root.at(section);
    if (value.is_array() || value.is_object()) {
        for (const Json& element : value) {
            read(element);
        }
    } else {
        read(value);
    }
}

template <class Element, class PassElement, class ImageElement>
NamedElement ISFParser<Element, PassElement, ImageElement>::ParseInputElement(const Json& element,
                                                                              std::size_t position) {
    if (!element.is_object()) {
        return {};
    }
    // The name is read before the type so that later messages can quote it. An input without NAME
    // gets the empty name and is still read.
    const std::string name =
        element.contains("NAME") ? ReadText(element, "NAME", Place("input", position)) : std::string();
    const std::string place = Place("input", position, name);
    if (!element.contains("TYPE")) {
        THROW_KELPIN_EXCEPTION(fmt::format("TYPE_KEY for element not found: {} has no TYPE", place));
    }
    const InputTypeValue type = GetInputTypeFromString(ReadText(element, "TYPE", place, " such as \"float\""));
    // Two switches, because Image and Event need no DEFAULT and must return before the check for
    // it. An event starts as false. A type added here that has a default needs a case in both
    // switches, or it falls into the vec4 branch below.
    switch (type) {
        case Image:
            return MakeImageElement(name);
        case Event:
            return MakeBoolElement(name, false);
        case Bool:
        case Long:
        case Float:
        case Point2D:
        case Color:
            break;
        default:
            return {};
    }
    if (!element.contains(DEFAULT_KEY)) {
        THROW_KELPIN_EXCEPTION("DEFAULT_KEY for element with name: " + name + " not found");
    }
    switch (type) {
        case Bool:
            // Any number is taken: 2 gives true, while 0.5 truncates to 0 and gives false.
            return MakeBoolElement(name, Ogl::ISF::ReadInt(element.at(DEFAULT_KEY)) != 0);
        case Long:
            return MakeIntElement(name, element);
        case Float:
            return MakeFloatElement(name, element);
        case Point2D:
            return MakeVec2Element(name, element);
        default:
            return MakeVec4Element(name, element);
    }
}

template <class Element, class PassElement, class ImageElement>
NamedElement ISFParser<Element, PassElement, ImageElement>::ParsePassElement(const Json& element,
                                                                             std::size_t position) {
    if (!element.is_object()) {
        return {};
    }
    const std::string target =
        element.contains("TARGET") ? ReadText(element, "TARGET", Place("pass", position)) : std::string();
    const std::string place = Place("pass", position, target);
    PassElement pass;
    if (element.contains("PERSISTENT")) {
        pass.persistent = ReadBool(element, "PERSISTENT", place);
    }
    // The pairs hold pointers to the key names and to the fields of `pass`, so writing through
    // `expression` fills the pass even though the pairs themselves are const.
    for (const auto& [key, expression] : {std::pair{&WIDTH_KEY, &pass.width}, std::pair{&HEIGHT_KEY, &pass.height}}) {
        if (!element.contains(*key)) {
            continue;
        }
        *expression = ReadText(element, key->c_str(), place, " such as \"$WIDTH / 2\"");
        // Measured on the text as written, before substitution lengthens it. 1000 bytes are
        // accepted and 1001 refused.
        if (expression->size() > kMaxSizeExpression) {
            THROW_KELPIN_EXCEPTION(fmt::format("{} of {} is {} bytes long; a size expression may have at most {}", *key,
                                               place, expression->size(), kMaxSizeExpression));
        }
    }
    // As written, for messages about the expressions once their variables are replaced.
    pass.place = place;
    pass.widthSource = pass.width;
    pass.heightSource = pass.height;
    // Counts the passes read, not their positions, so a null before a pass does not raise its
    // index. It is taken before ParseSection drops a repeated target, so the kept indices stay in
    // order but can have gaps. GetPasses sorts by it.
    pass.index = passCounter++;
    return MakePassElement(target, pass);
}

template <class Element, class PassElement, class ImageElement>
void ISFParser<Element, PassElement, ImageElement>::SubstitutePassValues(
    const std::unordered_map<std::type_index, Substitution>& table) {
    // Pointers into the map stay valid here because the loops below change pass values only and
    // neither insert nor erase. Filtering by `table` first also guarantees that table.at() finds
    // an operation for each entry.
    std::vector<const ElementMap::value_type*> values;
    for (const auto& entry : elements) {
        if (table.contains(std::type_index(entry.second.type()))) {
            values.push_back(&entry);
        }
    }
    // With inputs "size" and "sizeBig", replacing "size" first would turn the variable for
    // "sizeBig" into a number followed by "Big". Names of equal length are ordered alphabetically,
    // so the result does not depend on the hash map's order.
    std::sort(values.begin(), values.end(), [](const auto* a, const auto* b) {
        return a->first.size() != b->first.size() ? a->first.size() > b->first.size() : a->first < b->first;
    });
    for (auto& [name, value] : elements) {
        auto* pass = std::any_cast<PassElement>(&value);
        if (pass == nullptr || name.empty()) {
            continue;
        }
        SubstitutePassSizeVariables(*pass);
        for (std::string* expression : {&pass->width, &pass->height}) {
            for (const auto* entry : values) {
                table.at(std::type_index(entry->second.type()))(entry->first, entry->second, *expression);
            }
        }
    }
}

}  // namespace Kelpin::Proc::ISF

namespace Kelpin::Ogl::ISF {
namespace {

using Proc::ISF::ReplaceString;
namespace Names = Proc::ISF;

// GLSL 1.30 numbers the line after `#line n` as n + 1.
const std::string kUserTextLines = "#line 0\n";

// The spaces keep the number apart from its neighbours: with n = -2, a minus sign before the
// variable gives "4- -2 " and not "4--2", which GLSL would read as a decrement. Floats are written
// in fixed notation with a decimal point, 2 as " 2.000000 ", so GLSL sees a float and not an int.
template <class T>
void ReplaceStringToValue(const std::string& name, const T& value, std::string& text) {
    std::string number;
    if constexpr (std::is_integral_v<T>) {
        number = fmt::format(" {} ", value);
    } else {
        number = fmt::format(" {:f} ", value);
    }
    ReplaceString(Names::VARIABLE_SIGN + name, number, text, true);
}

const std::unordered_map<std::type_index, std::function<void(const std::string&, const std::any&, std::string&)>>
    kReplaceStringToValue{
        Proc::ISF::AnyToType<int, std::string&>(&ReplaceStringToValue<int>),
        Proc::ISF::AnyToType<float, std::string&>(&ReplaceStringToValue<float>),
    };

// Prepends, so the uniform is declared before anything already in `text` that uses it. The value
// is unused; only its type mattered, in choosing `type`.
template <class T>
void AddUniform(const std::string& name, const T& /*value*/, const char* type, std::string& text) {
    text = fmt::format("uniform {} {};\n", type, name) + text;
}

template <class T, const char* kType>
void DeclareAs(const std::string& name, const T& value, std::string& text) {
    AddUniform(name, value, kType, text);
}

// Named arrays because a string literal cannot be a template argument, and DeclareAs takes the
// GLSL type name as one.
constexpr char kBool[] = "bool";
constexpr char kInt[] = "int";
constexpr char kFloat[] = "float";
constexpr char kVec2[] = "vec2";
constexpr char kVec4[] = "vec4";
constexpr char kSampler[] = "sampler2D";

// ImageElement has an entry here but not in kAddUniformToShaderProgram, so images are declared as
// samplers but not set by ApplyUniforms. PassElement has no entry in either table.
const std::unordered_map<std::type_index, std::function<void(const std::string&, const std::any&, std::string&)>>
    kAddUniform{
        Proc::ISF::AnyToType<bool, std::string&>(&DeclareAs<bool, kBool>),
        Proc::ISF::AnyToType<int, std::string&>(&DeclareAs<int, kInt>),
        Proc::ISF::AnyToType<float, std::string&>(&DeclareAs<float, kFloat>),
        Proc::ISF::AnyToType<glm::vec2, std::string&>(&DeclareAs<glm::vec2, kVec2>),
        Proc::ISF::AnyToType<glm::vec4, std::string&>(&DeclareAs<glm::vec4, kVec4>),
        Proc::ISF::AnyToType<ImageElement, std::string&>(&DeclareAs<ImageElement, kSampler>),
    };

template <class T>
void SetUniform(const std::string& name, const T& value, const ShaderProgram& program) {
    // GLSL bool uniforms are set through the integer calls, so the value goes out as 1 or 0.
    if constexpr (std::is_same_v<T, bool>) {
        program.Uniform(name, value ? 1 : 0);
    } else {
        program.Uniform(name, value);
    }
}

const std::unordered_map<std::type_index,
                         std::function<void(const std::string&, const std::any&, const ShaderProgram&)>>
    kAddUniformToShaderProgram{
        Proc::ISF::AnyToType<bool, const ShaderProgram&>(&SetUniform<bool>),
        Proc::ISF::AnyToType<int, const ShaderProgram&>(&SetUniform<int>),
        Proc::ISF::AnyToType<float, const ShaderProgram&>(&SetUniform<float>),
        Proc::ISF::AnyToType<glm::vec2, const ShaderProgram&>(&SetUniform<glm::vec2>),
        Proc::ISF::AnyToType<glm::vec4, const ShaderProgram&>(&SetUniform<glm::vec4>),
    };

const std::string kRenderSizeX = Names::RENDERSIZE + ".x";
const std::string kRenderSizeXY = Names::RENDERSIZE + ".xy";
const std::string kRenderSizeY = Names::RENDERSIZE + ".y";

// Takes the texture coordinate from the attribute's xy and the clip position from its zw. Its use
// of TexCoord0 is also what makes ReplaceFragCoords declare that varying in the vertex text.
const std::string kVertShaderInit =
    "\n    void isf_vertShaderInit( void )\n    {\n        gl_Position = vec4(vbo_xy_uv.zw, 0., 1.);\n"
    "        TexCoord0 = vbo_xy_uv.xy;\n    }\n";

const std::string kTexCoord = "TexCoord0";

const std::string& PixelReadName() {
    static const std::string name = "_SAMPLER2D_BY_PIXEL";
    return name;
}

// Converts a pixel position to the 0 to 1 range that texture2D expects: x = 320 in a 640 wide
// output reads at 0.5. It needs the render size uniform declared above it.
const std::string& PixelReadFunction() {
    static const std::string function = "vec4 " + PixelReadName() +
                                        "( sampler2D sampler, vec2 loc ) { return texture2D( sampler, loc.xy / " +
                                        kRenderSizeXY + " ); }";
    return function;
}

// The parentheses belong to the word: put in place of gl_FragCoord it forms a call, and after
// "vec2 " in FragCoordFunction it forms the definition's head.
const std::string& FragCoordWord() {
    static const std::string word = "_GL_FRAG_COORD()";
    return word;
}

const std::string& FragCoordFunction() {
    static const std::string function = "vec2 " + FragCoordWord() + "{ return TexCoord0.xy * " + kRenderSizeXY + "; }";
    return function;
}

// The C++ type of each default fixes the GLSL type of the uniform: 0 declares an int, -1.0F a
// float. Changing a literal's type changes the declaration.
const ElementMap& BuiltinDefaults() {
    static const ElementMap defaults{
        {Names::FRAMEINDEX, 0}, {Names::PASSINDEX, -1},    {Names::RENDERSIZE, glm::vec2(-1, -1)},
        {Names::TIME, -1.0F},   {Names::TIMEDELTA, -1.0F}, {Names::DATE, glm::vec4(-1, -1, -1, -1)},
    };
    return defaults;
}

// A plain substring search: a word inside a longer identifier or a comment counts as found.
bool Contains(const std::string& text, const std::string& word) {
    return text.find(word) != std::string::npos;
}

// A missing key, a value that is not an array or an array longer than `size` gives all zeros. A
// shorter array fills the first components: [1, 0.5] read with size 4 is (1, 0.5, 0, 0). A
// component that is neither a number nor a boolean throws.
glm::vec4 ReadVector(const Json& element, const std::string& key, int size) {
    glm::vec4 vector(0);
    const auto found = element.find(key);
    if (found == element.end() || !found->is_array() || found->size() > static_cast<std::size_t>(size)) {
        return vector;
    }
    for (std::size_t i = 0; i < found->size(); ++i) {
        vector[static_cast<int>(i)] = ReadFloat((*found)[i]);
    }
    return vector;
}

glm::vec2 ReadVec2(const Json& element, const std::string& key) {
    return glm::vec2(ReadVector(element, key, 2));
}

glm::vec4 ReadVec4(const Json& element, const std::string& key) {
    return ReadVector(element, key, 4);
}

/// Logs when the default lies outside the bounds the element gives; the default is kept either
/// way, and the bounds are not kept at all.
template <class T, class Read>
bool CheckRestrictions(const Json& element, Read read, int components) {
    const T value = read(element, Names::DEFAULT_KEY);
    const bool hasMin = element.contains(Names::MIN_KEY);
    const bool hasMax = element.contains(Names::MAX_KEY);
    // Bounds are read only when present, because the scalar readers throw on a missing key and the
    // vector readers would return zeros that look like a bound. A scalar bound that is not a
    // number still throws, although bounds are only checked.
    const T minimum = hasMin ? read(element, Names::MIN_KEY) : value;
    const T maximum = hasMax ? read(element, Names::MAX_KEY) : value;
    for (int i = 0; i < components; ++i) {
        if (hasMin && minimum[i] > value[i]) {
            VLOG(10) << "Incorrect MIN restrictions.";
            return false;
        }
    }
    for (int i = 0; i < components; ++i) {
        if (hasMax && value[i] > maximum[i]) {
            VLOG(10) << "Incorrect MAX restrictions.";
            return false;
        }
    }
    return true;
}

// Wraps a scalar in a vec1 so that CheckRestrictions can index scalars and vectors alike.
template <class Reading>
auto ScalarReader(Reading reading) {
    return [reading](const Json& element, const std::string& key) { return glm::vec1(reading(element.at(key))); };
}

std::string TypeName(const std::any& value) {
    return value.type().name();
}

}  // namespace

int32_t ReadInt(const Json& value) {
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    if (value.is_number_integer()) {
        return static_cast<int32_t>(static_cast<uint32_t>(value.get<int64_t>()));
    }
    if (value.is_number_unsigned()) {
        return static_cast<int32_t>(static_cast<uint32_t>(value.get<uint64_t>()));
    }
    // Throws the library's type error for anything but a number.
    const double number = value.get<double>();
    // Clamped before the cast, since converting a double outside the int range is undefined: 2.9
    // gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
    return static_cast<int32_t>(
        std::clamp(std::trunc(number), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

float ReadFloat(const Json& value) {
    if (value.is_boolean()) {
        return value.get<bool>() ? 1.0F : 0.0F;
    }
    const double number = value.get<double>();
    return static_cast<float>(std::clamp(number, static_cast<double>(-FLT_MAX), static_cast<double>(FLT_MAX)));
}

// The sources are kept beside the base class's texts because GenerateTexts overwrites those. Each
// generation starts from the sources, so declarations do not pile up when AddUsedBuiltins runs it
// again.
ISFParser::ISFParser(const std::string& config, const std::string& vertexSource, const std::string& fragmentSource)
    : Proc::ISF::ISFParser<Element, PassElement, ImageElement>(config, vertexSource, fragmentSource),
      vertexSource_(vertexSource),
      fragmentSource_(fragmentSource) {}

const std::string& ISFParser::RenderSizeX() {
    return kRenderSizeX;
}

const std::string& ISFParser::RenderSizeY() {
    return kRenderSizeY;
}

NamedElement ISFParser::MakeBoolElement(const std::string& name, bool value) {
    return {name, value};
}

NamedElement ISFParser::MakeIntElement(const std::string& name, const Json& element) {
    CheckRestrictions<glm::vec1>(element, ScalarReader(ReadInt), 1);
    return {name, ReadInt(element.at(Names::DEFAULT_KEY))};
}

NamedElement ISFParser::MakeFloatElement(const std::string& name, const Json& element) {
    CheckRestrictions<glm::vec1>(element, ScalarReader(ReadFloat), 1);
    return {name, ReadFloat(element.at(Names::DEFAULT_KEY))};
}

NamedElement ISFParser::MakeVec2Element(const std::string& name, const Json& element) {
    CheckRestrictions<glm::vec2>(element, ReadVec2, 2);
    return {name, ReadVec2(element, Names::DEFAULT_KEY)};
}

NamedElement ISFParser::MakeVec4Element(const std::string& name, const Json& element) {
    CheckRestrictions<glm::vec4>(element, ReadVec4, 4);
    return {name, ReadVec4(element, Names::DEFAULT_KEY)};
}

NamedElement ISFParser::MakeImageElement(const std::string& name) {
    // Counted also when the name is taken and the image dropped: only the order of indices matters.
    return {name, ImageElement{imageCounter++}};
}

NamedElement ISFParser::MakePassElement(const std::string& name, const PassElement& pass) {
    return {name, pass};
}

void ISFParser::SubstitutePassSizeVariables(PassElement& pass) {
    ReplaceString(Names::VARIABLE_SIGN + Names::WIDTH_KEY, " " + kRenderSizeX + " ", pass.width, true);
    ReplaceString(Names::VARIABLE_SIGN + Names::HEIGHT_KEY, " " + kRenderSizeY + " ", pass.height, true);
}

void ISFParser::ParseDocument(const Json& root) {
    // Inputs come first, so an input keeps its name when a pass target repeats it. Substitution
    // follows both sections because it needs the input values and the passes' expressions.
    ParseSection(root, "INPUTS",
                 [this](const Json& element, std::size_t position) { return ParseInputElement(element, position); });
    ParseSection(root, "PASSES",
                 [this](const Json& element, std::size_t position) { return ParsePassElement(element, position); });
    SubstitutePassValues(kReplaceStringToValue);
    GenerateTexts();
}

void ISFParser::GenerateTexts() {
    const PassList passes = GetPasses(elements);
    fragmentText = fragmentSource_.empty() ? std::string() : GenerateFragmentText(fragmentSource_, elements, passes);
    vertexText = vertexSource_.empty() ? std::string() : GenerateVertexText(vertexSource_, elements);
}

// Searches the generated texts rather than the sources, so a built-in that only a replaced macro
// brings in, such as the render size, is found too. A built-in replaces an input of the same name.
void ISFParser::AddUsedBuiltins() {
    for (const auto& [name, value] : BuiltinDefaults()) {
        if (Contains(fragmentText, name) || Contains(vertexText, name)) {
            elements[name] = value;
        }
    }
    GenerateTexts();
}

void ISFParser::ApplyUniforms(const ElementMap& elements, ShaderProgram& program) {
    for (const auto& [name, value] : elements) {
        const auto found = kAddUniformToShaderProgram.find(std::type_index(value.type()));
        if (found == kAddUniformToShaderProgram.end()) {
            VLOG(10) << "Unregistered type: \"" << TypeName(value) << "\"";
            continue;
        }
        found->second(name, value, program);
    }
}

std::string ISFParser::GenerateFragmentText(const std::string& fragmentSource, const ElementMap& elements,
                                            const PassList& passes) {
    if (fragmentSource.empty()) {
        return {};
    }
    // What is declared above the user's text leaves the driver's line numbers those of that text.
    std::string text = kUserTextLines + fragmentSource;
    ReplaceImageMacros(text);
    ReplaceFragCoords(text);
    DeclareUniforms(elements, text);
    DeclarePassSamplers(passes, text);
    return text;
}

std::string ISFParser::GenerateVertexText(const std::string& vertexSource, const ElementMap& elements) {
    if (vertexSource.empty()) {
        return {};
    }
    std::string text = kUserTextLines + vertexSource;
    AddVertShaderInit(text);
    DeclareUniforms(elements, text);
    AddVertexAttribute(text);
    return text;
}

void ISFParser::ReplaceImageMacros(std::string& text) {
    ReplaceString("IMG_NORM_PIXEL", "texture2D", text, true);
    ReplaceString("IMG_PIXEL", PixelReadName(), text, true);
    // IMG_THIS_NORM_PIXEL(tex) becomes texture2D(tex, TexCoord0.xy): the name is swapped and the
    // closing parenthesis is replaced by the missing coordinate.
    ReplaceMacroCall("IMG_THIS_NORM_PIXEL", "texture2D", ", TexCoord0.xy)", text);
    ReplaceMacroCall("IMG_THIS_PIXEL", PixelReadName(), ", TexCoord0.xy * " + kRenderSizeXY + ")", text);
    if (Contains(text, PixelReadName())) {
        text = PixelReadFunction() + " \n" + text;
    }
}

void ISFParser::ReplaceMacroCall(const std::string& macro, const std::string& replacement, const std::string& closing,
                                 std::string& text) {
    std::size_t position = 0;
    // The search resumes at the replacement itself, so `replacement` must not contain `macro`, or
    // the loop would not end.
    while ((position = text.find(macro, position)) != std::string::npos) {
        text.replace(position, macro.size(), replacement);
        // The first ')' closes the call, whatever it nests; with none the text is refused.
        text.replace(text.find(')', position), 1, closing);
    }
}

void ISFParser::ReplaceFragCoords(std::string& text) {
    if (Contains(text, "isf_FragNormCoord")) {
        ReplaceString("isf_FragNormCoord", kTexCoord, text, true);
    }
    if (Contains(text, "vv_FragNormCoord")) {
        ReplaceString("vv_FragNormCoord", kTexCoord, text, true);
    }
    // Comes before the TexCoord0 test because the function added here uses that varying. The
    // varying is prepended afterwards and so ends up above the function.
    if (Contains(text, "gl_FragCoord")) {
        ReplaceString("gl_FragCoord", FragCoordWord(), text, true);
        text = FragCoordFunction() + "\n" + text;
    }
    if (Contains(text, kTexCoord)) {
        text = "varying vec2 " + kTexCoord + "; \n" + text;
    }
}

void ISFParser::DeclareUniforms(const ElementMap& elements, std::string& text) {
    for (const auto& [name, value] : elements) {
        const auto found = kAddUniform.find(std::type_index(value.type()));
        // Passes end up here when the map holds them; DeclarePassSamplers declares their samplers
        // for the fragment text.
        if (found == kAddUniform.end()) {
            VLOG(10) << "Unregistered type: \"" << TypeName(value) << "\"";
            continue;
        }
        found->second(name, value, text);
    }
}

void ISFParser::DeclarePassSamplers(const PassList& passes, std::string& text) {
    for (const auto& [name, pass] : passes) {
        // A pass without a target has no name by which the shader could read it, so it gets no
        // sampler.
        if (!name.empty()) {
            text.insert(0, "uniform sampler2D " + name + ";\n");
        }
    }
}

void ISFParser::AddVertShaderInit(std::string& text) {
    ReplaceString("vv_vertShaderInit", "isf_vertShaderInit", text, true);
    text = kVertShaderInit + "\n\n" + text;
}

// Has to run after AddVertShaderInit, whose function uses both the varying and the attribute:
// prepending them now puts their declarations above it.
void ISFParser::AddVertexAttribute(std::string& text) {
    ReplaceFragCoords(text);
    ReplaceString("VERTEXDATA", "vbo_xy_uv", text, true);
    text = "attribute vec4 vbo_xy_uv;\n" + text;
}

}  // namespace Kelpin::Ogl::ISF

// The template's member functions are defined in this source file, so they are instantiated here
// for other sources to link against. Another set of element types would need its own
// instantiation.
template class Kelpin::Proc::ISF::ISFParser<Kelpin::Ogl::ISF::Element, Kelpin::Ogl::ISF::PassElement,
                                            Kelpin::Ogl::ISF::ImageElement>;
