// The session over the configuration file: loading, switching with its refusals, adding an
// imported profile, saving with the backup rule, what its listeners and guard are told, what
// counts as not saved, and the profile actions with their names.
#include "profiles/profile_session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "profiles/config_file.h"

namespace trelvo::test {
namespace {

// Binds each slot to its own number as text, e.g. {1, 2} gives binds "1" and "2".
LiveState live_of(std::vector<SlotNumber> slots, const QString& colour) {
    LiveState live;
    live.active_slots = slots;
    for (SlotNumber s : slots) live.keybinds.set(s, QString::number(s));
    live.color = colour;
    return live;
}

// value() assumes the live state can be turned into a record, which holds for states built by
// live_of.
Profile record_of(const LiveState& live) { return record_from_live_state(live).value(); }

// "A" (slots 1, 2), "B" (slots 1 to 4) and "Bad", whose slots are not a list.
ProfileTable three_profiles() {
    // Set in the order A, B, Bad, which the names checks below expect back.
    ProfileTable table;
    table.set("A", record_of(live_of({1, 2}, "#112233")));
    table.set("B", record_of(live_of({1, 2, 3, 4}, "#445566")));
    // Parsed as text, so the table can hold a record that cannot be applied.
    table.set("Bad", *Profile::from_json_text(R"({"active_slots": "nope"})"));
    return table;
}

// The session with its file in a fresh directory; an empty file_text means no file exists at all.
// Its guard counts calls and how many of them changed the number of binds, and its listener
// records each change.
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
            // Adds one for each guarded piece of work after which the number of binds differs.
            keybinds_changed_inside += session.live().keybinds.size() != before;
        });
        session.add_listener([this](SessionChange c) { heard.push_back(c); });
        session.load(path);
        // Forgets what the load itself told, so each test sees only what it caused.
        heard.clear();
    }

    // Empty when the file cannot be opened.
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

// Either the whole switch happens and is told once, or current name, live slots and listeners stay
// as they were.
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

// Slot 7 is active with a picture that has no pixels, so A's live state cannot become a record;
// the switch is refused before anything changes and no listener hears of it.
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
    // The switch from A (2 binds) to B (4 binds) and the erase (4 to 3) each changed the count
    // inside the guard.
    EXPECT_GT(s.guarded, before);
    // The switch (2 binds to 4) and the erase (4 to 3): both changes happened under the guard.
    EXPECT_EQ(s.keybinds_changed_inside - changed_before, 2);
    EXPECT_EQ(s.session.live().keybinds.size(), 3u);
}

TEST(ProfileSession, OnlyAnEditOfTheSlotsIsToldAsOne) {
    Session s(three_profiles_file());
    // A colour change through edit_live is not told to listeners.
    s.session.edit_live([](LiveState& live) { live.color = "#ABCDEF"; });
    EXPECT_TRUE(s.heard.empty());
    // edit_slots hands back what the edit returns and tells slots_changed once.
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
    // A's two slots plus 9 are three; after pop_back the listener sees two, so it runs after the
    // edit.
    EXPECT_EQ(seen, std::vector<std::size_t>{2});
}

// The import is refused because A's live state holds slot 8 with an empty picture; neither the
// table nor the current name changes.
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
    // Cleared so only the accepted import's changes are compared.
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

// A file not read in full is due a backup before the first save; after that save read_in_full
// holds, no second backup is due, the copy holds the original bytes, and the new file reads back
// as the session's table and current name.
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

// No file or a file read in full needs no backup; text that is not JSON or has an extra top-level
// member does.
INSTANTIATE_TEST_SUITE_P(
    Files, Save,
    testing::Values(SaveCase{"none", {}, false},
                    SaveCase{"read_in_full", three_profiles_file(), false},
                    SaveCase{"not_json", "{ not json", true},
                    SaveCase{"members_beyond_the_two",
                             R"({"current_profile": "Default", "profiles": {}, "x": 1})", true}),
    [](const auto& info) { return std::string(info.param.name); });

// What the player did, and whether the session then differs from the file.
struct UnsavedCase {
    const char* name;
    // The edit applied to a session freshly loaded from three_profiles_file.
    std::function<void(ProfileSession&)> edit;
    bool unsaved;
};

void PrintTo(const UnsavedCase& c, std::ostream* os) { *os << c.name; }

// A transparent 200 × 200 picture with a red 20 × 20 square over 90 to 110 in both axes, so pixel
// (100, 100) is red.
QImage red_square() {
    QImage img(200, 200, QImage::Format_RGBA8888);
    img.fill(Qt::transparent);
    QPainter(&img).fillRect(90, 90, 20, 20, Qt::red);
    return img;
}

class Unsaved : public testing::TestWithParam<UnsavedCase> {};

// has_unsaved_changes must agree with whether a save actually changes the file's bytes, and be
// false after the save.
TEST_P(Unsaved, IsWhatASaveWouldChangeInTheFile) {
    const UnsavedCase& c = GetParam();
    Session s(three_profiles_file());
    ASSERT_FALSE(s.session.has_unsaved_changes()) << "nothing was done yet";
    c.edit(s.session);
    EXPECT_EQ(s.session.has_unsaved_changes(), c.unsaved);
    // The question is a true one: a save writes another file exactly when it says so.
    const QByteArray before = s.file_bytes();
    ASSERT_FALSE(s.session.save());
    EXPECT_EQ(s.file_bytes() != before, c.unsaved);
    EXPECT_FALSE(s.session.has_unsaved_changes()) << "saved, nothing differs";
}

// Slot 9 with no key bound (nullopt), so only the slot list and the bind entry change.
void add_slot_9(ProfileSession& s) {
    s.edit_slots([](LiveState& live) {
        live.active_slots.push_back(9);
        live.keybinds.set(9, std::nullopt);
    });
}

// pop_back assumes slot 9 was added last.
void remove_slot_9(ProfileSession& s) {
    s.edit_slots([](LiveState& live) {
        live.active_slots.pop_back();
        live.keybinds.erase(9);
    });
}

// Changes undone before the save count as nothing: the same colour, a switch there and back, and a
// rename there and back all leave the file as it was.
INSTANTIATE_TEST_SUITE_P(
    Edits, Unsaved,
    testing::Values(
        UnsavedCase{"nothing", [](ProfileSession&) {}, false},
        UnsavedCase{"a_slot_added", add_slot_9, true},
        UnsavedCase{"a_slot_added_and_deleted_again",
                    [](ProfileSession& s) {
                        add_slot_9(s);
                        remove_slot_9(s);
                    },
                    false},
        UnsavedCase{"a_slot_deleted",
                    [](ProfileSession& s) {
                        // Slot 2 is A's last slot; its bind is removed with it.
                        s.edit_slots([](LiveState& live) {
                            live.active_slots.pop_back();
                            live.keybinds.erase(2);
                        });
                    },
                    true},
        UnsavedCase{"a_bind",
                    [](ProfileSession& s) {
                        s.edit_live([](LiveState& live) { live.keybinds.set(1, "q"); });
                    },
                    true},
        UnsavedCase{"the_colour", [](ProfileSession& s) { s.set_colour("#ABCDEF"); }, true},
        UnsavedCase{"the_same_colour_again", [](ProfileSession& s) { s.set_colour("#112233"); },
                    false},
        UnsavedCase{"a_studio_image",
                    [](ProfileSession& s) {
                        // The picture goes in before its slot is made active.
                        s.set_custom_image(6, red_square());
                        s.edit_live([](LiveState& live) { live.active_slots.push_back(6); });
                    },
                    true},
        UnsavedCase{"a_profile_switched", [](ProfileSession& s) { (void)s.switch_to("B"); }, true},
        UnsavedCase{"switched_and_back",
                    [](ProfileSession& s) {
                        (void)s.switch_to("B");
                        (void)s.switch_to("A");
                    },
                    false},
        UnsavedCase{"an_import",
                    [](ProfileSession& s) {
                        (void)s.add_and_switch("Imported", record_of(live_of({1}, "#000000")),
                                               live_of({1}, "#000000"));
                    },
                    true},
        UnsavedCase{"a_new_profile", [](ProfileSession& s) { (void)s.create_profile("N"); }, true},
        UnsavedCase{"a_copy", [](ProfileSession& s) { (void)s.duplicate_current("C"); }, true},
        UnsavedCase{"a_rename", [](ProfileSession& s) { (void)s.rename_current("Z"); }, true},
        UnsavedCase{"renamed_and_back",
                    [](ProfileSession& s) {
                        (void)s.rename_current("Z");
                        (void)s.rename_current("A");
                    },
                    false},
        UnsavedCase{"a_delete", [](ProfileSession& s) { (void)s.delete_current(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct StartCase {
    const char* name;
    QByteArray file_at_start;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class UnsavedAtStart : public testing::TestWithParam<StartCase> {};

// What the start made of the file is the player's starting point, not a change of theirs.
TEST_P(UnsavedAtStart, NothingDiffersBeforeThePlayerDoesAnything) {
    Session s(GetParam().file_at_start);
    EXPECT_FALSE(s.session.has_unsaved_changes());
    s.session.set_colour("#010203");
    EXPECT_TRUE(s.session.has_unsaved_changes());
}

// A record whose members are in another order is not counted as changed just because a save would
// reorder them.
INSTANTIATE_TEST_SUITE_P(
    Files, UnsavedAtStart,
    testing::Values(StartCase{"none", {}}, StartCase{"not_json", "{ not json"},
                    // A table without the current name: the first save adds "Default".
                    StartCase{"empty_table", R"({"current_profile": "Default", "profiles": {}})"},
                    // A record as a person wrote it, members in another order.
                    StartCase{"a_record_in_another_order",
                              R"({"current_profile": "A", "profiles": {"A": {"color": "#00FF00", )"
                              R"("images": {}, "keybinds": {}, "active_slots": [1]}}})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Once mark_current_by_rule is called, the switch to B is not counted as the player's change.
TEST(ProfileSession, ARulesSwitchLeavesOnlyTheEditsUnsaved) {
    Session s(three_profiles_file());
    ASSERT_FALSE(s.session.switch_to("B"));
    EXPECT_TRUE(s.session.has_unsaved_changes());
    s.session.mark_current_by_rule();
    EXPECT_FALSE(s.session.has_unsaved_changes());
    // Back by hand to the profile the file names as current: still nothing to save.
    ASSERT_FALSE(s.session.switch_to("A"));
    EXPECT_FALSE(s.session.has_unsaved_changes());
    s.session.set_colour("#ABCDEF");
    EXPECT_TRUE(s.session.has_unsaved_changes());
    // Back to A's own colour, so the later rename is the only change.
    s.session.set_colour("#112233");
    // A rename of the profile the rule made current is the player's.
    ASSERT_FALSE(s.session.switch_to("B"));
    // Renames B, the profile the rule made current.
    ASSERT_TRUE(s.session.rename_current("Z"));
    EXPECT_TRUE(s.session.has_unsaved_changes());
    // A save forgets the rule's choice: the file names it now.
    ASSERT_FALSE(s.session.save());
    // After the save the file names Z as current, so switching to A is now a change.
    ASSERT_FALSE(s.session.switch_to("A"));
    EXPECT_TRUE(s.session.has_unsaved_changes());
}

// A picture with no pixels makes the live state impossible to write back, which counts as unsaved.
TEST(ProfileSession, ALiveStateThatCannotBeWrittenBackCountsAsUnsaved) {
    Session s(three_profiles_file());
    s.session.set_custom_image(7, QImage());
    EXPECT_TRUE(s.session.has_unsaved_changes());
}

TEST(ProfileSession, AFailedSaveLeavesTheChangesUnsaved) {
    Session s(three_profiles_file());
    s.session.set_colour("#ABCDEF");
    // A folder where the file was: the write cannot replace it.
    ASSERT_TRUE(QFile::remove(s.path));
    // A directory at the file's path makes the save fail, and the change must stay unsaved.
    ASSERT_TRUE(QDir().mkdir(s.path));
    ASSERT_TRUE(s.session.save().has_value());
    EXPECT_TRUE(s.session.has_unsaved_changes());
}

QStringList names_of(const ProfileSession& s) {
    QStringList names;
    // Follows the table's own order, which the actions below check.
    for (const auto& [name, record] : s.profiles()) names << name;
    return names;
}

struct ActionCase {
    const char* name;
    std::function<Result<QString>(ProfileSession&)> action;
    // May differ from the name asked for when that one is taken.
    QString made;  // the name the action gives back
    QStringList names_after;
    QString current_after;
    std::vector<SlotNumber> slots_after;
    std::vector<SessionChange> told;
};

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class Action : public testing::TestWithParam<ActionCase> {};

// Slot 5 is added to A first, so copies and renames carry {1, 2, 5} while new profiles get the
// defaults {1 to 6}.
TEST_P(Action, KeepsNamesUniqueAndTellsTheListeners) {
    const ActionCase& c = GetParam();
    Session s(three_profiles_file());
    // The live state of "A" as the player left it, not as it was read.
    s.session.edit_live([](LiveState& live) { live.active_slots.push_back(5); });
    const Result<QString> made = c.action(s.session);
    ASSERT_TRUE(made) << made.error().toStdString();
    EXPECT_EQ(made.value(), c.made);
    EXPECT_EQ(names_of(s.session), c.names_after);
    EXPECT_EQ(s.session.current_name(), c.current_after);
    EXPECT_EQ(s.session.live().active_slots, c.slots_after);
    EXPECT_EQ(s.heard, c.told);
}

// Creating or copying switches to the new name first, then tells that the list changed.
const std::vector<SessionChange> switched_and_listed{SessionChange::profile_switched,
                                                     SessionChange::profiles_listed};
// Deleting changes the list first, then switches to the profile that follows.
const std::vector<SessionChange> listed_and_switched{SessionChange::profiles_listed,
                                                     SessionChange::profile_switched};

// Taken names get " (2)", a copy under the current name gets " (Copy)", a rename keeps the entry's
// place in the table, and renaming to its own name tells nothing.
INSTANTIATE_TEST_SUITE_P(
    Names, Action,
    testing::Values(ActionCase{"new_with_a_free_name",
                               [](ProfileSession& s) { return s.create_profile("N"); },
                               "N",
                               QStringList{"A", "B", "Bad", "N"},
                               "N",
                               {1, 2, 3, 4, 5, 6},
                               switched_and_listed},
                    ActionCase{"new_with_a_taken_name",
                               [](ProfileSession& s) { return s.create_profile("B"); },
                               "B (2)",
                               QStringList{"A", "B", "Bad", "B (2)"},
                               "B (2)",
                               {1, 2, 3, 4, 5, 6},
                               switched_and_listed},
                    ActionCase{"new_with_the_current_name",
                               [](ProfileSession& s) { return s.create_profile("A"); },
                               "A (2)",
                               QStringList{"A", "B", "Bad", "A (2)"},
                               "A (2)",
                               {1, 2, 3, 4, 5, 6},
                               switched_and_listed},
                    ActionCase{"copy_with_a_free_name",
                               [](ProfileSession& s) { return s.duplicate_current("C"); },
                               "C",
                               QStringList{"A", "B", "Bad", "C"},
                               "C",
                               {1, 2, 5},
                               switched_and_listed},
                    ActionCase{"copy_with_the_current_name",
                               [](ProfileSession& s) { return s.duplicate_current("A"); },
                               "A (Copy)",
                               QStringList{"A", "B", "Bad", "A (Copy)"},
                               "A (Copy)",
                               {1, 2, 5},
                               switched_and_listed},
                    ActionCase{"rename_in_place",
                               [](ProfileSession& s) { return s.rename_current("Z"); },
                               "Z",
                               QStringList{"Z", "B", "Bad"},
                               "Z",
                               {1, 2, 5},
                               {SessionChange::profiles_listed}},
                    ActionCase{"rename_to_a_taken_name",
                               [](ProfileSession& s) { return s.rename_current("B"); },
                               "B (2)",
                               QStringList{"B (2)", "B", "Bad"},
                               "B (2)",
                               {1, 2, 5},
                               {SessionChange::profiles_listed}},
                    ActionCase{"rename_to_its_own_name",
                               [](ProfileSession& s) { return s.rename_current("A"); },
                               "A",
                               QStringList{"A", "B", "Bad"},
                               "A",
                               {1, 2, 5},
                               {}},
                    ActionCase{"delete_switches_to_the_first_other",
                               [](ProfileSession& s) { return s.delete_current(); },
                               "B",
                               QStringList{"B", "Bad"},
                               "B",
                               {1, 2, 3, 4},
                               listed_and_switched},
                    ActionCase{"delete_from_another_place",
                               [](ProfileSession& s) {
                                   (void)s.switch_to("B");
                                   // The switch wrote A back with slot 5, so after B is deleted A
                                   // applies with {1, 2, 5}.
                                   return s.delete_current();
                               },
                               "A",
                               QStringList{"A", "Bad"},
                               "A",
                               {1, 2, 5},
                               // The switch to "B" first, then the delete.
                               {SessionChange::profile_switched, SessionChange::profiles_listed,
                                SessionChange::profile_switched}}),
    [](const auto& info) { return std::string(info.param.name); });

// The copy C gets its own picture and binds: changing C's bind for slot 6 to "q" leaves A's bind
// "6", and A keeps its picture.
TEST(ProfileSession, ACopyOwnsItsImagesAndBindsApartFromTheOriginal) {
    Session s(three_profiles_file());
    s.session.set_custom_image(6, red_square());
    s.session.edit_live([](LiveState& live) {
        live.active_slots.push_back(6);
        live.keybinds.set(6, "6");
    });
    ASSERT_TRUE(s.session.duplicate_current("C"));
    // Pixel (100, 100) lies inside the red square.
    EXPECT_EQ(s.session.live().custom_raw_images.find(6)->pixel(100, 100), qRgba(255, 0, 0, 255));
    s.session.edit_live([](LiveState& live) { live.keybinds.set(6, "q"); });
    ASSERT_FALSE(s.session.switch_to("A"));
    EXPECT_EQ(*s.session.live().keybinds.find(6), QString("6"));
    EXPECT_TRUE(s.session.live().custom_raw_images.contains(6));
}

// A refusal with a fixed message, no listener call and nothing unsaved; once "Other" exists it can
// be deleted, which makes "Default" the last one again.
TEST(ProfileSession, TheLastProfileCannotBeDeleted) {
    Session s(QByteArray::fromStdString(config_text(builtin_profile_table(), "Default")));
    EXPECT_FALSE(s.session.can_delete_current());
    const Result<QString> refused = s.session.delete_current();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "The last profile cannot be deleted.");
    EXPECT_EQ(names_of(s.session), QStringList{"Default"});
    EXPECT_TRUE(s.heard.empty());
    EXPECT_FALSE(s.session.has_unsaved_changes());
    // A second profile makes the first one deletable, and then the second is the last.
    ASSERT_TRUE(s.session.create_profile("Other"));
    EXPECT_TRUE(s.session.can_delete_current());
    ASSERT_TRUE(s.session.delete_current());
    EXPECT_EQ(s.session.current_name(), "Default");
    EXPECT_FALSE(s.session.can_delete_current());
}

// "Bad" comes first in the table but cannot be applied, so deleting A moves to B, whose colour
// "#445566" shows it applied.
TEST(ProfileSession, DeletingSkipsAProfileThatCannotBeApplied) {
    ProfileTable table;
    table.set("Bad", *Profile::from_json_text(R"({"active_slots": "nope"})"));
    table.set("A", record_of(live_of({1, 2}, "#112233")));
    table.set("B", record_of(live_of({1, 2, 3, 4}, "#445566")));
    Session s(QByteArray::fromStdString(config_text(table, "A")));
    const Result<QString> made = s.session.delete_current();
    ASSERT_TRUE(made) << made.error().toStdString();
    EXPECT_EQ(made.value(), "B");
    EXPECT_EQ(names_of(s.session), (QStringList{"Bad", "B"}));
    EXPECT_EQ(s.session.live().color, "#445566");
}

// can_delete_current answers true here, yet the delete is refused because the only other profile
// cannot be applied, and the reason names it.
TEST(ProfileSession, DeletingIsRefusedWhenNoOtherProfileApplies) {
    ProfileTable table;
    table.set("A", record_of(live_of({1, 2}, "#112233")));
    table.set("Bad", *Profile::from_json_text(R"({"active_slots": "nope"})"));
    Session s(QByteArray::fromStdString(config_text(table, "A")));
    EXPECT_TRUE(s.session.can_delete_current());
    const Result<QString> refused = s.session.delete_current();
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains("Bad")) << refused.error().toStdString();
    EXPECT_EQ(names_of(s.session), (QStringList{"A", "Bad"}));
    EXPECT_EQ(s.session.current_name(), "A");
    EXPECT_TRUE(s.heard.empty());
}

TEST(ProfileSession, RenamesAreKeptUntilTheNextSave) {
    Session s(three_profiles_file());
    ASSERT_TRUE(s.session.rename_current("Z"));
    ASSERT_TRUE(s.session.rename_current("Y"));
    // A rename to the profile's own name adds no entry to the list.
    ASSERT_TRUE(s.session.rename_current("Y"));
    using Renames = std::vector<std::pair<QString, QString>>;
    // Renames are kept as old/new pairs in order until a save clears them.
    EXPECT_EQ(s.session.renames_since_save(), (Renames{{"A", "Z"}, {"Z", "Y"}}));
    ASSERT_FALSE(s.session.save());
    EXPECT_TRUE(s.session.renames_since_save().empty());
    // The file has the new name where the old one was.
    EXPECT_EQ(names_of(s.session), (QStringList{"Y", "B", "Bad"}));
    // The file names Y as current and holds Y where A was, first in the table.
    EXPECT_TRUE(s.file_bytes().startsWith(R"({"current_profile": "Y", "profiles": {"Y": )"));
}

struct NameCase {
    const char* name;
    QString wanted;
    QStringList table;
    QString current;
    QString word;
    QString expected;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class UnusedName : public testing::TestWithParam<NameCase> {};

TEST_P(UnusedName, FollowsTheImportsRule) {
    const NameCase& c = GetParam();
    ProfileTable table;
    // Every name in the table gets the default record; only the names matter here.
    for (const QString& n : c.table) table.set(n, default_profile());
    EXPECT_EQ(unused_profile_name(c.wanted, table, c.current, c.word), c.expected);
}

// The current name counts as taken even when it is outside the table; numbers start at 2, and with
// a word the first is " (Word)", then " (Word 2)". Names differ by case, so "a" is free beside
// "A".
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusedName,
    testing::Values(
        NameCase{"free", "N", {"A"}, "A", "", "N"}, NameCase{"taken", "A", {"A"}, "B", "", "A (2)"},
        NameCase{"current_outside_the_table", "Default", {}, "Default", "", "Default (2)"},
        NameCase{"taken_twice", "A", {"A", "A (2)"}, "A", "", "A (3)"},
        NameCase{"with_a_word", "A", {"A"}, "A", "Copy", "A (Copy)"},
        NameCase{"with_a_word_twice", "A", {"A", "A (Copy)"}, "A", "Copy", "A (Copy 2)"},
        NameCase{
            "with_a_word_thrice", "A", {"A", "A (Copy)", "A (Copy 2)"}, "A", "Copy", "A (Copy 3)"},
        // Case counts: names are any text.
        NameCase{"another_case", "a", {"A"}, "A", "", "a"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelvo::test
