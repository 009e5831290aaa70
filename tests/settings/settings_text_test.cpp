// The text of trelvo_settings.json: each known member by the kinds of value it may meet, the
// members kept as read, texts that are no JSON object, and the written form.
#include "settings/settings_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "settings_test_support.h"

namespace trelvo {
namespace {

// Starts from a default-constructed Settings and applies only the given change. Each expected
// value therefore differs from the defaults in exactly the fields the lambda touches, which is
// what lets the tests compare whole Settings with EXPECT_EQ.
Settings with(const std::function<void(Settings&)>& change) {
    Settings settings;
    change(settings);
    return settings;
}

// One case for a file holding a single member. `expected` is the whole Settings the read must
// produce, not just the touched field, so a stray change to any other field also fails.
struct MemberCase {
    const char* name;
    std::string file;
    Settings expected;
    bool noted;  // the member did not count as written
};

// GoogleTest prints a failing parameter through PrintTo. Printing only the case name keeps the
// message short instead of dumping every Settings field and the file text.
void PrintTo(const MemberCase& c, std::ostream* os) { *os << c.name; }

class OneMember : public testing::TestWithParam<MemberCase> {};

// Every file in these tables is a well-formed object, so the read must succeed. A rejected value
// must leave the defaults in place and add a note rather than fail the whole read.
TEST_P(OneMember, ReadsTheValueOrFallsBackToTheDefault) {
    const MemberCase& c = GetParam();
    const std::optional<SettingsDocument> document = settings_from_text(c.file);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->settings, c.expected);
    // A rejected member adds exactly one note. An accepted one, including null where the member
    // allows it, adds none.
    EXPECT_EQ(document->notes.size(), c.noted ? 1u : 0u);
    // A known member is never moved to the kept list, even when its value is rejected. So a wrong
    // value is reported and dropped, not written back as read.
    EXPECT_TRUE(document->unknown.empty());
}

// Defaults with only hide_while_aiming changed. The next helpers follow the same pattern for other
// fields.
Settings hiding(HideWhileAiming mode) {
    return with([&](Settings& s) { s.hide_while_aiming = mode; });
}
// The key name goes through QString::fromUtf8, so the C++ literal "\\" is one backslash. That
// matches the JSON text "\\", which also decodes to one backslash.
Settings pausing(const char* key) {
    return with([&](Settings& s) { s.pause_key = QString::fromUtf8(key); });
}
Settings showing_on(const char* key) {
    return with([&](Settings& s) { s.visibility_key = QString::fromUtf8(key); });
}
Settings centred(CentreOn centre) {
    return with([&](Settings& s) { s.centre_on = std::move(centre); });
}
Settings on_screen(const QString& name) { return centred(CentreOn::on_screen(name)); }

// Default-constructed settings. This is the expected result for every rejected case, so a rejected
// member must leave all fields untouched, not just its own.
const Settings defaults;
// Exactly max_screen_name_length characters, which is accepted. too_long_name has one more
// character and must fall back to the default with a note.
const QString longest_name(max_screen_name_length, QLatin1Char('x'));
const QString too_long_name(max_screen_name_length + 1, QLatin1Char('x'));

INSTANTIATE_TEST_SUITE_P(
    HideWhileAiming, OneMember,
    testing::Values(MemberCase{"off", R"({"hide_while_aiming": "off"})", defaults, false},
                    MemberCase{"hold", R"({"hide_while_aiming": "hold"})",
                               hiding(HideWhileAiming::hold), false},
                    MemberCase{"toggle", R"({"hide_while_aiming":"toggle"})",
                               hiding(HideWhileAiming::toggle), false},
                    MemberCase{"escaped_letters", R"({"hide_while_aiming": "\u0068old"})",
                               hiding(HideWhileAiming::hold), false},
                    MemberCase{"upper_case", R"({"hide_while_aiming": "HOLD"})", defaults, true},
                    MemberCase{"empty", R"({"hide_while_aiming": ""})", defaults, true},
                    MemberCase{"number", R"({"hide_while_aiming": 1})", defaults, true},
                    MemberCase{"boolean", R"({"hide_while_aiming": true})", defaults, true},
                    MemberCase{"null", R"({"hide_while_aiming": null})", defaults, true},
                    MemberCase{"array", R"({"hide_while_aiming": ["hold"]})", defaults, true},
                    MemberCase{"object", R"({"hide_while_aiming": {"hold": true}})", defaults,
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys are named in lowercase and may hold a space, as in "page up". "esc" is refused as reserved,
// and so are padded names and numeric key codes. null is accepted silently and gives the default.
INSTANTIATE_TEST_SUITE_P(
    PauseKey, OneMember,
    testing::Values(MemberCase{"null", R"({"pause_key": null})", defaults, false},
                    MemberCase{"enter", R"({"pause_key": "enter"})", pausing("enter"), false},
                    MemberCase{"letter", R"({"pause_key": "t"})", pausing("t"), false},
                    MemberCase{"with_a_space", R"({"pause_key": "page up"})", pausing("page up"),
                               false},
                    MemberCase{"backslash", R"({"pause_key": "\\"})", pausing("\\"), false},
                    MemberCase{"escaped_letter", R"({"pause_key": "\u0074"})", pausing("t"), false},
                    MemberCase{"esc_is_reserved", R"({"pause_key": "esc"})", defaults, true},
                    MemberCase{"upper_case", R"({"pause_key": "Enter"})", defaults, true},
                    MemberCase{"not_a_key", R"({"pause_key": "hyper"})", defaults, true},
                    MemberCase{"empty", R"({"pause_key": ""})", defaults, true},
                    MemberCase{"padded", R"({"pause_key": " t"})", defaults, true},
                    MemberCase{"key_code", R"({"pause_key": 13})", defaults, true},
                    MemberCase{"boolean", R"({"pause_key": false})", defaults, true},
                    MemberCase{"array", R"({"pause_key": ["t"]})", defaults, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the same key names as pause_key. A mouse button name such as "mouse4" is refused here,
// while keypad names like "num *" are accepted.
INSTANTIATE_TEST_SUITE_P(
    VisibilityKey, OneMember,
    testing::Values(
        MemberCase{"null", R"({"visibility_key": null})", defaults, false},
        MemberCase{"function_key", R"({"visibility_key": "f9"})", showing_on("f9"), false},
        MemberCase{"keypad", R"({"visibility_key": "num *"})", showing_on("num *"), false},
        MemberCase{"esc_is_reserved", R"({"visibility_key": "esc"})", defaults, true},
        MemberCase{"a_button", R"({"visibility_key": "mouse4"})", defaults, true},
        MemberCase{"not_a_key", R"({"visibility_key": "hyper"})", defaults, true},
        MemberCase{"upper_case", R"({"visibility_key": "F9"})", defaults, true},
        MemberCase{"number", R"({"visibility_key": 9})", defaults, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The three switches read alike; each is checked on its own.
std::vector<MemberCase> switch_cases(const char* member, bool Settings::*field) {
    // The defaults with just the switch behind the member pointer set to true. Each instantiation
    // must pair the JSON name with its own field, or it checks the wrong one.
    const auto on = with([&](Settings& s) { s.*field = true; });
    // Pastes the value text in unchanged. For example, member "outline" with value "true" gives
    // {"outline": true}.
    const auto file = [&](const char* value) {
        return std::string("{\"") + member + "\": " + value + "}";
    };
    // Only the JSON literals true and false count. "false" gives the defaults with no note, and
    // the string "true", 1, 0, null and an array are each refused with a note, with no truthiness
    // conversion.
    return {MemberCase{"true", file("true"), on, false},
            MemberCase{"false", file("false"), defaults, false},
            MemberCase{"string", file("\"true\""), defaults, true},
            MemberCase{"one", file("1"), defaults, true},
            MemberCase{"zero", file("0"), defaults, true},
            MemberCase{"null", file("null"), defaults, true},
            MemberCase{"array", file("[true]"), defaults, true}};
}

// The same seven cases are run for each switch, with the JSON member name and the field pointer
// kept side by side.
INSTANTIATE_TEST_SUITE_P(StartHidden, OneMember,
                         testing::ValuesIn(switch_cases("start_hidden", &Settings::start_hidden)),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Autostart, OneMember,
                         testing::ValuesIn(switch_cases("autostart", &Settings::autostart)),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Outline, OneMember,
                         testing::ValuesIn(switch_cases("outline", &Settings::outline)),
                         [](const auto& info) { return std::string(info.param.name); });
// hide_from_capture and show_only_in_games are not in all_changed. They are covered only here and
// in the round trips.
INSTANTIATE_TEST_SUITE_P(HideFromCapture, OneMember,
                         testing::ValuesIn(switch_cases("hide_from_capture",
                                                        &Settings::hide_from_capture)),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(ShowOnlyInGames, OneMember,
                         testing::ValuesIn(switch_cases("show_only_in_games",
                                                        &Settings::show_only_in_games)),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds an expected game rule. `kept` is the raw text of the rule object's other members, joined
// with ", " in file order with match and profile taken out. For example, {"note": [1, 2], "match":
// "a", "profile": "P", "x": null} keeps "note": [1, 2], "x": null.
GameRule rule(const char* match, const char* profile, std::string kept = {}) {
    return {.match = QString::fromUtf8(match),
            .profile = QString::fromUtf8(profile),
            .kept_members = std::move(kept)};
}
// `unread` holds the raw text of each games entry that is not a valid rule, in file order. These
// entries are carried so they can be written back after the rules.
Settings games(std::vector<GameRule> rules, std::vector<std::string> unread = {}) {
    return with([&](Settings& s) {
        s.games = std::move(rules);
        s.unread_games = std::move(unread);
    });
}

// An entry that is no rule is reported and kept as written; the rules around it still count.
INSTANTIATE_TEST_SUITE_P(
    Games, OneMember,
    testing::Values(
        MemberCase{"empty", R"({"games": []})", defaults, false},
        MemberCase{"two_rules",
                   R"({"games": [{"match": "r5apex.exe", "profile": "Apex"},)"
                   R"( {"profile": "CS", "match": "csgo_linux64"}]})",
                   games({rule("r5apex.exe", "Apex"), rule("csgo_linux64", "CS")}), false},
        MemberCase{
            "escaped_and_non_ascii",
            "{\"games\": [{\"match\": \"\\u00c9cran.exe\", \"profile\": \"\xf0\x9f\x8e\xaf\"}]}",
            games({rule("\xc3\x89"
                        "cran.exe",
                        "\xf0\x9f\x8e\xaf")}),
            false},
        MemberCase{"other_members_kept_with_the_rule",
                   R"({"games": [{"note": [1, 2], "match": "a", "profile": "P", "x": null}]})",
                   games({rule("a", "P", R"("note": [1, 2], "x": null)")}), false},
        MemberCase{"not_an_array", R"({"games": {"match": "a", "profile": "P"}})", defaults, true},
        MemberCase{"a_string_entry", R"({"games": ["r5apex.exe", {"match": "a", "profile": "P"}]})",
                   games({rule("a", "P")}, {R"("r5apex.exe")"}), true},
        MemberCase{"missing_profile", R"({"games": [{"match": "a"}]})",
                   games({}, {R"({"match": "a"})"}), true},
        MemberCase{"empty_match", R"({"games": [{"match": "", "profile": "P"}]})",
                   games({}, {R"({"match": "", "profile": "P"})"}), true},
        MemberCase{"empty_profile", R"({"games": [{"match": "a", "profile": ""}]})",
                   games({}, {R"({"match": "a", "profile": ""})"}), true},
        MemberCase{"a_number_for_the_match", R"({"games": [{"match": 5, "profile": "P"}]})",
                   games({}, {R"({"match": 5, "profile": "P"})"}), true},
        MemberCase{"a_repeated_match",
                   R"({"games": [{"match": "a", "match": "b", "profile": "P"}]})",
                   games({}, {R"({"match": "a", "match": "b", "profile": "P"})"}), true},
        MemberCase{
            "the_same_game_twice_both_kept",
            R"({"games": [{"match": "A.exe", "profile": "P"}, {"match": "a.EXE", "profile": "Q"}]})",
            games({rule("A.exe", "P"), rule("a.EXE", "Q")}), true}),
    [](const auto& info) { return std::string(info.param.name); });

// The array [1, rule, null, rule] has bad entries at positions 1 and 3, counted from one. The
// trailing space in each search keeps "entry 1 " from also matching something like "entry 10".
TEST(Games, EachEntryThatIsNoRuleIsNamedInTheNote) {
    const auto document = settings_from_text(
        R"({"games": [1, {"match": "a", "profile": "P"}, null, {"match": "b", "profile": "Q"}]})");
    ASSERT_TRUE(document.has_value());
    // All bad entries share one note, however many there are.
    ASSERT_EQ(document->notes.size(), 1u);
    const QString& note = document->notes.front();
    EXPECT_TRUE(note.contains(QStringLiteral("entry 1 ")) &&
                note.contains(QStringLiteral("entry 3 ")))
        << note.toStdString();
    EXPECT_FALSE(note.contains(QStringLiteral("entry 2 "))) << note.toStdString();
    // Written back: the rules first, then the entries kept as read.
    const std::string text = settings_text(document->settings, document->unknown);
    // On writing, the valid rules come first and the unread entries follow in read order. So 1 and
    // null move from their original places to the end of the array.
    EXPECT_NE(
        text.find(
            R"("games": [{"match": "a", "profile": "P"}, {"match": "b", "profile": "Q"}, 1, null])"),
        std::string::npos)
        << text;
}

// Defaults with only the offset changed. x and y are given in pixels, as the table below reads
// them.
Settings nudged(int x, int y) {
    return with([&](Settings& s) { s.offset = {x, y}; });
}

// Whole pixels within reach of the centre; anything else is reported and no nudge is used.
INSTANTIATE_TEST_SUITE_P(
    Offset, OneMember,
    testing::Values(
        MemberCase{"none", R"({"offset": [0, 0]})", defaults, false},
        MemberCase{"nudged", R"({"offset": [12, -7]})", nudged(12, -7), false},
        MemberCase{"spaced_out", "{\"offset\": [ -3 ,\n 4 ]}", nudged(-3, 4), false},
        MemberCase{"minus_zero", R"({"offset": [-0, 5]})", nudged(0, 5), false},
        MemberCase{"farthest", R"({"offset": [65536, -65536]})", nudged(65536, -65536), false},
        MemberCase{"one_too_far", R"({"offset": [65537, 0]})", defaults, true},
        MemberCase{"one_too_far_down", R"({"offset": [0, -65537]})", defaults, true},
        MemberCase{"beyond_an_int", R"({"offset": [1, 99999999999]})", defaults, true},
        MemberCase{"a_fraction", R"({"offset": [1.5, 2]})", defaults, true},
        MemberCase{"whole_but_written_as_a_fraction", R"({"offset": [1.0, 2]})", defaults, true},
        MemberCase{"an_exponent", R"({"offset": [1e2, 2]})", defaults, true},
        MemberCase{"one_number", R"({"offset": [4]})", defaults, true},
        MemberCase{"three_numbers", R"({"offset": [1, 2, 3]})", defaults, true},
        MemberCase{"empty", R"({"offset": []})", defaults, true},
        MemberCase{"strings", R"({"offset": ["1", "2"]})", defaults, true},
        MemberCase{"an_object", R"({"offset": {"x": 1, "y": 2}})", defaults, true},
        MemberCase{"nested", R"({"offset": [[1], [2]]})", defaults, true},
        MemberCase{"null", R"({"offset": null})", defaults, true},
        MemberCase{"a_number", R"({"offset": 3})", defaults, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Pastes the name in without escaping. It suits only names with no character JSON must escape,
// such as the runs of 'x' used with it.
std::string centre_file(const QString& name) {
    return "{\"centre_on\": \"" + name.toStdString() + "\"}";
}

// "primary" gives the defaults and "active_window" gives that kind. Any other non-empty string
// names a screen, including "Primary" in capitals, since the keywords are matched
// case-sensitively. An escaped accent and the same accent in raw UTF-8 give the same name.
INSTANTIATE_TEST_SUITE_P(
    CentreOn, OneMember,
    testing::Values(MemberCase{"primary", R"({"centre_on": "primary"})", defaults, false},
                    MemberCase{"active_window", R"({"centre_on": "active_window"})",
                               centred({CentreOn::active_window}), false},
                    MemberCase{"screen", R"({"centre_on": "HDMI-1"})", on_screen("HDMI-1"), false},
                    MemberCase{"screen_named_in_capitals", R"({"centre_on": "Primary"})",
                               on_screen("Primary"), false},
                    MemberCase{"screen_with_accent_escaped", R"({"centre_on": "\u00e9cran 2"})",
                               on_screen(QStringLiteral("écran 2")), false},
                    MemberCase{"screen_with_accent_in_utf8",
                               "{\"centre_on\": \"\xc3\xa9"
                               "cran 2\"}",
                               on_screen(QStringLiteral("écran 2")), false},
                    MemberCase{"longest_screen_name", centre_file(longest_name),
                               on_screen(longest_name), false},
                    MemberCase{"screen_name_one_too_long", centre_file(too_long_name), defaults,
                               true},
                    MemberCase{"empty", R"({"centre_on": ""})", defaults, true},
                    MemberCase{"number", R"({"centre_on": 2})", defaults, true},
                    MemberCase{"null", R"({"centre_on": null})", defaults, true},
                    MemberCase{"object", R"({"centre_on": {"screen": "HDMI-1"}})", defaults, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A name of 256 characters beyond the BMP takes 512 UTF-16 units: too long.
TEST(CentreOnBound, CountsUtf16Units) {
    // 128 copies of a character that takes two UTF-16 units make 256 units. This is accepted, and
    // one more 'x' (257 units) is refused. Counting characters (128 or 129) or bytes would accept
    // both, so the bound the test holds is in UTF-16 units.
    std::string name;
    for (int i = 0; i < 128; ++i) name += "\xf0\x9f\x8e\xaf";  // U+1F3AF, two units
    const auto fits = settings_from_text("{\"centre_on\": \"" + name + "\"}");
    ASSERT_TRUE(fits.has_value());
    // The name that fits must be read as a screen, not replaced by the default.
    EXPECT_EQ(fits->settings.centre_on.kind, CentreOn::screen);
    const auto beyond = settings_from_text("{\"centre_on\": \"" + name + "x\"}");
    ASSERT_TRUE(beyond.has_value());
    // The over-long name leaves every field at its default and adds one note.
    EXPECT_EQ(beyond->settings, defaults);
    EXPECT_EQ(beyond->notes.size(), 1u);
}

// Like MemberCase, but `notes` is a count, since several members of one file can each be refused.
struct WholeCase {
    const char* name;
    std::string file;
    Settings expected;
    size_t notes;
};

void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.name; }

class WholeFile : public testing::TestWithParam<WholeCase> {};

TEST_P(WholeFile, EveryMemberCountsOnItsOwn) {
    const WholeCase& c = GetParam();
    const std::optional<SettingsDocument> document = settings_from_text(c.file);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->settings, c.expected);
    EXPECT_EQ(document->notes.size(), c.notes);
}

// Every member named in the "every_member" row is changed from its default. hide_from_capture,
// show_only_in_games and games keep their defaults because that row leaves them out.
const Settings all_changed = with([](Settings& s) {
    s.hide_while_aiming = HideWhileAiming::toggle;
    s.pause_key = QStringLiteral("f8");
    s.start_hidden = true;
    s.autostart = true;
    s.centre_on = {CentreOn::active_window};
    s.outline = true;
    s.visibility_key = QStringLiteral("f9");
    s.offset = {-4, 9};
});

// Each member is judged alone, so one bad value does not spoil the rest. A repeated name adds a
// note and the last value wins. For example, {"outline": true, "pause_key": "t", "outline": false,
// "pause_key": "y"} gives two notes and pause_key "y". Even a refused last value wins over an
// earlier good one. An unknown value nested 100,000 levels deep must still be read.
INSTANTIATE_TEST_SUITE_P(
    Table, WholeFile,
    testing::Values(
        WholeCase{"empty_object", "{}", defaults, 0},
        WholeCase{"whitespace_around", " \r\n\t{ }\n\n", defaults, 0},
        WholeCase{"after_a_byte_order_mark", "\xef\xbb\xbf{\"outline\": true}",
                  with([](Settings& s) { s.outline = true; }), 0},
        WholeCase{"every_member",
                  R"({"outline": true, "centre_on": "active_window", "autostart": true, )"
                  R"("start_hidden": true, "pause_key": "f8", "hide_while_aiming": "toggle", )"
                  R"("visibility_key": "f9", "offset": [-4, 9]})",
                  all_changed, 0},
        WholeCase{"wrong_ones_do_not_spoil_the_others",
                  R"({"hide_while_aiming": "toggle", "pause_key": "esc", "start_hidden": 1, )"
                  R"("autostart": true, "centre_on": "", "outline": "yes"})",
                  with([](Settings& s) {
                      // The only two good members in that row. pause_key "esc", start_hidden 1, an
                      // empty centre_on and outline "yes" give the four notes expected.
                      s.hide_while_aiming = HideWhileAiming::toggle;
                      s.autostart = true;
                  }),
                  4},
        WholeCase{"repeated_the_last_counts",
                  R"({"outline": true, "pause_key": "t", "outline": false, "pause_key": "y"})",
                  pausing("y"), 2},
        WholeCase{"repeated_the_last_counts_even_when_wrong",
                  R"({"outline": true, "outline": "no"})", defaults, 2},
        WholeCase{"deep_unknown_member_beside_known_ones",
                  R"({"outline": true, "x": )" + std::string(100000, '[') +
                      std::string(100000, ']') + "}",
                  with([](Settings& s) { s.outline = true; }), 0}),
    [](const auto& info) { return std::string(info.param.name); });

class NotAnObject : public testing::TestWithParam<std::string> {};

// Any text that is not exactly one JSON object, optionally after a single leading byte order mark,
// yields no document at all rather than partial settings.
TEST_P(NotAnObject, IsNotRead) { EXPECT_FALSE(settings_from_text(GetParam()).has_value()); }

// The table covers empty text, values that are not objects, unbalanced braces, a trailing comma,
// single quotes, trailing text, bad or overlong UTF-8 and a raw line break inside a string.
// std::string("{}\0", 3) keeps the NUL byte because the length is given; a plain C-string literal
// would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(Table, NotAnObject,
                         testing::Values("", "   ", "[]", "null", "1", "\"outline\"",
                                         "[{\"outline\": true}]", "{", "}", "{}}", "{} {}",
                                         "{\"outline\": true,}", "{\"outline\" true}",
                                         "{\"outline\": tru}", "{'outline': true}",
                                         "{\"outline\": true} x",
                                         "{\"centre_on\": \"\xff\"}",      // no UTF-8
                                         "{\"centre_on\": \"\xc0\xaf\"}",  // overlong
                                         "{\"centre_on\": \"a\nb\"}",      // raw line break
                                         std::string("{}\0", 3),
                                         "\xef\xbb\xbf",                  // a byte order mark alone
                                         "\xef\xbb{}",                    // half of one
                                         " \xef\xbb\xbf{}",               // one after the start
                                         "\xef\xbb\xbf\xef\xbb\xbf{}"));  // two

// One file and the kept members it must yield, in file order. `name_text` is the name as spelled
// in the file, which may differ from the decoded `name`.
struct KeptCase {
    const char* name;
    std::string file;
    UnknownMembers unknown;  // names decoded, values as written
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class KeptMembers : public testing::TestWithParam<KeptCase> {};

// Each kept member must be written back exactly as read and stay in order. Reading the result
// again must give the same members and settings with no notes.
TEST_P(KeptMembers, AreKeptAsReadAndWrittenBackByteForByte) {
    const KeptCase& c = GetParam();
    const std::optional<SettingsDocument> document = settings_from_text(c.file);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->unknown, c.unknown);
    const std::string written = settings_text(document->settings, document->unknown);
    // Writing never adds a byte order mark, even for the case that was read after one.
    EXPECT_FALSE(written.starts_with("\xef\xbb\xbf"));
    // Each search starts past the previous match, so the kept members must appear in the written
    // text in their read order. Each is written as its name text, ": " and its value.
    size_t from = 0;
    for (const UnknownMember& member : c.unknown) {
        const size_t at = written.find(member.name_text + ": " + member.value, from);
        ASSERT_NE(at, std::string::npos) << member.value << " missing or out of order";
        from = at + member.value.size();
    }
    const std::optional<SettingsDocument> again = settings_from_text(written);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->unknown, c.unknown);
    EXPECT_EQ(again->settings, document->settings);
    EXPECT_TRUE(again->notes.empty());
}

// Nested empty arrays of the given depth. For example, deep(2) is "[[]]".
std::string deep(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

using test::kept;

// A name of 400,000 "é" as UTF-8: 800,000 bytes that \u escapes would triple past the bound.
const std::string long_name(size_t count) {
    // Two bytes per repetition, so count 400,000 gives an 800,000-byte name. The test expects it
    // to be kept and written back as written.
    std::string name;
    for (size_t i = 0; i < count; ++i) name += "\xc3\xa9";
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeptMembers,
    testing::Values(
        KeptCase{"in_their_order_around_known_ones",
                 R"({"zeta": 1, "outline": true, "alpha": "a", "mid": [1, 2]})",
                 {kept("zeta", "1"), kept("alpha", "\"a\""), kept("mid", "[1, 2]")}},
        KeptCase{"spacing_inside_a_value",
                 "{\"layout\": {\n  \"a\" :[ 1,2 ],\n\t\"b\":{}\n}}",
                 {kept("layout", "{\n  \"a\" :[ 1,2 ],\n\t\"b\":{}\n}")}},
        KeptCase{"numbers_as_written",
                 R"({"big": 1e400, "neg": -0.0, "e": 1E+2})",
                 {kept("big", "1e400"), kept("neg", "-0.0"), kept("e", "1E+2")}},
        KeptCase{"strings_as_written",
                 R"({"s": "caf\u00e9 \/ \ud800", "t": "caf)"
                 "\xc3\xa9\"}",
                 {kept("s", R"("caf\u00e9 \/ \ud800")"), kept("t", "\"caf\xc3\xa9\"")}},
        KeptCase{"repeated_names",
                 R"({"x": 1, "x": 2, "x": [3]})",
                 {kept("x", "1"), kept("x", "2"), kept("x", "[3]")}},
        KeptCase{"names_decoded",
                 R"({"caf\u00e9": null, "\ud800": true, "": false})",
                 {kept(QStringLiteral("café"), "null"), kept(QString(QChar(0xD800)), "true"),
                  kept("", "false")}},
        KeptCase{"names_as_written_in_utf8_and_with_needless_escapes",
                 "{\"caf\xc3\xa9\": 1, \"\\/\\u0041\": 2}",
                 {{QStringLiteral("café"), "1", "\"caf\xc3\xa9\""},
                  {QStringLiteral("/A"), "2", R"("\/\u0041")"}}},
        KeptCase{"a_name_of_400000_e_acute",
                 "{\"" + long_name(400000) + "\": 1}",
                 {{QString(400000, QChar(0xE9)), "1", "\"" + long_name(400000) + "\""}}},
        KeptCase{"near_misses_of_known_names",
                 R"({"Outline": true, "outline ": 1, "centre_on_": "x"})",
                 {kept("Outline", "true"), kept("outline ", "1"), kept("centre_on_", "\"x\"")}},
        KeptCase{"deep_value", "{\"deep\": " + deep(50000) + "}", {kept("deep", deep(50000))}},
        KeptCase{"profiles_members_are_not_taken_for_settings",
                 R"({"current_profile": "Default", "profiles": {}})",
                 {kept("current_profile", "\"Default\""), kept("profiles", "{}")}},
        KeptCase{"after_a_byte_order_mark", "\xef\xbb\xbf{\"x\": 1}", {kept("x", "1")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EscapedKnownName, CountsAsTheKnownMember) {
    const auto document = settings_from_text(R"({"\u006futline": true})");
    ASSERT_TRUE(document.has_value());
    EXPECT_TRUE(document->settings.outline);
    EXPECT_TRUE(document->unknown.empty());
}

// Known members are written in a fixed order with four-space indents, each with its value or
// default. The kept members follow, then a closing brace and a newline.
TEST(WrittenForm, KnownMembersInTheirOrderThenTheKeptOnes) {
    const auto document = settings_from_text(
        R"({"later": {"a": 1}, "outline": true, "pause_key": "num enter", )"
        R"("offset": [-30, 2], "centre_on": "\u00e9cran \"2\"", "earlier": null})");
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(settings_text(document->settings, document->unknown),
              "{\n"
              "    \"hide_while_aiming\": \"off\",\n"
              "    \"pause_key\": \"num enter\",\n"
              "    \"start_hidden\": false,\n"
              "    \"autostart\": false,\n"
              "    \"centre_on\": \"\\u00e9cran \\\"2\\\"\",\n"
              "    \"outline\": true,\n"
              "    \"hide_from_capture\": false,\n"
              "    \"show_only_in_games\": false,\n"
              "    \"games\": [],\n"
              "    \"visibility_key\": null,\n"
              "    \"offset\": [-30, 2],\n"
              "    \"later\": {\"a\": 1},\n"
              "    \"earlier\": null\n"
              "}\n");
}

// Each parameter is written with no kept members. Reading the text back must reproduce the
// settings with no notes and no unknown members.
class RoundTrip : public testing::TestWithParam<Settings> {};

TEST_P(RoundTrip, WrittenSettingsReadBackTheSame) {
    const std::string text = settings_text(GetParam(), {});
    const std::optional<SettingsDocument> document = settings_from_text(text);
    ASSERT_TRUE(document.has_value()) << text;
    EXPECT_EQ(document->settings, GetParam()) << text;
    EXPECT_TRUE(document->notes.empty()) << text;
    EXPECT_TRUE(document->unknown.empty()) << text;
}

// The values cover quotes, backslashes and a tab in names, a lone low surrogate in a screen name,
// both offset extremes and game rules that carry their own kept members.
INSTANTIATE_TEST_SUITE_P(Table, RoundTrip,
                         testing::Values(defaults, all_changed, hiding(HideWhileAiming::hold),
                                         pausing("\\"), pausing("'"), pausing("num /"),
                                         on_screen(QStringLiteral("\"quoted\"\t")),
                                         on_screen(longest_name), on_screen(QString(QChar(0xDC00))),
                                         on_screen(QStringLiteral("Écran 🎯")),
                                         centred({CentreOn::active_window}),
                                         with([](Settings& s) { s.show_only_in_games = true; }),
                                         nudged(-65536, 65536), nudged(1, -1),
                                         games({rule("r5apex.exe", "Apex"),
                                                rule("\"quoted\"\\",
                                                     "\xc3\x89"
                                                     "cran \xf0\x9f\x8e\xaf"),
                                                rule("x", "y", R"("k": {"deep": [[]]})")})));

// Written, then read: the same settings and the same kept members, byte for byte, for
// documents made from a fixed seed. Names and values are drawn from pieces that stress the
// writer: escapes of every kind, UTF-8 of every length, lone surrogates, names that are known
// ones escaped or nearly, deep and long values, repeated names.
class Property : public testing::TestWithParam<unsigned> {};

// Joins between 0 and `most` pieces, each drawn uniformly. A count of 0 gives an empty string.
// `pieces` must not be empty, since the upper bound is size() - 1.
std::string pick(std::mt19937& random, const std::vector<std::string>& pieces, int most) {
    std::string text;
    const int count = std::uniform_int_distribution<int>(0, most)(random);
    for (int i = 0; i < count; ++i)
        text += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
    return text;
}

TEST_P(Property, WhatIsWrittenReadsBackTheSame) {
    // mt19937 is fixed by the standard for a given seed. uniform_int_distribution is not, so the
    // documents repeat from run to run on the same standard library.
    std::mt19937 random(GetParam());
    const std::vector<std::string> name_pieces{"a",
                                               "Z",
                                               " ",
                                               "\\\"",
                                               "\\\\",
                                               "\\/",
                                               "\\b",
                                               "\\f",
                                               "\\n",
                                               "\\r",
                                               "\\t",
                                               "\\u0000",
                                               "\\u001f",
                                               "\\u00e9",
                                               "\\uD83C\\uDFAF",
                                               "\\ud800",
                                               "\\udc00",
                                               "\xc3\xa9",
                                               "\xe2\x82\xac",
                                               "\xf0\x9f\x8e\xaf",
                                               "\x7f",
                                               "outline",
                                               "\\u006futline",
                                               "pause_key ",
                                               "%",
                                               "\xef\xbb\xbf"};
    // Each entry is one complete JSON value, so every generated file is a well-formed object. The
    // last entry is a 5,002-byte string.
    const std::vector<std::string> values{"null",
                                          "true",
                                          "0",
                                          "-0.0",
                                          "1e400",
                                          "\"\"",
                                          "\"\\ud800\"",
                                          "[]",
                                          "{}",
                                          "[[[[[[[[[[]]]]]]]]]]",
                                          "{\"\\u00e9\": [1, {\"x\": null}]}",
                                          "\"\xf0\x9f\x8e\xaf\"",
                                          "\"" + std::string(5000, 'v') + "\""};
    for (int round = 0; round < 50; ++round) {
        std::string file = "{";
        // Between 0 and 12 members. 0 gives "{}", which reads as the defaults.
        const int members = std::uniform_int_distribution<int>(0, 12)(random);
        for (int i = 0; i < members; ++i) {
            // The separator is either "," or " ,\n\t", so whitespace before and after commas is
            // exercised.
            if (i) file += std::uniform_int_distribution<int>(0, 1)(random) ? "," : " ,\n\t";
            // A random value given to a known name is often refused. That is why the first read
            // may carry notes, and only the second read is required to have none.
            file += "\"" + pick(random, name_pieces, 8) + "\":" +
                    values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(random)];
        }
        file += "}";
        // The generated file is a well-formed object, so the first read must succeed.
        const std::optional<SettingsDocument> read = settings_from_text(file);
        ASSERT_TRUE(read.has_value()) << file;
        const std::string written = settings_text(read->settings, read->unknown);
        const std::optional<SettingsDocument> again = settings_from_text(written);
        ASSERT_TRUE(again.has_value()) << written;
        EXPECT_EQ(again->settings, read->settings) << file;
        EXPECT_EQ(again->unknown, read->unknown) << file;
        EXPECT_TRUE(again->notes.empty()) << written;
        // Writing the re-read document gives the same bytes. One write-and-read cycle therefore
        // reaches a fixed point.
        EXPECT_EQ(settings_text(again->settings, again->unknown), written);
        // Kept members cost what they cost in the file, never more.
        size_t kept = 0;
        // Sums the bytes of each kept member's name text and value. The test requires the sum to
        // stay within the file's size.
        for (const UnknownMember& m : read->unknown) kept += m.name_text.size() + m.value.size();
        EXPECT_LE(kept, file.size());
        // What is written grows by the six known members and a line for each kept one alone.
        const std::string known_only = settings_text(read->settings, {});
        // Each kept member may add at most 8 bytes around its own text. From the written form that
        // is four spaces of indent, ": " and ",\n": 4 + 2 + 2 = 8.
        EXPECT_LE(written.size(), known_only.size() + kept + 8 * read->unknown.size()) << file;
    }
}

// Five seeds of 50 rounds each make 250 generated documents.
INSTANTIATE_TEST_SUITE_P(Seeds, Property, testing::Values(1u, 2u, 3u, 29u, 2026u));

}  // namespace
}  // namespace trelvo
