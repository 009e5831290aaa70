/*
 * Tests the control window's profile menu: which names it lists, and what choosing one does to the
 * session, the slot rows, the crosshair and the file on disk. Each test builds an AppHarness from
 * configuration text made with config_of and live_with. It drives the program through its widgets,
 * using pick to stand in for the player's choice, and checks the result through session(),
 * control_window() and crosshair(). A record that cannot be read is refused with a single error.
 * When that happens the current profile stays in place, and the record is still written back
 * unchanged on save.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "app_harness.h"
#include "test_profiles.h"

namespace trelvo::test {
namespace {

// setCurrentIndex alone does not emit activated, which Qt only sends for a user's choice, so the
// signal is emitted by hand. A name not in the menu fails the assertion and returns from this
// helper only, and the calling test goes on.
void pick(AppHarness& h, const QString& name) {
    QComboBox* menu = h.app->control_window().profile_menu();
    const int index = menu->findText(name);
    ASSERT_NE(index, -1) << name.toStdString();
    menu->setCurrentIndex(index);
    Q_EMIT menu->activated(index);
}

// Items are read in menu order, so comparing the result checks the order as well as the names.
QStringList menu_names(const AppHarness& h) {
    QStringList out;
    for (int i = 0; i < h.app->control_window().profile_menu()->count(); ++i)
        out << h.app->control_window().profile_menu()->itemText(i);
    return out;
}

TEST(ProfileMenu, ListsTheTableAndSwitchesEquippingSlotOne) {
    LiveState b = live_with({2, 3, 6}, {6});
    b.color = "#ff0000";
    AppHarness h(config_of({{"A", live_with({1, 2, 6}, {6})}, {"B", b}}));
    EXPECT_EQ(menu_names(h), (QStringList{"A", "B"}));
    // Slot 6 is equipped first, so the later check that slot 1 is current shows that the switch
    // equipped slot 1 itself.
    h.app->change_skin(6);

    pick(h, "B");
    EXPECT_EQ(h.app->session().current_name(), "B");
    EXPECT_EQ(h.app->session().live().active_slots, (std::vector<SlotNumber>{2, 3, 6}));
    EXPECT_EQ(h.app->control_window().rows().size(), 3u);
    EXPECT_EQ(h.app->control_window().add_slot_button()->text(), "+ ADD SLOT (3/15)");
    // Slot 1 at 50 pixels, although B does not list it.
    EXPECT_EQ(h.app->crosshair().current_slot(), 1);
    EXPECT_EQ(h.app->crosshair().window().geometry(), QRect(935, 515, 50, 50));
    EXPECT_EQ(h.overlay_centre(), qRgb(255, 0, 0));
    // Focus is back on the root window after the pick rather than left on the menu.
    EXPECT_EQ(h.root.focusWidget(), &h.root);
}

// Profile A gains slot 3 (1, 2 becomes 1, 2, 3) and a blue colour. After switching to B and back,
// both are still there, while the file keeps the bytes it had at start.
TEST(ProfileMenu, SwitchingAwayAndBackKeepsWhatWasDoneWithoutSaving) {
    AppHarness h(config_of({{"A", live_with({1, 2})}, {"B", live_with({1})}}));
    const QByteArray on_disk = h.config_bytes();
    h.app->control_window().add_slot_button()->click();
    // The answer is queued before the click so the fake colour dialog returns blue, which the live
    // state stores as "#0000ff".
    h.dialogs->colour_answers.push_back(QColor(0, 0, 255));
    h.app->control_window().colour_button()->click();
    pick(h, "B");
    pick(h, "A");
    EXPECT_EQ(h.app->session().live().active_slots, (std::vector<SlotNumber>{1, 2, 3}));
    EXPECT_EQ(h.app->session().live().color, "#0000ff");
    EXPECT_EQ(h.config_bytes(), on_disk);
}

// Choosing the profile that is already current still re-equips slot 1 at 50 pixels and keeps slot
// 6's custom photo.
TEST(ProfileMenu, PickingTheCurrentProfileStillRebuildsAndEquipsSlotOne) {
    AppHarness h(config_of({{"A", live_with({1, 2, 6}, {6})}}));
    h.app->change_skin(6);
    pick(h, "A");
    EXPECT_EQ(h.app->crosshair().current_slot(), 1);
    EXPECT_EQ(h.app->crosshair().size(), 50);
    EXPECT_TRUE(h.app->session().live().custom_photos.contains(6));
}

TEST(ProfileMenu, AMalformedProfileIsRefusedAndNothingChanges) {
    QByteArray text = config_of({{"A", live_with({1, 2, 6}, {6})}});
    // A second record whose colour is not a colour.
    text.chop(2);
    text +=
        R"(, "Broken": {"active_slots": [1], "keybinds": {}, "color": "green", "images": {}}}})";
    AppHarness h(text);
    ASSERT_EQ(menu_names(h), (QStringList{"A", "Broken"}));
    h.app->change_skin(6);

    pick(h, "Broken");
    // Nothing moves: A stays current in the session and the menu, slot 6 stays equipped at 200
    // pixels, and there are still three rows.
    EXPECT_EQ(h.app->session().current_name(), "A");
    EXPECT_EQ(h.app->control_window().profile_menu()->currentText(), "A");
    EXPECT_EQ(h.app->crosshair().current_slot(), 6);
    EXPECT_EQ(h.app->crosshair().size(), 200);
    EXPECT_EQ(h.app->control_window().rows().size(), 3u);
    ASSERT_EQ(h.dialogs->errors.size(), 1u);
    EXPECT_TRUE(h.dialogs->errors[0].text.contains("color"))
        << h.dialogs->errors[0].text.toStdString();
    // The refused record stays as it was read, so saving loses nothing.
    h.dialogs->yes_no_answers.push_back(true);
    h.app->control_window().save_button()->click();
    EXPECT_TRUE(h.config_bytes().contains(
        R"("Broken": {"active_slots": [1], "keybinds": {}, "color": "green", "images": {}})"));
}

}  // namespace
}  // namespace trelvo::test
