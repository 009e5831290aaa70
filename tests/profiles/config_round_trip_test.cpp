/*
 * Checks that a config file loaded and then written back with config_text comes out byte for byte
 * as it went in, and that a save changes only the current record. load_text writes text into the
 * fixture's temporary directory and loads it; saved_text acts as a save by turning the live state
 * into a record, storing it under the current name and rendering the table. replaced builds the
 * expected text by swapping one record's JSON text inside the original, so each expectation
 * differs from the input in exactly one place.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "profiles/config_file.h"
#include "profiles_test_support.h"

namespace trelvo {
namespace {

// Loads text from a file and returns what the program would start with.
StartState load_text(const QTemporaryDir& dir, const std::string& text) {
    const QString path = dir.filePath(config_file_name);
    test::write_bytes(path, text);
    return load_start_state(path);
}

// What a save writes: the live state back into the current record, then the whole table.
std::string saved_text(StartState start) {
    // An error is reported but the test goes on and renders the table unchanged, so the mismatch
    // also shows in the comparison that follows.
    Result<Profile> record = record_from_live_state(start.live);
    EXPECT_TRUE(record) << qPrintable(record.error());
    if (record) start.profiles.set(start.current_profile_name, std::move(record.value()));
    return config_text(start.profiles, start.current_profile_name);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // Only the first match is replaced; a missing match fails the check and returns the text
    // unchanged.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class ConfigRoundTrip : public testing::Test {
protected:
    // Each test gets a fresh directory, and every load_text call writes the same file name inside
    // it.
    QTemporaryDir dir;
    // Two profiles; "Tournament" holds its members out of order, unknown members, floats,
    // escapes and an integer beyond 32 bits, and is never made current.
    const std::string fixture = test::data_file("two_profiles.json");
};

TEST_F(ConfigRoundTrip, FileInOwnTextFormReadsBackByteForByte) {
    ASSERT_FALSE(fixture.empty());
    const StartState start = load_text(dir, fixture);
    ASSERT_EQ(start.current_profile_name, "Sniper");
    // Byte equality requires config_text to reproduce the fixture's own layout, member order and
    // number forms.
    EXPECT_EQ(config_text(start.profiles, start.current_profile_name), fixture);
}

TEST_F(ConfigRoundTrip, SaveRebuildsOnlyTheCurrentRecord) {
    const StartState start = load_text(dir, fixture);
    const Profile& old_record = *start.profiles.find("Sniper");
    // new_record is rebuilt from the live state and lacks the author member the fixture's Sniper
    // record has, so a save must drop it from Sniper alone while Tournament stays as written.
    const Profile new_record = record_from_live_state(start.live).value();
    EXPECT_FALSE(new_record.json().contains("author"));
    EXPECT_EQ(saved_text(start),
              replaced(fixture, to_json_text(old_record), to_json_text(new_record)));
}

// A record that cannot be applied is neither lost nor changed by a save.
TEST_F(ConfigRoundTrip, MalformedRecordIsSavedBackUnchanged) {
    // Holds a five-digit colour, a float slot and an unknown member; Broken comes before Default,
    // so the save must also keep the table's order.
    const std::string broken = R"({"color": "#00FF0", "active_slots": [1.5], "x": [1, 2]})";
    const std::string text = R"({"current_profile": "Default", "profiles": {"Broken": )" + broken +
                             R"(, "Default": )" + to_json_text(default_profile()) + "}}";
    const StartState start = load_text(dir, text);
    EXPECT_EQ(start.current_profile_name, "Default");
    EXPECT_EQ(saved_text(start), text);
}

TEST_F(ConfigRoundTrip, EveryRecordRefusedSavesUnderAFreeName) {
    // The only record lacks keybinds, color and images, so it is refused yet kept; the live state
    // is saved under Default (2) with empty slots and colour #00FF00, and current_profile names
    // it.
    const std::string text =
        R"({"current_profile": "Default", "profiles": {"Default": {"active_slots": []}}})";
    const StartState start = load_text(dir, text);
    EXPECT_EQ(
        saved_text(start),
        R"j({"current_profile": "Default (2)", "profiles": {"Default": {"active_slots": []}, )j"
        R"j("Default (2)": {"active_slots": [], "keybinds": {}, "color": "#00FF00", )j"
        R"j("images": {}}}})j");
}

TEST_F(ConfigRoundTrip, EmptyTableSavesAnEmptyDefault) {
    const StartState start = load_text(dir, R"({"current_profile": "Default", "profiles": {}})");
    EXPECT_EQ(saved_text(start),
              R"({"current_profile": "Default", "profiles": {"Default": {"active_slots": [], )"
              R"("keybinds": {}, "color": "#00FF00", "images": {}}}})");
}

TEST_F(ConfigRoundTrip, AwkwardProfileNameIsEscapedAndReadBackUnchanged) {
    // Non-ASCII letters, a double quote, a slash, a newline and a four-byte UTF-8 character.
    const QString name = QString::fromUtf8("Caf\xC3\xA9 \"A/B\"\nline \xF0\x9F\x98\x80");
    ProfileTable table = builtin_profile_table();
    table.set(name, default_profile());
    const std::string text = config_text(table, name);
    EXPECT_TRUE(
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; }));
    EXPECT_NE(text.find(R"("Caf\u00e9 \"A/B\"\nline \ud83d\ude00")"), std::string::npos) << text;

    const StartState start = load_text(dir, text);
    EXPECT_EQ(start.current_profile_name, name);
    EXPECT_EQ(test::names_of(start.profiles), QStringList({"Default", name}));
    EXPECT_EQ(config_text(start.profiles, start.current_profile_name), text);
}

}  // namespace
}  // namespace trelvo
