#include <gtest/gtest.h>

#include <QFrame>
#include <QLayout>
#include <QTest>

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

LiveState live_of_many(SlotNumber count) {
    LiveState live;
    for (SlotNumber s = 1; s <= count; ++s) live.active_slots.push_back(s);
    live.keybinds.set(1, "1");
    return live;
}

bool rows_follow_the_list(const AppHarness& h) {
    if (h.app->row_frames.size() != h.app->live.active_slots.size()) return false;
    int last = -1;
    for (SlotNumber s : h.app->live.active_slots) {
        QFrame* row = h.app->row_frames.at(s);
        const int place = row->parentWidget()->layout()->indexOf(row);
        if (place <= last || !h.app->bind_buttons.count(s)) return false;
        last = place;
    }
    return true;
}

// A profile from a file may hold hundreds of slots: their rows come in batches between events,
// so that the window keeps answering, and end up whole and in order whatever happens meanwhile.
TEST(SlotList, HundredsOfRowsComeInBatchesAndEndUpWholeAndInOrder) {
    AppHarness h(config_of({{"Many", live_of_many(250)}, {"Few", live_with({1, 2, 3})}}));
    EXPECT_LT(h.app->row_frames.size(), 250u) << "built all at once";
    EXPECT_GE(h.app->row_frames.size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows_follow_the_list(h); }));

    // A switch while batches are pending drops them: only the new profile's rows remain.
    h.app->rebuild_ui_list();
    ASSERT_LT(h.app->row_frames.size(), 250u);
    h.app->switch_profile("Few");
    QTest::qWait(50);
    EXPECT_EQ(h.app->row_frames.size(), 3u);
    EXPECT_TRUE(rows_follow_the_list(h));

    // Deleting or adding while batches are pending: every slot still gets exactly one row.
    h.app->switch_profile("Many");
    ASSERT_LT(h.app->row_frames.size(), 250u);
    h.app->delete_slot(7);
    EXPECT_TRUE(rows_follow_the_list(h)) << "the rest are built before the list changes";
    EXPECT_FALSE(h.app->row_frames.count(7));
    EXPECT_EQ(h.app->live.active_slots.size(), 249u);
    QTest::qWait(50);
    EXPECT_TRUE(rows_follow_the_list(h));
}

}  // namespace
}  // namespace trelvo::test
