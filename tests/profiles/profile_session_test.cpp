// The session over the configuration file: loading, switching with its refusals, adding an
// imported profile, saving with the backup rule, and what its listeners and guard are told.
#include "profiles/profile_session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "profiles/config_file.h"

namespace trelvo::test {
namespace {

LiveState live_of(std::vector<SlotNumber> slots, const QString& colour) {
    LiveState live;
    live.active_slots = slots;
    for (SlotNumber s : slots) live.keybinds.set(s, QString::number(s));
    live.color = colour;
    return live;
}

Profile record_of(const LiveState& live) { return record_from_live_state(live).value(); }

// "A" (slots 1, 2), "B" (slots 1 to 4) and "Bad", whose slots are not a list.
ProfileTable three_profiles() {
    ProfileTable table;
    table.set("A", record_of(live_of({1, 2}, "#112233")));
    table.set("B", record_of(live_of({1, 2, 3, 4}, "#445566")));
    table.set("Bad", *Profile::from_json_text(R"({"active_slots": "nope"})"));
    return table;
}

struct Session {
    explicit Session(const QByteArray& file_text = {}) {
        path = QDir(dir.path()).filePath(config_file_name);
        if (!file_text.isEmpty()) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(file_text) == file_text.size());
        }
        session.set_keybinds_guard([this](const std::function<void()>& work) {
            ++guarded;
            const std::size_t before = session.live().keybinds.size();
            work();
            keybinds_changed_inside += session.live().keybinds.size() != before;
        });
        session.add_listener([this](SessionChange c) { heard.push_back(c); });
        session.load(path);
        heard.clear();
    }

    QByteArray file_bytes() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString path;
    ProfileSession session;
    int guarded = 0;
    int keybinds_changed_inside = 0;
    std::vector<SessionChange> heard;
};

QByteArray three_profiles_file() {
    return QByteArray::fromStdString(config_text(three_profiles(), "A"));
}

struct SwitchCase {
    const char* name;
    QString target;
    bool refused;
    QString current_after;
    std::size_t slots_after;
};

class SwitchTo : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTo, ChangesEverythingOrNothing) {
    const SwitchCase& c = GetParam();
    Session s(three_profiles_file());
    ASSERT_EQ(s.session.current_name(), "A");
    const std::optional<QString> failure = s.session.switch_to(c.target);
    EXPECT_EQ(failure.has_value(), c.refused) << failure.value_or(QString()).toStdString();
    EXPECT_EQ(s.session.current_name(), c.current_after);
    EXPECT_EQ(s.session.live().active_slots.size(), c.slots_after);
    const std::vector<SessionChange> told =
        c.refused ? std::vector<SessionChange>{}
                  : std::vector<SessionChange>{SessionChange::profile_switched};
    EXPECT_EQ(s.heard, told);
    // The profile left is written back first, whatever follows.
    EXPECT_EQ(*s.session.profiles().find("A"), record_of(live_of({1, 2}, "#112233")));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SwitchTo,
    testing::Values(SwitchCase{"another_record", "B", false, "B", 4},
                    SwitchCase{"a_malformed_record", "Bad", true, "A", 2},
                    // A name outside the table becomes current with the live state kept, as a
                    // fresh "Default" is before its first save.
                    SwitchCase{"a_name_outside_the_table", "Nowhere", false, "Nowhere", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileSession, ALiveStateThatCannotBeWrittenBackRefusesTheSwitch) {
    Session s(three_profiles_file());
    // A picture with no pixels cannot be written as a record.
    s.session.set_custom_image(7, QImage());
    s.session.edit_live([](LiveState& live) { live.active_slots.push_back(7); });
    ASSERT_TRUE(s.session.switch_to("B").has_value());
    EXPECT_EQ(s.session.current_name(), "A");
    EXPECT_EQ(s.session.live().active_slots, (std::vector<SlotNumber>{1, 2, 7}));
    EXPECT_TRUE(s.heard.empty());
}

TEST(ProfileSession, KeybindsChangeOnlyInsideTheGuard) {
    Session s(three_profiles_file());
    const int before = s.guarded;
    const int changed_before = s.keybinds_changed_inside;
    ASSERT_FALSE(s.session.switch_to("B"));
    s.session.edit_live([](LiveState& live) { live.keybinds.erase(4); });
    EXPECT_GT(s.guarded, before);
    // The switch (2 binds to 4) and the erase (4 to 3): both changes happened under the guard.
    EXPECT_EQ(s.keybinds_changed_inside - changed_before, 2);
    EXPECT_EQ(s.session.live().keybinds.size(), 3u);
}

TEST(ProfileSession, OnlyAnEditOfTheSlotsIsToldAsOne) {
    Session s(three_profiles_file());
    s.session.edit_live([](LiveState& live) { live.color = "#ABCDEF"; });
    EXPECT_TRUE(s.heard.empty());
    const SlotNumber added = s.session.edit_slots([](LiveState& live) {
        live.active_slots.push_back(9);
        return SlotNumber(9);
    });
    EXPECT_EQ(added, 9);
    EXPECT_EQ(s.heard, std::vector<SessionChange>{SessionChange::slots_changed});
    // Told after the edit, so that a listener sees the slot already there.
    std::vector<std::size_t> seen;
    s.session.add_listener(
        [&](SessionChange) { seen.push_back(s.session.live().active_slots.size()); });
    s.session.edit_slots([](LiveState& live) { live.active_slots.pop_back(); });
    EXPECT_EQ(seen, std::vector<std::size_t>{2});
}

TEST(ProfileSession, AnImportThatCannotBeAppliedLeavesTheTableAsItWas) {
    Session s(three_profiles_file());
    const ProfileTable before = s.session.profiles();
    LiveState unusable = live_of({1, 6}, "#000000");
    unusable.custom_raw_images.set(6, QImage());
    // The decoded state is taken as it is; the refusal comes from writing the live state of
    // "A" back after a picture that cannot be written was put into it.
    s.session.set_custom_image(8, QImage());
    s.session.edit_live([](LiveState& live) { live.active_slots.push_back(8); });
    ASSERT_TRUE(s.session.add_and_switch("New", record_of(live_of({1}, "#000000")), unusable));
    EXPECT_EQ(s.session.profiles(), before);
    EXPECT_EQ(s.session.current_name(), "A");

    // Accepted, the new name is current with the decoded state, and both changes are told.
    s.session.edit_live([](LiveState& live) {
        live.active_slots.pop_back();
        live.custom_raw_images.erase(8);
        live.custom_photos.erase(8);
    });
    s.heard.clear();
    ASSERT_FALSE(s.session.add_and_switch("New", record_of(live_of({1}, "#000000")),
                                          live_of({1, 3}, "#000000")));
    EXPECT_EQ(s.session.current_name(), "New");
    EXPECT_EQ(s.session.live().active_slots, (std::vector<SlotNumber>{1, 3}));
    EXPECT_EQ(s.heard, (std::vector<SessionChange>{SessionChange::profile_switched,
                                                   SessionChange::profiles_listed}));
}

struct SaveCase {
    const char* name;
    QByteArray file_at_start;
    bool backup_kept;
};

class Save : public testing::TestWithParam<SaveCase> {};

TEST_P(Save, KeepsTheFileThatWasNotReadInFullOnce) {
    const SaveCase& c = GetParam();
    Session s(c.file_at_start);
    const QString backup = s.session.backup_due();
    EXPECT_EQ(!backup.isEmpty(), c.backup_kept);
    EXPECT_EQ(s.session.read_in_full(), !c.backup_kept);
    ASSERT_FALSE(s.session.save());
    EXPECT_TRUE(s.session.read_in_full());
    EXPECT_TRUE(s.session.backup_due().isEmpty()) << "a second save keeps no second copy";
    if (c.backup_kept) {
        QFile kept(backup);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.file_at_start);
    }
    // What was written reads back as the session's table and current name.
    const StartState again = start_state_from_text(s.file_bytes().toStdString());
    EXPECT_EQ(again.profiles, s.session.profiles());
    EXPECT_EQ(again.current_profile_name, s.session.current_name());
}

INSTANTIATE_TEST_SUITE_P(
    Files, Save,
    testing::Values(SaveCase{"none", {}, false},
                    SaveCase{"read_in_full", three_profiles_file(), false},
                    SaveCase{"not_json", "{ not json", true},
                    SaveCase{"members_beyond_the_two",
                             R"({"current_profile": "Default", "profiles": {}, "x": 1})", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelvo::test
