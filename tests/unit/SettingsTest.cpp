// The settings mechanism: reading and refusing property trees, enumerations and colours, the round
// trip, comparison and cloning, and an effect handed settings of another class.
#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Registry.h"
#include "effects/color/SimpleColorEffects.h"
#include "framework/EffectWrapper.h"
#include "proc/Settings.h"

namespace Kelpin::Proc {

// The values leave a gap between 1 and 5, so a number can lie inside the span of the enumeration
// and still have no name. The refusal test reads 2 for that reason, and the unchecked assignment
// stores 3.
enum class TestMode : int32_t { First = 0, Second = 1, Fifth = 5 };
constexpr std::array kTestModeNames{EnumName{TestMode::First, "first"}, EnumName{TestMode::Second, "second"},
                                    EnumName{TestMode::Fifth, "fifth"}};
// The value of the argument is not used; its type alone picks this overload. The span points at
// the array above, which has static storage, so it stays valid after the return.
constexpr auto EnumNames(TestMode /*unused*/) {
    return std::span(kTestModeNames);
}

/// One field of every kind a settings class can hold.
struct SettingsTestEverything : SettingsOf<SettingsTestEverything> {
    static inline const std::string CLASS_ID = "TestEverything";

    int32_t count = 3;
    float amount = 0.5F;
    uint32_t code = 1;
    bool enabled = true;
    TestMode mode = TestMode::First;
    Color tint{10, 20, 30, 255};
    std::string label = "plain";
    std::array<float, 2> offset{0, 0};
    std::array<bool, 2> flags{true, false};
    std::array<int32_t, 3> shifts{0, 0, 0};
    // An int32_t like count, but with the range 0 to 1. The tests expect this one to take true and
    // false as well as 1 and 0, while count, whose range is 0 to 10, must refuse true.
    int32_t smooth = 0;

    // The order of the tuple is visible from outside: the message for an unknown key lists the
    // names in this order, and the first refusal case compares that message word for word. Adding,
    // renaming or moving a field means changing that text too. A range given for an array field
    // holds for each of its elements.
    static auto Fields() {
        using S = SettingsTestEverything;
        return std::tuple{Field{"count", &S::count, {0, 10}, "how many"},
                          Field{"amount", &S::amount, {0, 1}, "how much"},
                          Field{"code", &S::code, {1, 22}, "a code point"},
                          Field{"enabled", &S::enabled, "on or off"},
                          Field{"mode", &S::mode, "which way"},
                          Field{"tint", &S::tint, "a colour"},
                          Field{"label", &S::label, "a name"},
                          Field{"offset", &S::offset, {-1, 1}, "where"},
                          Field{"flags", &S::flags, "which of two"},
                          Field{"shifts", &S::shifts, {-100, 100}, "how far each"},
                          Field{"smooth", &S::smooth, {0, 1}, "an on/off flag held as a whole number"}};
    }
};

namespace {

// The settings are taken by value, so an object passed in stays as it was and the changed copy is
// returned. Without one, reading starts from the defaults. A refusal is not caught here and fails
// the calling test.
SettingsTestEverything Read(const std::string& json, SettingsTestEverything settings = {}) {
    settings.Deserialize(Core::Property::FromJsonText(json));
    return settings;
}

// Each case is read into a fresh object and must do two things: throw std::invalid_argument with
// exactly the given message, and leave every field at its default.
TEST(Settings, ReadingRefusesWhatAFieldDoesNotAcceptAndKeepsTheOldValues) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each refused key follows one that would be accepted, which must not be kept either.
    const std::array cases{
        Case{R"({"amount": 0.25, "size": 3})",
             "TestEverything has no setting \"size\"; it has count, amount, code, enabled, mode, tint, label, offset, "
             "flags, shifts, smooth"},
        Case{R"({"amount": 0.25, "count": "three"})", R"("count" accepts a whole number from 0 to 10, not "three")"},
        Case{R"({"amount": 0.25, "count": 2.5})", "\"count\" accepts a whole number from 0 to 10, not 2.5"},
        Case{R"({"amount": 0.25, "count": 11})", "\"count\" accepts a whole number from 0 to 10, not 11"},
        Case{R"({"amount": 0.25, "count": 1e20})", "\"count\" accepts a whole number from 0 to 10, not 1e+20"},
        Case{R"({"count": 4, "amount": -0.5})", "\"amount\" accepts a number from 0 to 1, not -0.5"},
        Case{R"({"amount": 0.25, "code": -1})", "\"code\" accepts a whole number from 1 to 22, not -1"},
        Case{R"({"amount": 0.25, "code": 4294967297})", "\"code\" accepts a whole number from 1 to 22, not 4294967297"},
        Case{R"({"amount": 0.25, "enabled": 1})", "\"enabled\" accepts true or false, not 1"},
        Case{R"({"amount": 0.25, "mode": "sideways"})",
             R"("mode" accepts one of "first" (0) "second" (1) "fifth" (5), not "sideways")"},
        Case{R"({"amount": 0.25, "mode": 2})", R"("mode" accepts one of "first" (0) "second" (1) "fifth" (5), not 2)"},
        Case{R"({"amount": 0.25, "tint": "#12345"})",
             R"("tint" accepts a colour "#rrggbb" or "#rrggbbaa", not "#12345")"},
        Case{R"({"amount": 0.25, "tint": "#gg0000"})",
             R"("tint" accepts a colour "#rrggbb" or "#rrggbbaa", not "#gg0000")"},
        Case{R"({"amount": 0.25, "label": 7})", "\"label\" accepts a string, not 7"},
        Case{R"({"amount": 0.25, "offset": [0.5]})", "\"offset\" accepts a list of 2 numbers from -1 to 1, not [0.5]"},
        Case{R"({"amount": 0.25, "offset": [0.5, 2]})",
             "\"offset\" accepts a list of 2 numbers from -1 to 1, not [0.5,2]"},
        Case{R"({"amount": 0.25, "flags": [1, 0]})", "\"flags\" accepts a list of 2 values true or false, not [1,0]"},
        Case{R"({"amount": 0.25, "shifts": [10.5, 0, 0]})",
             "\"shifts\" accepts a list of 3 whole numbers from -100 to 100, not [10.5,0,0]"},
        Case{R"({"amount": 0.25, "smooth": 2})", "\"smooth\" accepts on or off: 1 or true, 0 or false, not 2"},
        Case{R"({"amount": 0.25, "smooth": "on"})", R"("smooth" accepts on or off: 1 or true, 0 or false, not "on")"},
        // Only a flag takes true and false in place of a number.
        Case{R"({"amount": 0.25, "count": true})", "\"count\" accepts a whole number from 0 to 10, not true"},
        Case{R"([1, 2])", "TestEverything settings must be an object of keys and values"},
    };
    // Never read into, so it stands for the state that each refused object must still be in.
    const SettingsTestEverything original;
    // Some numbers are chosen for what a conversion would do to them. 4294967297 is 2^32 + 1,
    // which cut to 32 bits becomes 1 and would pass the range 1 to 22, so the range has to be
    // checked on the wide value. In the same way 1e20 does not fit an int32_t at all, and 2.5 must
    // not be rounded to an accepted 2.
    for (const auto& item : cases) {
        SettingsTestEverything settings;
        try {
            settings.Deserialize(Core::Property::FromJsonText(item.json));
            // Reached only when nothing was thrown. The loop then goes on, so one run reports
            // every case that fails.
            ADD_FAILURE() << item.json << " was accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), item.message) << item.json;
        }
        // Takes in the accepted key of the same tree. For {"amount": 0.25, "count": 11} the amount
        // must still be 0.5, so nothing may be stored before the whole tree has been accepted.
        EXPECT_TRUE(settings.IsEqualTo(original)) << item.json << " changed the settings";
    }
}

// The limit of 64 levels is checked at two doors, since a tree can come from text or be built in
// memory: the parser throws its own parse_error, and Deserialize throws std::invalid_argument. The
// last part checks how much of a large refused value gets into the message.
TEST(Settings, DeepValuesAreRefusedBeforeAnythingWalksThemAndLongOnesQuotedInPart) {
    // Far above the limit, and deep enough that code calling itself once for each level could run
    // out of stack.
    constexpr int kDepth = 60000;
    // The text before the lists, {"amount": and a space, is 11 bytes long. The first bracket is
    // therefore byte 12 and the 64th is byte 12 + 63 = 75, the position the message gives.
    const std::string deepText = R"({"amount": )" + std::string(kDepth, '[') + std::string(kDepth, ']') + "}";
    try {
        Core::Property::FromJsonText(deepText);
        ADD_FAILURE() << "text nested 60000 deep was read";
    } catch (const Core::Property::Json::parse_error& error) {
        // The object is the first level, so the 64th list, at byte 75 counting from 1, is the 65th.
        EXPECT_EQ(std::string(error.what()),
                  "[json.exception.parse_error.101] parse error at byte 75: lists and objects nest more than 64 "
                  "levels deep");
    }

    // A caller may build such a tree itself.
    Json deep = Json::array();
    // Starts at 1 because the empty array made above is already one level, which gives 60000
    // levels in all.
    for (int level = 1; level < kDepth; ++level) {
        Json outer = Json::array();
        // Moved, not copied: a copy would walk the whole tree built so far at each of the 60000
        // steps.
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    Core::Property property;
    property.AsJson()["amount"] = std::move(deep);
    const SettingsTestEverything original;
    SettingsTestEverything settings;
    try {
        settings.Deserialize(property);
        ADD_FAILURE() << "settings nested 60000 deep were read";
    } catch (const std::invalid_argument& error) {
        // This message names the class and the limit but no key and no value, unlike the refusal
        // of a single field.
        EXPECT_EQ(std::string(error.what()), "TestEverything settings nest lists and objects more than 64 levels deep");
    }
    EXPECT_TRUE(settings.IsEqualTo(original));

    // 1 << 20 is 1048576 characters, all in one string.
    const std::string megabyte(1 << 20, 'x');
    // This tree is only a few levels deep, so the depth check lets it through and the refusal
    // comes from count, which takes no object.
    property = Core::Property::FromJsonText(R"({"count": {"a": [1, 2, {"b": ")" + megabyte + R"("}]}})");
    try {
        settings.Deserialize(property);
        ADD_FAILURE() << "an object was read as a number";
    } catch (const std::invalid_argument& error) {
        // The first 60 characters of the value as JSON, then an ellipsis.
        const std::string start = R"({"a":[1,2,{"b":")";
        // The quoted value is compact JSON without spaces. Its start is 16 characters long, so 60
        // - 16 = 44 letters x follow before the dots, and the rest of the megabyte must not
        // appear.
        EXPECT_EQ(std::string(error.what()), "\"count\" accepts a whole number from 0 to 10, not " + start +
                                                 std::string(60 - start.size(), 'x') + "...");
    }
}

TEST(Settings, EnumerationsReadByNameOrNumberAndWriteTheirName) {
    EXPECT_EQ(Read(R"({"mode": "fifth"})").mode, TestMode::Fifth);
    // The number is the enumerator's value and not its place in the name table: 5 gives Fifth,
    // which stands third there.
    EXPECT_EQ(Read(R"({"mode": 5})").mode, TestMode::Fifth);
    EXPECT_EQ(Read(R"({"mode": 1})").mode, TestMode::Second);
    SettingsTestEverything settings;
    settings.mode = TestMode::Second;
    // Reading takes a name or a number, but writing gives the name, so a tree read with 1 is
    // written back as "second".
    EXPECT_EQ(settings.Serialize().GetChild("mode").Get<std::string>(), "second");
}

TEST(Settings, ColoursReadWithOrWithoutAlphaAndWriteAllFourChannels) {
    // Digits of either case are taken in pairs: 0a is 10, 1B is 27 and 2c is 44. Without a fourth
    // pair the colour is opaque, with alpha 255.
    EXPECT_EQ(Read(R"({"tint": "#0a1B2c"})").tint, (Color{10, 27, 44, 255}));
    EXPECT_EQ(Read(R"({"tint": "#0A1b2C80"})").tint, (Color{10, 27, 44, 128}));
    SettingsTestEverything settings;
    settings.tint = {255, 0, 128, 7};
    // Written in lower case with two digits for each channel, so 0 gives 00 and 7 gives 07.
    // Dropping the leading zero would leave a text of a length that reading refuses.
    EXPECT_EQ(settings.Serialize().GetChild("tint").Get<std::string>(), "#ff008007");
}

TEST(Settings, ReadingTakesOnlyTheKeysGivenAndAcceptsTheEndsOfRanges) {
    // 10 is the upper end of count, 0 the lower end of amount, and offset holds both of its ends
    // at once, so an exclusive comparison at any of them would refuse the tree.
    const auto settings = Read(R"({"count": 10, "amount": 0, "offset": [-1, 1], "flags": [false, false]})");
    EXPECT_EQ(settings.count, 10);
    EXPECT_EQ(settings.amount, 0.0F);
    EXPECT_EQ(settings.offset, (std::array<float, 2>{-1, 1}));
    EXPECT_EQ(settings.flags, (std::array<bool, 2>{false, false}));
    // label and code are not in the tree and must keep their defaults.
    EXPECT_EQ(settings.label, "plain");
    EXPECT_EQ(settings.code, 1U);
    for (const auto& [json, smooth] : {std::pair{R"({"smooth": true})", 1}, std::pair{R"({"smooth": 1})", 1},
                                       std::pair{R"({"smooth": false})", 0}}) {
        SettingsTestEverything flagged;
        // Starts from the opposite value, 0 where 1 is expected and 1 where 0 is. Otherwise a key
        // that was ignored would pass unnoticed.
        flagged.smooth = 1 - smooth;
        EXPECT_EQ(Read(json, flagged).smooth, smooth) << json;
    }
    // Null is no change at all.
    EXPECT_TRUE(Read("null").IsEqualTo(SettingsTestEverything{}));
}

// Every field set here differs from its default, so a round trip that loses one of them shows up
// as a difference. The floats 0.125, -0.75 and 0.5 are exact in binary, and the quotes in the
// label need escaping in JSON. A field that is not set here is only compared default against
// default.
SettingsTestEverything Unusual() {
    SettingsTestEverything settings;
    settings.count = 7;
    settings.amount = 0.125F;
    settings.code = 16;
    settings.enabled = false;
    settings.mode = TestMode::Fifth;
    settings.tint = {1, 2, 3, 4};
    settings.label = "odd \"quoted\" name";
    settings.offset = {-0.75F, 0.5F};
    settings.flags = {false, true};
    return settings;
}

// Goes once through the property tree alone and once through text as well, so a failure of the
// second part only points at writing or parsing the text.
TEST(Settings, SerializeThenDeserializeGivesTheSameSettingsAlsoThroughJsonText) {
    const SettingsTestEverything written = Unusual();
    SettingsTestEverything direct;
    direct.Deserialize(written.Serialize());
    EXPECT_TRUE(direct.IsEqualTo(written));
    SettingsTestEverything throughText;
    throughText.Deserialize(Core::Property::FromJsonText(written.Serialize().ToJsonText()));
    EXPECT_TRUE(throughText.IsEqualTo(written));
    // Compares the trees too, which covers the written form and not just the fields read back from
    // it.
    EXPECT_EQ(throughText.Serialize(), written.Serialize());
}

// AssignUnchecked takes any double and ignores the ranges in Fields, but the result must still be
// a value that the field's type can hold. It returns whether the key names a field that takes a
// number.
TEST(Settings, UncheckedAssignmentPassesRangesAndSaturatesWhatATypeCannotHold) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    SettingsTestEverything settings;
    // Far below the range 0 to 1 of amount, yet kept as it is, because a float can hold an
    // infinity.
    EXPECT_TRUE(settings.AssignUnchecked("amount", -kInfinity));
    EXPECT_EQ(settings.amount, -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(settings.AssignUnchecked("amount", kNaN));
    EXPECT_TRUE(std::isnan(settings.amount));
    // Converting a double that is too large for int32_t is undefined in C++, so the value has to
    // be limited first. 1e30 ends at 2147483647.
    EXPECT_TRUE(settings.AssignUnchecked("count", 1e30));
    EXPECT_EQ(settings.count, std::numeric_limits<int32_t>::max());
    // The fraction is cut off towards zero, giving -12 and not -13, and the range 0 to 10 does not
    // apply.
    EXPECT_TRUE(settings.AssignUnchecked("count", -12.7));
    EXPECT_EQ(settings.count, -12);
    // Limited to 0, the smallest uint32_t, where wrapping round would give 4294967295.
    EXPECT_TRUE(settings.AssignUnchecked("code", -1));
    EXPECT_EQ(settings.code, 0U);
    EXPECT_TRUE(settings.AssignUnchecked("code", kNaN));
    EXPECT_EQ(settings.code, 0U);
    // No enumerator has the value 3. The enumeration has a fixed underlying type, so holding such
    // a value is well defined, and code that switches on mode must expect it.
    EXPECT_TRUE(settings.AssignUnchecked("mode", 3));
    EXPECT_EQ(static_cast<int32_t>(settings.mode), 3);
    // One number goes to every element of an array field, again past its range of -1 to 1.
    EXPECT_TRUE(settings.AssignUnchecked("offset", 1e9));
    EXPECT_EQ(settings.offset, (std::array<float, 2>{1e9F, 1e9F}));
    // Fields without a number, and keys of none, are left alone.
    EXPECT_TRUE(settings.AssignUnchecked("amount", 2));
    // The line above replaces the NaN that amount still held. A NaN is not equal to itself, so
    // with it the comparison after the loop could fail even though nothing had changed.
    const SettingsTestEverything before = settings;
    for (const char* key : {"enabled", "tint", "label", "size"}) {
        EXPECT_FALSE(settings.AssignUnchecked(key, 1)) << key;
    }
    EXPECT_TRUE(settings.IsEqualTo(before));
}

TEST(Settings, IsEqualToComparesEveryFieldAndTheClass) {
    const SettingsTestEverything base;
    EXPECT_TRUE(base.IsEqualTo(SettingsTestEverything{}));
    // Each function changes a single field. The ones for tint and offset touch only a later part,
    // the alpha and the second element, so a comparison that looked at the first part alone would
    // be caught.
    const std::vector<std::function<void(SettingsTestEverything&)>> changes{
        [](auto& s) { s.count = 4; },       [](auto& s) { s.amount = 0.75F; },          [](auto& s) { s.code = 2; },
        [](auto& s) { s.enabled = false; }, [](auto& s) { s.mode = TestMode::Second; }, [](auto& s) { s.tint.a = 0; },
        [](auto& s) { s.label = "other"; }, [](auto& s) { s.offset[1] = 0.5F; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // Made anew for each change, so exactly one field differs. Both directions are compared
        // because the result must not depend on which side is asked.
        SettingsTestEverything changed;
        changes[i](changed);
        EXPECT_FALSE(base.IsEqualTo(changed)) << "change " << i;
        EXPECT_FALSE(changed.IsEqualTo(base)) << "change " << i;
    }
    // Objects of two settings classes compare as unequal; the call must return false and not
    // throw.
    EXPECT_FALSE(SettingsEffectInvert{}.IsEqualTo(SettingsEffectPosterize{}));
}

TEST(Settings, CloneIsAnIndependentCopyOfTheSameClass) {
    SettingsTestEverything original = Unusual();
    const std::unique_ptr<Settings> clone = original.Clone();
    EXPECT_EQ(clone->GetClassId(), "TestEverything");
    // A clone made as a plain base object would lose the fields, so its real class is checked
    // through the base pointer as well as its class id.
    EXPECT_NE(dynamic_cast<SettingsTestEverything*>(clone.get()), nullptr);
    EXPECT_TRUE(clone->IsEqualTo(original));
    // Changing the original after cloning shows whether the two share the label. The clone must
    // keep the text it was made with.
    original.label = "changed afterwards";
    EXPECT_FALSE(clone->IsEqualTo(original));
    EXPECT_EQ(dynamic_cast<SettingsTestEverything&>(*clone).label, "odd \"quoted\" name");
}

TEST(Settings, AnEffectRefusesSettingsOfAnotherClassAndBadPropertiesAndKeepsItsOwn) {
    // The input may be null here because the test only sets and reads settings and never renders.
    const auto effect = MakeOneInputWrapper(nullptr, std::make_shared<Ogl::EffectInvert>());
    SettingsEffectInvert mine;
    mine.intensity = 0.25F;
    effect->SetSettings(mine);
    // SetSettings takes either a settings object or a property tree. The wrong class gives
    // std::bad_cast and a value out of range gives std::invalid_argument; after both, the effect
    // must still hold the intensity 0.25.
    EXPECT_THROW(effect->SetSettings(SettingsEffectPosterize{}), std::bad_cast);
    EXPECT_TRUE(effect->GetSettings().IsEqualTo(mine));
    EXPECT_THROW(effect->SetSettings(Core::Property::FromJsonText(R"({"intensity": 2})")), std::invalid_argument);
    EXPECT_TRUE(effect->GetSettings().IsEqualTo(mine));
    effect->SetSettings(Core::Property::FromJsonText(R"({"intensity": 0.75})"));
    EXPECT_EQ(dynamic_cast<const SettingsEffectInvert&>(effect->GetSettings()).intensity, 0.75F);
    // 0.75 is exact as a float, so the text has no trailing digits from a conversion.
    EXPECT_EQ(effect->GetSettingsProperty().ToJsonText(), R"({"intensity":0.75})");
}

}  // namespace
}  // namespace Kelpin::Proc
