/*
 * Tests exporting the current profile to a .trv file and importing one through the control window,
 * driving the harness's fake dialogs. Each fake dialog hands out queued answers in the order it is
 * asked and records what it was asked, so every test pushes its answers before the click that
 * raises the dialog, then checks the recorded requests, infos and errors. A Snapshot gathers the
 * session's table and live state, the menu, the row widgets and the overlay, so a refused or
 * cancelled import can be checked against the state before it with one equality. Profiles come
 * from JSON config text or from config_of with live_with.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <nlohmann/json.hpp>

#include "app_harness.h"
#include "base/json_text.h"
#include "profiles/exchange_file.h"
#include "test_profiles.h"

namespace trelvo::test {
namespace {

// The exact text for a file whose "type" member is absent or wrong; the wrong_type and
// missing_type cases share it instead of a parse detail.
const QString not_valid = "Failed to import: This does not look like a valid TRV profile file.";

// Reads the menu's items in display order, so comparing with table_names checks that the menu
// lists the same profiles in the same order as the session's table.
QStringList menu_names(const AppHarness& h) {
    QStringList out;
    for (int i = 0; i < h.app->control_window().profile_menu()->count(); ++i)
        out << h.app->control_window().profile_menu()->itemText(i);
    return out;
}

// The table's names in its own iteration order; the tests expect imported profiles after the
// existing ones, e.g. "Default", "Default (Imported)", "Default (Imported 2)".
QStringList table_names(const AppHarness& h) {
    QStringList out;
    for (const auto& entry : h.app->session().profiles()) out << entry.first;
    return out;
}

void write_text(const QString& path, const QByteArray& text) {
    QFile f(path);
    // A failed ASSERT inside a void helper returns only from this helper, not from the test; the
    // file is closed when f goes out of scope, before any import reads it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray read_text(const QString& path) {
    QFile f(path);
    // An empty result on a failed open makes a missing export show up as a mismatch rather than a
    // crash.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Everything an import could disturb: the table, the menu, the live state, the rows (by
/// identity: rebuilt rows are new widgets) and the overlay.
struct Snapshot {
    ProfileTable profiles;
    QStringList menu;
    QString shown;
    QString current;
    std::vector<SlotNumber> slots;
    OrderedMap<SlotNumber, std::optional<KeyName>> binds;
    QString colour;
    OrderedMap<SlotNumber, QImage> images;
    std::map<SlotNumber, QFrame*> rows;
    SlotNumber skin;
    QRect overlay;
    // The overlay's drawn frame, so a refused import that repainted the crosshair would still be
    // caught.
    QImage frame;
    // The defaulted comparison checks every member in turn; QImage equality compares pixels.
    bool operator==(const Snapshot&) const = default;
};

// The values are given in the order Snapshot declares its members, which aggregate initialisation
// requires.
Snapshot snapshot(const AppHarness& h) {
    const CrosshairApp& a = *h.app;
    return {a.session().profiles(),
            menu_names(h),
            a.control_window().profile_menu()->shown_name(),
            a.session().current_name(),
            a.session().live().active_slots,
            a.session().live().keybinds,
            a.session().live().color,
            a.session().live().custom_raw_images,
            a.control_window().rows(),
            a.crosshair().current_slot(),
            a.crosshair().window().geometry(),
            a.crosshair().window().frame()};
}

// Queues the file dialog's answer and then the name prompt's, in the order the import asks; a
// nullopt name stands for a cancelled prompt.
void import_file(AppHarness& h, const QString& path, std::optional<QString> name) {
    h.dialogs->open_answers.push_back(path);
    h.dialogs->text_answers.push_back(std::move(name));
    h.click_import();
}

// The path is returned even when the write fails, so tests of a failed export can still look for
// the file.
QString export_file(AppHarness& h, const QString& file_name) {
    const QString path = h.dir.filePath(file_name);
    h.dialogs->save_answers.push_back(path);
    h.app->control_window().export_button()->click();
    return path;
}

void expect_same_pixels(const OrderedMap<SlotNumber, QImage>& got,
                        const OrderedMap<SlotNumber, QImage>& want) {
    // Checking the sizes first keeps it from running past got's end while walking want.
    ASSERT_EQ(got.size(), want.size());
    auto it = got.begin();
    for (const auto& [slot, image] : want) {
        EXPECT_EQ(it->first, slot);
        // Converting to want's format compares pixels only, since an image read back from a file
        // may come in another format.
        EXPECT_EQ(it->second.convertToFormat(image.format()), image) << "slot " << slot;
        ++it;
    }
}

// Slots out of order, a slot without a bind, a colour in lower case and two images.
LiveState mine() {
    LiveState live = live_with({1, 7, 6, 2}, {7, 6});
    live.keybinds.set(6, std::nullopt);
    live.color = "#ab12cd";
    live.custom_raw_images.set(6, ring_image(Qt::red));
    live.custom_photos.set(6, make_display_image(ring_image(Qt::red)));
    return live;
}

TEST(ExportProfile, ThenImportGivesTheSameSlotsBindsColourAndImages) {
    AppHarness h(config_of({{"Mine", mine()}}));
    const LiveState original = h.app->session().live();
    const QString path = export_file(h, "mine.trv");
    ASSERT_EQ(h.dialogs->save_requests.size(), 1u);
    // The save dialog proposes the profile's name with ".trv" added.
    EXPECT_EQ(h.dialogs->save_requests[0].initial, "Mine.trv");
    EXPECT_EQ(h.dialogs->save_requests[0].label, "Trelvo Crosshair Profile (*.trv)");
    EXPECT_EQ(h.dialogs->save_requests[0].extension, "trv");
    ASSERT_EQ(h.dialogs->infos.size(), 1u);
    EXPECT_EQ(h.dialogs->infos[0].title, "Export Success");
    EXPECT_EQ(h.dialogs->infos[0].text, "Profile exported! Send this .trv file to your friends.");
    EXPECT_TRUE(h.dialogs->errors.empty());

    // What the player does afterwards stays with "Mine", not with the file.
    h.app->control_window().add_slot_button()->click();
    // Queued before the click, as the colour dialog is asked only by it.
    h.dialogs->colour_answers.push_back(QColor("#0000ff"));
    h.app->control_window().colour_button()->click();
    // Equips slot 7, so the import has to equip the imported profile's first slot (1) on its own.
    h.app->change_skin(7);
    // "Mine" is already taken, so the imported profile is named "Mine (Imported)".
    import_file(h, path, "Mine");

    ASSERT_EQ(h.dialogs->text_requests.size(), 1u);
    EXPECT_EQ(h.dialogs->text_requests[0].title, "Import Profile");
    EXPECT_EQ(h.dialogs->text_requests[0].label, "Name this profile:");
    EXPECT_EQ(h.dialogs->text_requests[0].initial, "Mine");
    EXPECT_EQ(h.dialogs->open_requests[0].label, "Trelvo Crosshair Profile (*.trv)");
    // gtest streams the message only when the check fails, so errors[0] is read only when errors
    // is not empty.
    EXPECT_TRUE(h.dialogs->errors.empty()) << h.dialogs->errors[0].text.toStdString();
    ASSERT_EQ(h.dialogs->infos.size(), 2u);
    EXPECT_EQ(h.dialogs->infos[1].title, "Import Success");
    EXPECT_EQ(h.dialogs->infos[1].text, "Profile 'Mine (Imported)' imported and equipped!");

    EXPECT_EQ(h.app->session().current_name(), "Mine (Imported)");
    EXPECT_EQ(menu_names(h), (QStringList{"Mine", "Mine (Imported)"}));
    EXPECT_EQ(h.app->control_window().profile_menu()->shown_name(), "Mine (Imported)");
    EXPECT_EQ(h.app->session().live().active_slots, original.active_slots);
    EXPECT_EQ(h.app->session().live().keybinds, original.keybinds);
    EXPECT_EQ(h.app->session().live().color, "#ab12cd");
    expect_same_pixels(h.app->session().live().custom_raw_images, original.custom_raw_images);
    // Rows rebuilt for the imported slots, slot 1 equipped at 50 pixels in its colour.
    EXPECT_EQ(h.app->control_window().rows().size(), 4u);
    EXPECT_EQ(h.app->control_window().add_slot_button()->text(), "+ ADD SLOT (4/15)");
    EXPECT_EQ(h.app->crosshair().current_slot(), 1);
    // A 50 by 50 window at (935, 515) has its centre at (960, 540).
    EXPECT_EQ(h.app->crosshair().window().geometry(), QRect(935, 515, 50, 50));
    EXPECT_EQ(h.overlay_centre(), QColor("#ab12cd").rgb());
    EXPECT_EQ(h.root.focusWidget(), &h.root);
    // The profile that was left kept what was done to it.
    const Json left = h.app->session().profiles().find("Mine")->json();
    // The add-slot click took "Mine" from 4 to 5 slots; both that and the blue colour were written
    // back to "Mine" when the import switched away from it.
    EXPECT_EQ(left["active_slots"].size(), 5u);
    EXPECT_EQ(left["color"], "#0000ff");
    // Every queued answer was taken, so no expected dialog was skipped.
    EXPECT_TRUE(h.dialogs->all_answers_used());
}

TEST(ExportProfile, WritesTheRecordRebuiltFromTheLiveStateWhateverItWasRead) {
    // Members in another order and one more: the record as read.
    AppHarness h(R"({"current_profile": "Pro", "profiles": {"Pro": {"v": 2, "color": "#FF0000", )"
                 R"("images": {}, "keybinds": {"3": "q"}, "active_slots": [3]}}})");
    ASSERT_EQ(h.app->session().current_name(), "Pro");
    const QString path = export_file(h, "pro.trv");
    // The record rebuilt from the live state is what the export writes, not the record as read
    // with its "v" member and other order.
    const Profile rebuilt = record_from_live_state(h.app->session().live()).value();
    EXPECT_EQ(read_text(path).toStdString(), exchange_text("Pro", rebuilt));
    EXPECT_EQ(to_json_text(Json::parse(read_text(path).toStdString())["data"]),
              R"({"active_slots": [3], "keybinds": {"3": "q"}, "color": "#FF0000", "images": {}})");
}

TEST(ExportProfile, CancelledWritesNothingButTheTableIsRefreshed) {
    AppHarness h(R"({"current_profile": "Pro", "profiles": {"Pro": {"v": 2, "color": "#FF0000", )"
                 R"("images": {}, "keybinds": {}, "active_slots": [3]}}})");
    // A live change not yet in the table, which the cancelled export must still write back.
    h.app->control_window().add_slot_button()->click();
    // A nullopt answer cancels the save dialog.
    h.dialogs->save_answers.push_back(std::nullopt);
    h.app->control_window().export_button()->click();
    EXPECT_TRUE(h.dialogs->infos.empty());
    EXPECT_TRUE(h.dialogs->errors.empty());
    EXPECT_EQ(QDir(h.dir.path()).entryList(QDir::Files), QStringList{"trelvo_config.json"});
    // The table entry equals the live state's record, so the table is refreshed before the save
    // dialog is asked.
    EXPECT_EQ(*h.app->session().profiles().find("Pro"),
              record_from_live_state(h.app->session().live()).value());
}

TEST(ExportProfile, AHostileProfileNameProposesAFileNameInTheDialogsFolder) {
    AppHarness h(config_of({{"../../x/evil:name?", live_with({1})}}));
    const QString path = export_file(h, "chosen.trv");
    ASSERT_EQ(h.dialogs->save_requests.size(), 1u);
    const QString proposed = h.dialogs->save_requests[0].initial;
    EXPECT_EQ(proposed, "_.._.._x_evil_name_.trv");
    // The proposal has no folder part: its file name is the whole of it.
    EXPECT_EQ(QFileInfo(proposed).fileName(), proposed);
    // The profile keeps its own name inside the file.
    EXPECT_EQ(Json::parse(read_text(path).toStdString())["profile_name"], "../../x/evil:name?");
}

TEST(ExportProfile, AFailedWriteShowsTheErrorAndLeavesNoFile) {
    // Two ways to fail: a folder that does not exist and a name already held by a folder.
    for (const QString target : {"no/such/folder/a.trv", "taken.trv"}) {
        AppHarness h;
        // Made in each fresh harness so that "before" lists it and the second target collides with
        // it.
        ASSERT_TRUE(QDir(h.dir.path()).mkdir("taken.trv"));
        const QStringList before =
            QDir(h.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        export_file(h, target);
        ASSERT_EQ(h.dialogs->errors.size(), 1u) << target.toStdString();
        EXPECT_EQ(h.dialogs->errors[0].title, "Error");
        EXPECT_TRUE(h.dialogs->errors[0].text.startsWith("Failed to export: "));
        EXPECT_GT(h.dialogs->errors[0].text.size(), QString("Failed to export: ").size());
        EXPECT_TRUE(h.dialogs->infos.empty());
        EXPECT_EQ(
            QDir(h.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            before);
        // The failed write put nothing inside the folder that holds the name.
        EXPECT_TRUE(QDir(h.dir.filePath("taken.trv")).isEmpty());
    }
}

TEST(ImportProfile, DefaultImportedTwiceGetsTwoDistinctNamesAndReplacesNothing) {
    AppHarness h;
    const QString path = export_file(h, "default.trv");
    // Copied before the imports, to show that neither replaced the built-in "Default".
    const Profile builtin = *h.app->session().profiles().find("Default");
    import_file(h, path, "Default");
    EXPECT_EQ(h.app->session().current_name(), "Default (Imported)");
    // With "Default (Imported)" taken, the second import of the same name gets " (Imported 2)".
    import_file(h, path, "Default");
    EXPECT_EQ(h.app->session().current_name(), "Default (Imported 2)");
    EXPECT_EQ(table_names(h),
              (QStringList{"Default", "Default (Imported)", "Default (Imported 2)"}));
    EXPECT_EQ(menu_names(h), table_names(h));
    EXPECT_EQ(*h.app->session().profiles().find("Default"), builtin);
    ASSERT_EQ(h.dialogs->infos.size(), 3u);
    EXPECT_EQ(h.dialogs->infos[2].text, "Profile 'Default (Imported 2)' imported and equipped!");
}

struct RefusedCase {
    const char* name;
    QByteArray file;
    // The detail after a prefix varies, so prefix cases check only the start and that something
    // follows it.
    QString error;  // exact, or the start when prefix
    bool prefix = false;
};

// gtest prints a parameter with PrintTo in failure messages; this prints the case name instead of
// the file's bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// A valid data body reused in each case, so each file differs from a good one by a single fault.
const QByteArray good_data =
    R"({"active_slots": [2], "keybinds": {"2": "q"}, "color": "#FF0000", "images": {}})";

class RefusedImport : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedImport, ShowsWhyAndLeavesEverythingAsItWas) {
    // Two profiles, so a table or menu changed by a refused import would show in the names.
    AppHarness h(config_of({{"A", live_with({1, 2, 6}, {6})}, {"B", live_with({1})}}));
    // Live changes not yet written back, and a custom slot equipped.
    h.app->control_window().add_slot_button()->click();
    // Equips the custom slot 6, so the overlay state in the snapshot is not the start state.
    h.app->change_skin(6);
    const Snapshot before = snapshot(h);
    const QString path = h.dir.filePath("in.trv");
    write_text(path, GetParam().file);

    // Only the file answer is queued; a refused file must not go on to the name prompt.
    h.dialogs->open_answers.push_back(path);
    h.click_import();

    ASSERT_EQ(h.dialogs->errors.size(), 1u);
    EXPECT_EQ(h.dialogs->errors[0].title, "Error");
    if (GetParam().prefix) {
        EXPECT_TRUE(h.dialogs->errors[0].text.startsWith(GetParam().error))
            << h.dialogs->errors[0].text.toStdString();
        EXPECT_GT(h.dialogs->errors[0].text.size(), GetParam().error.size());
    } else {
        EXPECT_EQ(h.dialogs->errors[0].text, GetParam().error);
    }
    EXPECT_TRUE(h.dialogs->text_requests.empty()) << "no name asked for a refused file";
    EXPECT_TRUE(h.dialogs->infos.empty());
    EXPECT_TRUE(snapshot(h) == before);
    EXPECT_EQ(table_names(h), (QStringList{"A", "B"}));
    // The crosshair size stays at 200 after the refusal.
    EXPECT_EQ(h.app->crosshair().size(), 200);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedImport,
    testing::Values(
        RefusedCase{"wrong_type",
                    R"({"type": "trelvo_profile", "profile_name": "X", "data": )" + good_data + "}",
                    not_valid},
        RefusedCase{"missing_type", R"({"profile_name": "X", "data": )" + good_data + "}",
                    not_valid},
        RefusedCase{"not_json", "PK\x03\x04 not a profile",
                    "Failed to import: The file is not JSON."},
        RefusedCase{"missing_data", R"({"type": "trelvo_full_profile", "profile_name": "X"})",
                    "Failed to import: The file holds no profile (\"data\" is missing)."},
        RefusedCase{"malformed_data",
                    R"({"type": "trelvo_full_profile", "profile_name": "X", "data": )"
                    R"({"active_slots": [2], "keybinds": {}, "color": "green", "images": {}}})",
                    "Failed to import: Invalid profile data: color: ", true},
        RefusedCase{"image_not_a_picture",
                    R"({"type": "trelvo_full_profile", "profile_name": "X", "data": )"
                    R"({"active_slots": [6], "keybinds": {}, "color": "#000000", )"
                    R"("images": {"6": "bm90IGEgcGljdHVyZQ=="}}})",
                    "Failed to import: Invalid profile data: images: ", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImportProfile, AFolderInsteadOfAFileIsRefusedLikeABrokenFile) {
    AppHarness h;
    const Snapshot before = snapshot(h);
    ASSERT_TRUE(QDir(h.dir.path()).mkdir("folder.trv"));
    h.dialogs->open_answers.push_back(h.dir.filePath("folder.trv"));
    h.click_import();
    ASSERT_EQ(h.dialogs->errors.size(), 1u);
    // A folder gets its own text rather than the JSON or type message.
    EXPECT_EQ(h.dialogs->errors[0].text, "Failed to import: Not a regular file");
    EXPECT_TRUE(snapshot(h) == before);
}

TEST(ImportProfile, AFailingSwitchTakesTheNewProfileOutOfTableAndMenuAgain) {
    AppHarness h(config_of({{"A", live_with({1, 6}, {6})}}));
    const QString path = export_file(h, "a.trv");
    // A picture that cannot be written back: the switch's first step fails. It replaces the
    // decoded one, whose text therefore goes with it.
    h.app->session().edit_live([](LiveState& live) {
        live.custom_raw_images.set(6, QImage());
        live.custom_image_text.erase(6);
    });
    const Snapshot before = snapshot(h);
    // Importing switches away from "A", whose write-back fails on slot 6's blank picture.
    import_file(h, path, "New");
    ASSERT_EQ(h.dialogs->errors.size(), 1u);
    EXPECT_TRUE(h.dialogs->errors[0].text.startsWith("Failed to import: images: 6"))
        << h.dialogs->errors[0].text.toStdString();
    EXPECT_TRUE(snapshot(h) == before);
    // The menu lost the "New" entry the failed import had added.
    EXPECT_EQ(menu_names(h), QStringList{"A"});
}

TEST(ImportProfile, ACancelledPromptOrAnEmptyNameImportsNothing) {
    for (const std::optional<QString>& answer :
         {std::optional<QString>(), std::optional(QString())}) {
        AppHarness h;
        const QString path = export_file(h, "d.trv");
        // An unsaved live change, which must survive the import that did not happen.
        h.app->control_window().add_slot_button()->click();
        const Snapshot before = snapshot(h);
        import_file(h, path, answer);
        EXPECT_EQ(h.dialogs->text_requests.size(), 1u);
        EXPECT_TRUE(snapshot(h) == before);
        EXPECT_TRUE(h.dialogs->errors.empty());
        // The one info comes from export_file; the import added none.
        EXPECT_EQ(h.dialogs->infos.size(), 1u) << "only the export's";
    }
}

TEST(ImportProfile, ACancelledFileDialogAsksNothingMore) {
    AppHarness h;
    const Snapshot before = snapshot(h);
    // A nullopt answer cancels the file dialog.
    h.dialogs->open_answers.push_back(std::nullopt);
    h.click_import();
    EXPECT_TRUE(h.dialogs->text_requests.empty());
    EXPECT_TRUE(snapshot(h) == before);
}

TEST(ImportProfile, ANameOfSpacesIsAcceptedAsItIs) {
    AppHarness h;
    const QString path = export_file(h, "d.trv");
    // The name is taken untrimmed, so a name of spaces becomes a profile of its own.
    import_file(h, path, "   ");
    EXPECT_EQ(h.app->session().current_name(), "   ");
    EXPECT_EQ(table_names(h), (QStringList{"Default", "   "}));
    EXPECT_EQ(h.app->control_window().profile_menu()->shown_name(), "   ");
}

TEST(ImportProfile, AFileWithoutANameProposesImportedProfile) {
    AppHarness h;
    const QString path = h.dir.filePath("x.trv");
    // A file with no "profile_name" member.
    write_text(path, R"({"type": "trelvo_full_profile", "data": )" + good_data + "}");
    import_file(h, path, "Imported Profile");
    // Without a name in the file, the prompt proposes "Imported Profile".
    EXPECT_EQ(h.dialogs->text_requests[0].initial, "Imported Profile");
    EXPECT_EQ(h.app->session().current_name(), "Imported Profile");
    EXPECT_EQ(h.app->session().live().active_slots, std::vector<SlotNumber>{2});
}

TEST(EmptyProfileTable, ShowsDefaultSavesItAndImportsBesideIt) {
    // A table with no profiles while "Default" is named current; the menu still shows "Default"
    // with no slots.
    AppHarness h(R"({"current_profile": "Default", "profiles": {}})");
    EXPECT_EQ(h.app->control_window().profile_menu()->shown_name(), "Default");
    EXPECT_EQ(h.app->control_window().add_slot_button()->text(), "+ ADD SLOT (0/15)");

    // Answers the save button's confirmation with yes.
    h.dialogs->yes_no_answers.push_back(true);
    h.app->control_window().save_button()->click();
    // Saving writes "Default" with no slots and the colour "#00FF00".
    EXPECT_EQ(h.config_bytes(),
              R"({"current_profile": "Default", "profiles": {"Default": {"active_slots": [], )"
              R"("keybinds": {}, "color": "#00FF00", "images": {}}}})");

    // An imported "Default" does not take the place of the one being worked on.
    AppHarness other;
    // Exported from a separate harness, whose "Default" has slots, to import into the empty one.
    const QString path = export_file(other, "d.trv");
    AppHarness fresh(R"({"current_profile": "Default", "profiles": {}})");
    import_file(fresh, path, "Default");
    EXPECT_EQ(fresh.app->session().current_name(), "Default (Imported)");
    EXPECT_EQ(table_names(fresh), (QStringList{"Default", "Default (Imported)"}));
    EXPECT_EQ(menu_names(fresh), table_names(fresh));
    // The empty "Default" being worked on keeps its empty slot list.
    EXPECT_TRUE(fresh.app->session().profiles().find("Default")->json()["active_slots"].empty());
}

}  // namespace
}  // namespace trelvo::test
