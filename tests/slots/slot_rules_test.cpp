/*
 * Checks the slot rules on a LiveState: picking the next slot number, adding and removing slots
 * together with their binds and images, the limit the add button keeps, and the captions for slots
 * and binds. Each test builds its state with with_slots and calls the free functions directly,
 * with no threads or hook.
 */
#include "slots/slot_rules.h"

#include <gtest/gtest.h>

namespace trelvo {
namespace {

// Binds each slot to its own number as text, so that every listed slot starts bound; active_slots
// keeps the order given.
LiveState with_slots(std::vector<SlotNumber> slots) {
    LiveState live;
    for (SlotNumber s : slots) live.keybinds.set(s, QString::number(s));
    live.active_slots = std::move(slots);
    return live;
}

struct NextCase {
    std::vector<SlotNumber> listed;
    SlotNumber expected;
};

class NextSlotNumber : public testing::TestWithParam<NextCase> {};

TEST_P(NextSlotNumber, IsOneAboveTheLargestListed) {
    EXPECT_EQ(next_slot_number(GetParam().listed), GetParam().expected);
}

// An empty list gives 1, but a list of negatives still gives its maximum plus one: -4 and -9 give
// -3.
INSTANTIATE_TEST_SUITE_P(Lists, NextSlotNumber,
                         testing::Values(NextCase{{1, 2, 3, 4, 5, 6}, 7},
                                         NextCase{{1, 2, 3, 4, 5, 6, 8}, 9}, NextCase{{}, 1},
                                         // The list's order does not matter, only its maximum.
                                         NextCase{{9, 2, 40, 7}, 41}, NextCase{{-4, 0}, 1},
                                         NextCase{{-4, -9}, -3}));

TEST(AddSlot, AppendsAnUnboundSlotAndDeletingTheLargestFreesItsNumber) {
    LiveState live = with_slots({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(add_slot(live), 7);
    EXPECT_EQ(live.active_slots.back(), 7);
    ASSERT_TRUE(live.keybinds.contains(7));
    EXPECT_FALSE(live.keybinds.find(7)->has_value());
    // The next number comes from the largest listed slot, so removing 7 makes 7 the next number
    // again.
    remove_slot(live, 7);
    EXPECT_EQ(add_slot(live), 7);
}

// Slot 3 has a bind in the map but is not listed; adding it must not take over that "q".
TEST(AddSlot, ClearsABindAFileHeldForTheNumberInItsPlace) {
    LiveState live = with_slots({1, 2});
    live.keybinds.set(3, QStringLiteral("q"));
    live.keybinds.set(1, QStringLiteral("1"));
    add_slot(live);
    ASSERT_EQ(live.keybinds.size(), 3u);
    // The reused entry stays in its place as the third of the map rather than being added again.
    EXPECT_EQ((live.keybinds.begin() + 2)->first, 3);
    EXPECT_FALSE(live.keybinds.find(3)->has_value());
}

// Fifteen slots is the limit for the add button only: add_slot still adds past it, and the caption
// shows the count over 15.
TEST(CanAddSlot, StopsAtFifteenButAFileMayHoldMore) {
    std::vector<SlotNumber> listed;
    for (int i = 1; i <= 14; ++i) listed.push_back(i);
    LiveState live = with_slots(listed);
    EXPECT_TRUE(can_add_slot(live));
    add_slot(live);
    EXPECT_FALSE(can_add_slot(live));
    EXPECT_EQ(add_slot_caption(live), "+ ADD SLOT (15/15)");
    add_slot(live);
    add_slot(live);
    EXPECT_EQ(add_slot_caption(live), "+ ADD SLOT (17/15)");
}

// The largest slot number has no successor: adding gives nothing rather than a wrapped number.
TEST(CanAddSlot, NotWhenTheNextNumberWouldNotFit) {
    // 2147483647 is the largest 32-bit int, so with it listed no number above it exists.
    LiveState live = with_slots({1, 2147483647});
    EXPECT_FALSE(can_add_slot(live));
    live.active_slots = {2147483646};
    ASSERT_TRUE(can_add_slot(live));
    EXPECT_EQ(add_slot(live), 2147483647);
    EXPECT_FALSE(can_add_slot(live));
}

TEST(RemoveSlot, DropsTheSlotItsBindAndItsImagesOnly) {
    LiveState live = with_slots({1, 6, 7});
    QImage img(2, 2, QImage::Format_RGBA8888);
    live.custom_raw_images.set(6, img);
    live.custom_photos.set(6, img);
    live.custom_raw_images.set(7, img);
    live.custom_photos.set(7, img);
    // Only slot 6's entries go; slot 7's images must stay.
    remove_slot(live, 6);
    EXPECT_EQ(live.active_slots, (std::vector<SlotNumber>{1, 7}));
    EXPECT_FALSE(live.keybinds.contains(6));
    EXPECT_FALSE(live.custom_raw_images.contains(6));
    EXPECT_FALSE(live.custom_photos.contains(6));
    EXPECT_TRUE(live.custom_photos.contains(7));
    remove_slot(live, 99);  // absent entries are skipped
    EXPECT_EQ(live.active_slots.size(), 2u);
}

// By these cases slots up to 5 are captioned "Skin" and 6 "Custom"; a null pointer, an empty
// optional and an empty name all give "[NONE]", and a key name is upper-cased in brackets.
TEST(Captions, NameTheSlotAndItsBind) {
    EXPECT_EQ(slot_caption(5), "Skin 5");
    EXPECT_EQ(slot_caption(6), "Custom 6");
    EXPECT_EQ(slot_caption(0), "Skin 0");
    const std::optional<KeyName> none, empty = QString(), key = QStringLiteral("page up");
    EXPECT_EQ(bind_caption(nullptr), "[NONE]");
    EXPECT_EQ(bind_caption(&none), "[NONE]");
    EXPECT_EQ(bind_caption(&empty), "[NONE]");
    EXPECT_EQ(bind_caption(&key), "[PAGE UP]");
}

}  // namespace
}  // namespace trelvo
