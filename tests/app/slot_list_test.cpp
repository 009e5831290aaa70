#include <gtest/gtest.h>

#include <QFrame>

#include "app_harness.h"
#include "test_profiles.h"

namespace trelvo::test {
namespace {

QStringList row_captions(const AppHarness& h, SlotNumber slot) {
    QStringList out;
    for (auto* b : h.app->row_frames.at(slot)->findChildren<QPushButton*>()) out << b->text();
    return out;
}

TEST(SlotList, BuildsARowPerSlotWithItsButtons) {
    AppHarness h;
    ASSERT_EQ(h.app->row_frames.size(), 6u);
    EXPECT_EQ(row_captions(h, 1), (QStringList{"Skin 1", "[1]"}));
    EXPECT_EQ(row_captions(h, 6), (QStringList{"Custom 6", "🎨 Studio", "[6]", "🗑️"}));
    EXPECT_EQ(h.app->bind_buttons.at(6)->text(), "[6]");
    EXPECT_EQ(h.app->add_slot_btn->text(), "+ ADD SLOT (6/15)");
    // Rows follow the slot list's order from the top.
    int last_y = -1;
    for (SlotNumber s : h.app->live.active_slots) {
        const int y = h.app->row_frames.at(s)->y();
        EXPECT_GT(y, last_y);
        last_y = y;
    }
}

TEST(SlotList, AddingNumbersOneAboveTheLargestAndReusesADeletedLargest) {
    AppHarness h;
    h.app->add_slot_btn->click();
    EXPECT_EQ(h.app->add_slot_btn->text(), "+ ADD SLOT (7/15)");
    ASSERT_NE(h.row_button(7, "Custom 7"), nullptr);
    EXPECT_EQ(h.app->bind_buttons.at(7)->text(), "[NONE]");
    h.row_button(7, "🗑️")->click();
    EXPECT_FALSE(h.app->row_frames.count(7));
    EXPECT_EQ(h.app->add_slot_btn->text(), "+ ADD SLOT (6/15)");
    h.app->add_slot_btn->click();
    EXPECT_TRUE(h.app->row_frames.count(7));
    EXPECT_EQ(h.root.focusWidget(), &h.root);
}

TEST(SlotList, AGapInTheNumbersIsNotFilled) {
    AppHarness h(config_of({{"Default", live_with({1, 2, 3, 4, 5, 6, 8})}}));
    h.app->add_slot_btn->click();
    EXPECT_EQ(h.app->live.active_slots.back(), 9);
}

TEST(SlotList, TheAddButtonIsDisabledAtFifteenAndEnabledAfterADeletion) {
    AppHarness h;
    for (int i = 0; i < 9; ++i) h.app->add_slot_btn->click();
    EXPECT_EQ(h.app->add_slot_btn->text(), "+ ADD SLOT (15/15)");
    EXPECT_FALSE(h.app->add_slot_btn->isEnabled());
    EXPECT_TRUE(h.app->add_slot_btn->styleSheet().contains("#111111"));
    h.app->add_new_slot();  // the command itself refuses too
    EXPECT_EQ(h.app->live.active_slots.size(), 15u);
    h.row_button(9, "🗑️")->click();
    EXPECT_TRUE(h.app->add_slot_btn->isEnabled());
    EXPECT_TRUE(h.app->add_slot_btn->styleSheet().contains("#222222"));
    EXPECT_EQ(h.app->add_slot_btn->text(), "+ ADD SLOT (14/15)");
}

TEST(SlotList, AProfileOfSeventeenSlotsShowsThemAllAndCountsPastFifteen) {
    AppHarness h(config_of(
        {{"Big", live_with({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})}}));
    EXPECT_EQ(h.app->row_frames.size(), 17u);
    EXPECT_EQ(h.app->add_slot_btn->text(), "+ ADD SLOT (17/15)");
    for (SlotNumber s : {17, 16}) {
        EXPECT_FALSE(h.app->add_slot_btn->isEnabled());
        h.row_button(s, "🗑️")->click();
    }
    EXPECT_FALSE(h.app->add_slot_btn->isEnabled());
    h.row_button(15, "🗑️")->click();
    EXPECT_TRUE(h.app->add_slot_btn->isEnabled());
}

TEST(SlotList, AnEmptyProfileShowsNoRowsAndAddingGivesSkinOne) {
    AppHarness h(config_of({{"Default", live_with({})}}));
    EXPECT_TRUE(h.app->row_frames.empty());
    EXPECT_EQ(h.app->add_slot_btn->text(), "+ ADD SLOT (0/15)");
    h.app->add_slot_btn->click();
    EXPECT_EQ(row_captions(h, 1), (QStringList{"Skin 1", "[NONE]"}));
}

TEST(SlotList, DeletingTheCurrentCustomSlotEquipsSlotOneAt50Pixels) {
    AppHarness h(config_of({{"Default", live_with({1, 2, 6}, {6})}}));
    h.row_button(6, "Custom 6")->click();
    EXPECT_EQ(h.app->current_skin, 6);
    EXPECT_EQ(h.app->size, 200);
    h.row_button(6, "🗑️")->click();
    EXPECT_EQ(h.app->current_skin, 1);
    EXPECT_EQ(h.app->overlay->geometry(), QRect(935, 515, 50, 50));
    EXPECT_FALSE(h.app->live.custom_photos.contains(6));
    EXPECT_FALSE(h.app->live.keybinds.contains(6));
    EXPECT_EQ(h.root.focusWidget(), &h.root);
}

TEST(SlotList, EquippingFromARowSwitchesTheSkin) {
    AppHarness h;
    h.row_button(4, "Skin 4")->click();
    EXPECT_EQ(h.app->current_skin, 4);
    EXPECT_EQ(h.overlay_centre(), QColor("#00FF00").rgb());
    EXPECT_EQ(h.root.focusWidget(), &h.root);
}

}  // namespace
}  // namespace trelvo::test
