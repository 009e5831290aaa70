#include "base/json_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "profiles/config_file.h"

namespace trelvo {
namespace {

struct TextCase {
    const char* name;
    Json value;
    std::string text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class JsonText : public testing::TestWithParam<TextCase> {};

// Compares the whole output text, so any change of spacing, escaping or order fails.
TEST_P(JsonText, WritesExactText) { EXPECT_EQ(to_json_text(GetParam().value), GetParam().text); }

// Strings are given as UTF-8; the expected text is what the file must hold.
INSTANTIATE_TEST_SUITE_P(
    Strings, JsonText,
    testing::Values(TextCase{"accented", "Pr\xC3\xA9", R"("Pr\u00e9")"},
                    TextCase{"line_feed", "a\nb", R"("a\nb")"},
                    TextCase{"quote", "say \"hi\"", R"("say \"hi\"")"},
                    TextCase{"backslash", "C:\\x", R"("C:\\x")"},
                    TextCase{"slash_unescaped", "a/b", R"("a/b")"},
                    TextCase{"short_escapes", "\b\f\r\t", R"("\b\f\r\t")"},
                    TextCase{"control_0x01", "\x01", R"("\u0001")"},
                    TextCase{"control_0x1f", "\x1f", R"("\u001f")"},
                    TextCase{"del", "\x7f", R"("\u007f")"},
                    TextCase{"tilde_plain", "~ ", R"("~ ")"},
                    TextCase{"lower_case_hex", "\xEF\xBB\xBF", R"("\ufeff")"},
                    TextCase{"above_bmp", "\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
                    TextCase{"mixed_runs", "x\xC3\xA9y\xE2\x82\xAC\n", R"("x\u00e9y\u20ac\n")"},
                    TextCase{"empty", "", R"("")"}),
    [](const auto& info) { return std::string(info.param.name); });

// -2147483649 lies just beyond 32 bits and 18446744073709551615 is the largest unsigned 64-bit
// value, so both must be written without narrowing; 100.0 keeps ".0" so it reads back as a float.
INSTANTIATE_TEST_SUITE_P(
    Values, JsonText,
    testing::Values(
        TextCase{"negative", -2147483649LL, "-2147483649"},
        TextCase{"unsigned_max", 18446744073709551615ULL, "18446744073709551615"},
        TextCase{"float", 1.25, "1.25"}, TextCase{"whole_float", 100.0, "100.0"},
        TextCase{"booleans_null", Json::array({true, false, nullptr}), "[true, false, null]"},
        TextCase{"empty_object", Json::object(), "{}"},
        TextCase{"empty_array", Json::array(), "[]"},
        TextCase{"nested", Json::parse(R"({"b": [1, {"a": []}], "a": {}})"),
                 R"({"b": [1, {"a": []}], "a": {}})"},
        TextCase{"member_name_escaped", Json::parse(R"({"\u00e9\n": 1})"), R"({"\u00e9\n": 1})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Added as z, a, m; the text follows that order rather than sorting the names.
TEST(JsonTextOrder, MembersKeepTheOrderTheyWereAddedIn) {
    Json object = Json::object();
    object["z"] = 1;
    object["a"] = 2;
    object["m"] = 3;
    EXPECT_EQ(to_json_text(object), R"({"z": 1, "a": 2, "m": 3})");
}

// Appends to out without clearing what it held.
TEST(JsonTextOrder, AppendKeepsWhatIsAlreadyThere) {
    std::string out = "x=";
    append_json_text(out, Json::array({1, "a"}));
    EXPECT_EQ(out, R"(x=[1, "a"])");
}

TEST(ConfigText, BuiltInTableIsTheKnownText) {
    // The full text of the built-in table: "Default" with slots 1 to 6, each bound to its own
    // digit, colour "#00FF00" and no images.
    EXPECT_EQ(config_text(builtin_profile_table(), default_profile_name),
              R"({"current_profile": "Default", "profiles": {"Default": {"active_slots": )"
              R"([1, 2, 3, 4, 5, 6], "keybinds": {"1": "1", "2": "2", "3": "3", "4": "4", )"
              R"("5": "5", "6": "6"}, "color": "#00FF00", "images": {}}}})");
}

// Even with an empty table the current name is written, escaped, and no "Default" entry is added.
TEST(ConfigText, EmptyTableAndEscapedCurrentName) {
    EXPECT_EQ(config_text({}, QStringLiteral("a\"b")),
              R"({"current_profile": "a\"b", "profiles": {}})");
}

}  // namespace
}  // namespace trelvo
