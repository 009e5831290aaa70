/*
 * Checks what load_start_state makes of a config file at a temporary path: which profile becomes
 * current, which records the table keeps, and which slots, colour, binds and pictures start live.
 * Each StartCase holds the file text (or none), the expected current name, the table's names in
 * order, and the expected slots and colour; start_cases builds them through builtin, refused_pro
 * and picked. Before a case runs, filled swaps picture placeholders for base64 text, then the test
 * writes the bytes, loads them and compares the table with expected_table, which rebuilds it from
 * the same text with nlohmann::json. expect_live_matches then requires the binds and pictures to
 * equal what live_state_from_record gives for the current record.
 */
#include "profiles/config_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "pictures/image_codec.h"
#include "profiles_test_support.h"

namespace trelvo {
namespace {

// Placeholders in the file texts below, filled in when a case runs.
std::string filled(std::string text) {
    // A real 5 by 3 pattern encoded by encode_image, a PNG whose header declares 100000 by 100000
    // pixels, and base64 of plain text that is no picture, so the image cases can test a good
    // picture, a declared size too large and bytes that do not decode.
    const std::pair<std::string, QString> pictures[] = {
        {"@PNG@", encode_image(test::pattern_image({5, 3})).value()},
        {"@HUGE@", test::base64_of(test::png_declaring(100000, 100000))},
        {"@TEXT@", test::base64_of("not a picture")},
    };
    for (const auto& [mark, base64] : pictures) {
        // Every occurrence is replaced, not only the first; each search restarts at the beginning
        // and still ends, because base64 text holds no @ sign that could form a new mark.
        for (size_t at; (at = text.find(mark)) != std::string::npos;) {
            text.replace(at, mark.size(), base64.toStdString());
        }
    }
    return text;
}

// Each good record can be told from the others by its slots and colour.
const std::string good_default = R"({"active_slots": [1, 2], "keybinds": {"1": "a", "2": null}, )"
                                 R"("color": "#0000FF", "images": {}})";
const std::string good_other =
    R"({"active_slots": [9, 8], "keybinds": {}, "color": "#00ff00", "images": {}})";

// Parts of a record's JSON text; by default they form a good record with slot 3, bind f3, colour
// #ff0000 and the pattern picture at slot 6, and a case overrides a single part with a designated
// initializer to break only that member.
struct RecordParts {
    const char* slot_list = "[3]";
    const char* binds = R"({"3": "f3"})";
    const char* colour = R"("#ff0000")";
    const char* images = R"({"6": "@PNG@"})";
};

// Joins the parts in the member order active_slots, keybinds, color, images; pro({}) is the good
// record whose slots {3} and colour #ff0000 the picked cases expect.
std::string pro(RecordParts p) {
    return std::string(R"({"active_slots": )") + p.slot_list + R"(, "keybinds": )" + p.binds +
           R"(, "color": )" + p.colour + R"(, "images": )" + p.images + "}";
}

// Both arguments are raw JSON text, so current can be any JSON value; for example
// config(R"("Pro")", "[]") gives a file whose profiles member is an array.
std::string config(const std::string& current, const std::string& profiles) {
    return R"({"current_profile": )" + current + R"(, "profiles": )" + profiles + "}";
}

struct StartCase {
    const char* name;
    std::optional<std::string> file;  // none: no file at the path
    std::string current;
    // Names in the order the loaded table lists them, which is the file's order rather than sorted
    // order, as wanted_and_default_refused expects Pro, Default, Other.
    std::vector<std::string> table;
    std::vector<SlotNumber> slot_list;
    QString colour;
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> builtin_names{"Default"};
const std::vector<SlotNumber> builtin_slots{1, 2, 3, 4, 5, 6};

// For files ignored as a whole: the built-in table with only Default, slots 1 to 6 and colour
// #00FF00.
StartCase builtin(const char* name, std::optional<std::string> file) {
    return {name, std::move(file), "Default", builtin_names, builtin_slots, "#00FF00"};
}

// "Pro" is wanted but refused, so the file's "Default" starts.
StartCase refused_pro(const char* name, const std::string& record) {
    // The Default record here is good_default, so the expected start is its slots {1, 2} and
    // colour #0000FF, while the table still lists Pro because a refused record is kept, not
    // dropped.
    return {name,
            config(R"("Pro")", R"({"Default": )" + good_default + R"(, "Pro": )" + record + "}"),
            "Default",
            {"Default", "Pro"},
            {1, 2},
            "#0000FF"};
}

StartCase picked(const char* name, std::string file, const char* current,
                 std::vector<std::string> table, std::vector<SlotNumber> slot_list,
                 QString colour) {
    return {
        name, std::move(file), current, std::move(table), std::move(slot_list), std::move(colour)};
}

// Default first, then Pro, both good; cases over this text expect Pro when current_profile names
// it, and Default when current_profile is not a name in the table.
const std::string default_and_pro =
    R"({"Default": )" + good_default + R"(, "Pro": )" + pro({}) + "}";
// Has every member but images, so it is refused; the all_refused cases use it to leave no record
// that applies.
const std::string missing_images = R"({"active_slots": [], "keybinds": {}, "color": "#000000"})";

std::vector<StartCase> start_cases() {
    // When no record applies, each case expects the first name of Default, Default (2), Default
    // (3) that the table lacks, with empty slots and colour #00FF00; in
    // all_refused_two_names_taken both Default and Default (2) are taken, so Default (3) starts.
    // One leading byte order mark is accepted, while two make the whole file ignored.
    return {
        builtin("no_file", std::nullopt),
        builtin("empty_file", ""),
        builtin("not_json", R"({"current_profile": "Pro", "profiles": {)"),
        builtin("top_level_array", "[1, 2]"),
        builtin("top_level_string", R"("Default")"),
        builtin("ill_formed_utf8", "{\"current_profile\": \"\xff\", \"profiles\": {}}"),
        builtin("profiles_array", config(R"("Pro")", "[]")),
        builtin("profiles_text", config(R"("Pro")", R"("Pro")")),
        builtin("profiles_null", config(R"("Pro")", "null")),
        builtin("no_profiles_member", R"({"current_profile": "Pro"})"),
        picked("current_array", config(R"(["Pro"])", default_and_pro), "Default",
               {"Default", "Pro"}, {1, 2}, "#0000FF"),
        picked("current_object", config(R"({"name": "Pro"})", default_and_pro), "Default",
               {"Default", "Pro"}, {1, 2}, "#0000FF"),
        picked("current_number", config("1", default_and_pro), "Default", {"Default", "Pro"},
               {1, 2}, "#0000FF"),
        picked("current_null", config("null", default_and_pro), "Default", {"Default", "Pro"},
               {1, 2}, "#0000FF"),
        picked("current_missing", R"({"profiles": )" + default_and_pro + "}", "Default",
               {"Default", "Pro"}, {1, 2}, "#0000FF"),
        picked("current_not_in_table", config(R"("Ghost")", default_and_pro), "Default",
               {"Default", "Pro"}, {1, 2}, "#0000FF"),
        picked("after_a_byte_order_mark", "\xef\xbb\xbf" + config(R"("Pro")", default_and_pro),
               "Pro", {"Default", "Pro"}, {3}, "#ff0000"),
        builtin("byte_order_mark_twice",
                "\xef\xbb\xbf\xef\xbb\xbf" + config(R"("Pro")", default_and_pro)),
        picked("current_applies", config(R"("Pro")", default_and_pro), "Pro", {"Default", "Pro"},
               {3}, "#ff0000"),
        picked("only_current_no_default", config(R"("Pro")", R"({"Pro": )" + pro({}) + "}"), "Pro",
               {"Pro"}, {3}, "#ff0000"),
        picked("neither_current_nor_default", config(R"("Ghost")", R"({"Pro": )" + pro({}) + "}"),
               "Default", {"Pro"}, {}, "#00FF00"),
        picked("empty_profiles", config(R"("Default")", "{}"), "Default", {}, {}, "#00FF00"),
        picked("utf8_name",
               config("\"Pr\xC3\xA4zision\"", "{\"Pr\xC3\xA4zision\": " + pro({}) + "}"),
               "Pr\xC3\xA4zision", {"Pr\xC3\xA4zision"}, {3}, "#ff0000"),
        picked("unknown_members_kept",
               config(R"("Pro")", R"({"Pro": {"v": 2, "active_slots": [3], )"
                                  R"("keybinds": {}, "color": "#ff0000", "images": {}}})"),
               "Pro", {"Pro"}, {3}, "#ff0000"),
        refused_pro("record_not_object", "[3]"),
        refused_pro("record_missing_member",
                    R"({"active_slots": [3], "keybinds": {}, "color": "#ff0000"})"),
        refused_pro("slots_not_array", pro({.slot_list = R"("3")"})),
        refused_pro("binds_not_object", pro({.binds = "[]"})),
        refused_pro("colour_number", pro({.colour = "16711680"})),
        refused_pro("images_not_object", pro({.images = "[]"})),
        refused_pro("bind_value_number", pro({.binds = R"({"3": 3})"})),
        refused_pro("image_value_null", pro({.images = R"({"6": null})"})),
        refused_pro("bind_name_above_int32", pro({.binds = R"({"2147483648": "a"})"})),
        refused_pro("bind_name_exponent", pro({.binds = R"({"1e3": "a"})"})),
        refused_pro("bind_name_letters", pro({.binds = R"({"abc": "a"})"})),
        refused_pro("bind_name_space", pro({.binds = R"({" 6": "a"})"})),
        refused_pro("image_name_letters", pro({.images = R"({"x": "@PNG@"})"})),
        refused_pro("slot_float", pro({.slot_list = "[1.5]"})),
        refused_pro("slot_bool", pro({.slot_list = "[true]"})),
        refused_pro("slot_above_int32", pro({.slot_list = "[2147483648]"})),
        refused_pro("colour_five_digits", pro({.colour = R"("#00FF0")"})),
        refused_pro("colour_no_hash", pro({.colour = R"("00FF00")"})),
        refused_pro("colour_not_hex", pro({.colour = R"("#GG0000")"})),
        refused_pro("image_bad_padding", pro({.images = R"({"6": "QQ="})"})),
        refused_pro("image_not_a_picture", pro({.images = R"({"6": "@TEXT@"})"})),
        refused_pro("image_huge_header", pro({.images = R"({"6": "@HUGE@"})"})),
        picked("wanted_and_default_refused",
               config(R"("Pro")", R"({"Pro": [], "Default": [], "Other": )" + good_other + "}"),
               "Other", {"Pro", "Default", "Other"}, {9, 8}, "#00ff00"),
        picked("wanted_refused_no_default",
               config(R"("Pro")", R"({"Pro": 1, "Other": )" + good_other + "}"), "Other",
               {"Pro", "Other"}, {9, 8}, "#00ff00"),
        picked("all_refused_no_default", config(R"("Pro")", R"({"Pro": )" + missing_images + "}"),
               "Default", {"Pro"}, {}, "#00FF00"),
        picked("all_refused_default_taken",
               config(R"("Default")", R"({"Default": )" + missing_images + "}"), "Default (2)",
               {"Default"}, {}, "#00FF00"),
        picked(
            "all_refused_two_names_taken",
            config(R"("Default")", R"j({"Default (2)": {}, "Default": )j" + missing_images + "}"),
            "Default (3)", {"Default (2)", "Default"}, {}, "#00FF00"),
        picked("default_refused_next_applies",
               config(R"("Default")", R"j({"Default": {}, "Default (2)": )j" + good_other + "}"),
               "Default (2)", {"Default", "Default (2)"}, {9, 8}, "#00ff00"),
    };
}

QStringList qstrings(const std::vector<std::string>& names) {
    QStringList out;
    // Keeps the order of names, so comparing with names_of also checks the table's order.
    for (const std::string& name : names) out << QString::fromStdString(name);
    return out;
}

// The table as the file holds it, or the built-in table where the file is ignored.
ProfileTable expected_table(const std::string& file) {
    // With no callback and exceptions off, bad text yields a discarded value instead of throwing,
    // which covers the empty, truncated and ill-formed UTF-8 files.
    const Json parsed = Json::parse(file, nullptr, false);
    // The same tests that decide the builtin cases: anything but an object with an object-valued
    // profiles member means the loader is expected to fall back to the built-in table.
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("profiles") ||
        !parsed["profiles"].is_object()) {
        return builtin_profile_table();
    }
    ProfileTable table;
    // Every record is copied as raw JSON, refused ones included, so the comparison demands that
    // the loader keeps them unchanged for a later save.
    for (const auto& [name, record] : parsed["profiles"].items()) {
        table.set(QString::fromStdString(name), record);
    }
    return table;
}

void expect_live_matches(const StartState& start) {
    const Profile* record = start.profiles.find(start.current_profile_name);
    // No record under the current name happens with an empty table or when the start runs under a
    // free name; then nothing may start besides slots and colour, so binds and pictures must be
    // empty.
    if (!record) {
        EXPECT_TRUE(start.live.keybinds.empty());
        EXPECT_TRUE(start.live.custom_raw_images.empty());
        EXPECT_TRUE(start.live.custom_photos.empty());
        return;
    }
    // Otherwise the start must equal a fresh conversion of the current record; the ASSERT stops
    // the check before value() is read from a failed result.
    const Result<LiveState> live = live_state_from_record(*record);
    ASSERT_TRUE(live) << "the current record must apply";
    EXPECT_EQ(start.live.keybinds, live.value().keybinds);
    EXPECT_EQ(start.live.custom_raw_images, live.value().custom_raw_images);
    EXPECT_EQ(start.live.custom_photos, live.value().custom_photos);
}

class StartFromFile : public testing::TestWithParam<StartCase> {};

TEST_P(StartFromFile, PicksAnApplicableProfileAndKeepsEveryRecord) {
    const StartCase& c = GetParam();
    // Each case gets its own empty directory, so the no_file case really has nothing at the path.
    QTemporaryDir dir;
    const QString path = dir.filePath(config_file_name);
    // Placeholders are filled once and the same bytes feed both the file on disk and
    // expected_table.
    const std::string file = c.file ? filled(*c.file) : std::string();
    if (c.file) test::write_bytes(path, file);

    const StartState start = load_start_state(path);

    EXPECT_EQ(start.current_profile_name, QString::fromStdString(c.current));
    EXPECT_EQ(test::names_of(start.profiles), qstrings(c.table));
    // Compares whole records, so unknown members such as "v" in unknown_members_kept must survive
    // loading.
    EXPECT_EQ(start.profiles, c.file ? expected_table(file) : builtin_profile_table());
    EXPECT_EQ(start.live.active_slots, c.slot_list);
    EXPECT_EQ(start.live.color, c.colour);
    expect_live_matches(start);
}

// Names each instance after its case, so a failure reads as the case name, for example slot_float.
INSTANTIATE_TEST_SUITE_P(Table, StartFromFile, testing::ValuesIn(start_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A directory where the file should be is treated like no file: built-in table, Default current,
// slots 1 to 6.
TEST(StartFromFile, DirectoryAtThePathIsIgnored) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(config_file_name));
    const StartState start = load_start_state(dir.filePath(config_file_name));
    EXPECT_EQ(start.profiles, builtin_profile_table());
    EXPECT_EQ(start.current_profile_name, default_profile_name);
    EXPECT_EQ(start.live.active_slots, builtin_slots);
}

}  // namespace
}  // namespace trelvo
