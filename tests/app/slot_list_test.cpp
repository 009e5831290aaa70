/*
 * Checks the control window's list of slot rows: one row per active slot with its buttons, how
 * adding and deleting number slots and count them against fifteen, what becomes of the equipped
 * skin when its slot goes, and where bind and delete buttons stand. Each test builds an
 * AppHarness, from the default profile or a config_of text, drives the window through its buttons
 * or the app's commands, and reads back rows(), bind_buttons() and the session's live state.
 * Profiles of 250 slots check that rows built in batches end up whole and in order, even when a
 * switch, a deletion or the app's end comes between batches.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <iterator>
#include <map>
#include <set>

#include "app_harness.h"
#include "test_profiles.h"

namespace trelvo::test {
namespace {

// Collects the captions of every push button in the slot's row, in findChildren order; at() throws
// if the slot has no row.
QStringList row_captions(const AppHarness& h, SlotNumber slot) {
    QStringList out;
    for (auto* b : h.app->control_window().rows().at(slot)->findChildren<QPushButton*>())
        out << b->text();
    return out;
}

TEST(SlotList, BuildsARowPerSlotWithItsButtons) {
    AppHarness h;
    ASSERT_EQ(h.app->control_window().rows().size(), 6u);
    // A built-in slot has only its equip and bind buttons, while custom slot 6 adds a studio
    // button and a delete button.
    EXPECT_EQ(row_captions(h, 1), (QStringList{"Skin 1", "[1]"}));
    EXPECT_EQ(row_captions(h, 6), (QStringList{"Custom 6", "🎨 Studio", "[6]", "🗑️"}));
    EXPECT_EQ(h.app->control_window().bind_buttons().at(6)->text(), "[6]");
    // The default profile holds six slots; the counter shows the active count over the limit of
    // fifteen.
    EXPECT_EQ(h.app->control_window().add_slot_button()->text(), "+ ADD SLOT (6/15)");
    // Rows follow the slot list's order from the top.
    int last_y = -1;
    // Each row's y must rise strictly in the order of active_slots, so the list on screen reads as
    // the session's list.
    for (SlotNumber s : h.app->session().live().active_slots) {
        const int y = h.app->control_window().rows().at(s)->y();
        EXPECT_GT(y, last_y);
        last_y = y;
    }
}

TEST(SlotList, AddingNumbersOneAboveTheLargestAndReusesADeletedLargest) {
    AppHarness h;
    // From slots 1 to 6, the next number is 7, and the new slot starts with no key bound.
    h.app->control_window().add_slot_button()->click();
    EXPECT_EQ(h.app->control_window().add_slot_button()->text(), "+ ADD SLOT (7/15)");
    ASSERT_NE(h.row_button(7, "Custom 7"), nullptr);
    EXPECT_EQ(h.app->control_window().bind_buttons().at(7)->text(), "[NONE]");
    h.row_button(7, "🗑️")->click();
    EXPECT_FALSE(h.app->control_window().rows().count(7));
    EXPECT_EQ(h.app->control_window().add_slot_button()->text(), "+ ADD SLOT (6/15)");
    // With 7 deleted, the largest is 6 again, so adding gives 7 once more.
    h.app->control_window().add_slot_button()->click();
    EXPECT_TRUE(h.app->control_window().rows().count(7));
    // After the clicks the focus rests on the control window itself, not on a row's button.
    EXPECT_EQ(h.root.focusWidget(), &h.root);
}

TEST(SlotList, AGapInTheNumbersIsNotFilled) {
    AppHarness h(config_of({{"Default", live_with({1, 2, 3, 4, 5, 6, 8})}}));
    // The largest of 1 to 6 and 8 is 8, so the new slot is 9 and the gap at 7 stays empty.
    h.app->control_window().add_slot_button()->click();
    EXPECT_EQ(h.app->session().live().active_slots.back(), 9);
}

TEST(SlotList, TheAddButtonIsDisabledAtFifteenAndEnabledAfterADeletion) {
    AppHarness h;
    // Nine additions take the default six slots to fifteen.
    for (int i = 0; i < 9; ++i) h.app->control_window().add_slot_button()->click();
    EXPECT_EQ(h.app->control_window().add_slot_button()->text(), "+ ADD SLOT (15/15)");
    EXPECT_FALSE(h.app->control_window().add_slot_button()->isEnabled());
    // The disabled button's style carries #111111 and the enabled one's #222222, so the look
    // follows the state.
    EXPECT_TRUE(h.app->control_window().add_slot_button()->styleSheet().contains("#111111"));
    h.app->add_new_slot();  // the command itself refuses too
    EXPECT_EQ(h.app->session().live().active_slots.size(), 15u);
    // Slot 9 is one of the added custom slots, so it has a delete button; removing it leaves
    // fourteen.
    h.row_button(9, "🗑️")->click();
    EXPECT_TRUE(h.app->control_window().add_slot_button()->isEnabled());
    EXPECT_TRUE(h.app->control_window().add_slot_button()->styleSheet().contains("#222222"));
    EXPECT_EQ(h.app->control_window().add_slot_button()->text(), "+ ADD SLOT (14/15)");
}

TEST(SlotList, AProfileOfSeventeenSlotsShowsThemAllAndCountsPastFifteen) {
    AppHarness h(config_of(
        {{"Big", live_with({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})}}));
    EXPECT_EQ(h.app->control_window().rows().size(), 17u);
    // The counter shows the real count, 17/15, rather than stopping at the limit.
    EXPECT_EQ(h.app->control_window().add_slot_button()->text(), "+ ADD SLOT (17/15)");
    // Deleting 17 and then 16 still leaves fifteen, so the button stays disabled; only deleting
    // 15, leaving fourteen, enables it.
    for (SlotNumber s : {17, 16}) {
        EXPECT_FALSE(h.app->control_window().add_slot_button()->isEnabled());
        h.row_button(s, "🗑️")->click();
    }
    EXPECT_FALSE(h.app->control_window().add_slot_button()->isEnabled());
    h.row_button(15, "🗑️")->click();
    EXPECT_TRUE(h.app->control_window().add_slot_button()->isEnabled());
}

TEST(SlotList, AnEmptyProfileShowsNoRowsAndAddingGivesSkinOne) {
    AppHarness h(config_of({{"Default", live_with({})}}));
    EXPECT_TRUE(h.app->control_window().rows().empty());
    EXPECT_EQ(h.app->control_window().add_slot_button()->text(), "+ ADD SLOT (0/15)");
    h.app->control_window().add_slot_button()->click();
    // In an empty profile the first slot added is 1, a built-in skin, and it starts unbound.
    EXPECT_EQ(row_captions(h, 1), (QStringList{"Skin 1", "[NONE]"}));
}

TEST(SlotList, DeletingTheCurrentCustomSlotEquipsSlotOneAt50Pixels) {
    AppHarness h(config_of({{"Default", live_with({1, 2, 6}, {6})}}));
    h.row_button(6, "Custom 6")->click();
    EXPECT_EQ(h.app->crosshair().current_slot(), 6);
    // Custom slot 6 is drawn at 200 pixels, the size of its ring image.
    EXPECT_EQ(h.app->crosshair().size(), 200);
    h.row_button(6, "🗑️")->click();
    EXPECT_EQ(h.app->crosshair().current_slot(), 1);
    // The fallback is slot 1 at 50 pixels, centred on the 1920 × 1080 test screen: (1920 − 50) / 2
    // = 935 and (1080 − 50) / 2 = 515.
    EXPECT_EQ(h.app->crosshair().window().geometry(), QRect(935, 515, 50, 50));
    // Deleting the slot also drops its custom image and its key binding from the live state.
    EXPECT_FALSE(h.app->session().live().custom_photos.contains(6));
    EXPECT_FALSE(h.app->session().live().keybinds.contains(6));
    EXPECT_EQ(h.root.focusWidget(), &h.root);
}

TEST(SlotList, EquippingFromARowSwitchesTheSkin) {
    AppHarness h;
    h.row_button(4, "Skin 4")->click();
    EXPECT_EQ(h.app->crosshair().current_slot(), 4);
    // Skin 4's centre pixel is pure green.
    EXPECT_EQ(h.overlay_centre(), QColor("#00FF00").rgb());
    EXPECT_EQ(h.root.focusWidget(), &h.root);
}

// Slots 1 to count in order; only slot 1 has a key, which keeps the configuration small for counts
// in the hundreds.
LiveState live_of_many(SlotNumber count) {
    LiveState live;
    for (SlotNumber s = 1; s <= count; ++s) live.active_slots.push_back(s);
    live.keybinds.set(1, "1");
    return live;
}

// True only when there is exactly one row per active slot, each slot has a bind button, and the
// rows' places in their parent layout rise in list order.
bool rows_follow_the_list(const AppHarness& h) {
    if (h.app->control_window().rows().size() != h.app->session().live().active_slots.size())
        return false;
    int last = -1;
    for (SlotNumber s : h.app->session().live().active_slots) {
        QFrame* row = h.app->control_window().rows().at(s);
        // indexOf gives −1 for a row outside the layout, and −1 is never above the starting last
        // of −1, so such a row fails the check.
        const int place = row->parentWidget()->layout()->indexOf(row);
        if (place <= last || !h.app->control_window().bind_buttons().count(s)) return false;
        last = place;
    }
    return true;
}

// A profile from a file may hold hundreds of slots: their rows come in batches between events,
// so that the window keeps answering, and end up whole and in order whatever happens meanwhile.
TEST(SlotList, HundredsOfRowsComeInBatchesAndEndUpWholeAndInOrder) {
    AppHarness h(config_of({{"Many", live_of_many(250)}, {"Few", live_with({1, 2, 3})}}));
    // Right after start only the first batch exists, at least one row and fewer than 250, and the
    // rest arrive as the events run.
    EXPECT_LT(h.app->control_window().rows().size(), 250u) << "built all at once";
    EXPECT_GE(h.app->control_window().rows().size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows_follow_the_list(h); }));

    // A switch while batches are pending drops them: only the new profile's rows remain.
    h.app->rebuild_ui_list();
    ASSERT_LT(h.app->control_window().rows().size(), 250u);
    h.app->switch_profile("Few");
    QTest::qWait(50);
    EXPECT_EQ(h.app->control_window().rows().size(), 3u);
    EXPECT_TRUE(rows_follow_the_list(h));

    // Deleting or adding while batches are pending: every slot still gets exactly one row.
    h.app->switch_profile("Many");
    ASSERT_LT(h.app->control_window().rows().size(), 250u);
    // delete_slot comes while batches are pending, so it must finish the remaining rows before it
    // changes the list.
    h.app->delete_slot(7);
    EXPECT_TRUE(rows_follow_the_list(h)) << "the rest are built before the list changes";
    EXPECT_FALSE(h.app->control_window().rows().count(7));
    EXPECT_EQ(h.app->session().live().active_slots.size(), 249u);
    QTest::qWait(50);
    EXPECT_TRUE(rows_follow_the_list(h));
}

// Built-in rows keep the delete button's room empty, so that every bind button stands in one
// column, and the delete buttons at the right edge.
TEST(SlotList, BindButtonsOfBuiltInAndCustomRowsStandInOneColumn) {
    // Built-in and custom slots are interleaved, so rows with and without a delete button
    // alternate.
    AppHarness h(config_of({{"Default", live_with({1, 6, 2, 7, 3})}}));
    QWidget* list = h.app->control_window().slot_list()->widget();
    std::set<int> lefts, rights;
    for (const auto& [slot, bind] : h.app->control_window().bind_buttons()) {
        // Each bind button is mapped into the list's inner widget, so buttons in different rows
        // share one coordinate system.
        const QRect r(bind->mapTo(list, QPoint()), bind->size());
        lefts.insert(r.left());
        rights.insert(r.right());
        const QFrame* row = h.app->control_window().rows().at(slot);
        if (QPushButton* del = h.row_button(slot, "🗑️")) {
            // QRect's right is left + width − 1, so the gap to the row's edge is width − right −
            // 1; a row 400 wide with its delete button ending at 389 gives 400 − 389 − 1 = 10.
            EXPECT_EQ(row->width() - del->geometry().right() - 1, 10) << "slot " << slot;
            EXPECT_GT(del->x(), bind->geometry().right());
        }
    }
    // One left and one right edge among all bind buttons means they form a single column.
    EXPECT_EQ(lefts.size(), 1u);
    EXPECT_EQ(rights.size(), 1u);
}

// "+ ADD SLOT" brings the row it adds into the list's view, however long the list is, and
// builds that row alone: the rows already there stay the same widgets.
TEST(SlotList, AnAddedRowIsScrolledIntoView) {
    AppHarness h;
    QScrollArea* list = h.app->control_window().slot_list();
    // Nine additions take six slots to fifteen, making the list long enough to need scrolling.
    for (int i = 0; i < 9; ++i) {
        // The map of row widgets is copied before the click, so it can be checked that each old
        // slot keeps the very same QFrame.
        const std::map<SlotNumber, QFrame*> before = h.app->control_window().rows();
        h.app->control_window().add_slot_button()->click();
        const SlotNumber added = h.app->session().live().active_slots.back();
        SCOPED_TRACE(added);
        for (const auto& [slot, frame] : before)
            EXPECT_EQ(h.app->control_window().rows().at(slot), frame) << "slot " << slot;
        const QFrame* row = h.app->control_window().rows().at(added);
        // At once, and as the window shows it once the events are done.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass ? "after the events" : "at once");
            const QRect in_view(row->mapTo(list->viewport(), QPoint()), row->size());
            EXPECT_TRUE(row->isVisible());
            // The new row matches the size of the previously last row and sits below it.
            EXPECT_EQ(row->size(), std::prev(before.end())->second->size());
            EXPECT_GT(row->y(), std::prev(before.end())->second->y());
            EXPECT_TRUE(list->viewport()->rect().contains(in_view))
                << in_view.y() << " of " << list->viewport()->height();
            QTest::qWait(20);
        }
    }
    EXPECT_GT(list->verticalScrollBar()->value(), 0) << "the list never had to scroll";
}

// The program ends before its window: batches still due and the window's controls must not
// reach into the state that went with it.
TEST(SlotList, AWindowLetGoWhileRowsArePendingBuildsNoMoreAndDoesNothing) {
    // A single profile of 250 slots leaves batches pending right after start.
    AppHarness h(config_of({{"Many", live_of_many(250)}}));
    ControlWindow& window = h.root;
    ASSERT_LT(window.rows().size(), 250u) << "no batches left pending";
    // Only the app is destroyed; the control window, owned by the harness, lives on.
    h.app.reset();
    EXPECT_TRUE(window.rows().empty());
    // These clicks reach the window after the app has gone; the rows stay empty and the move
    // button keeps its OFF caption.
    window.add_slot_button()->click();
    window.visibility_switch()->click();
    window.move_button()->click();
    QTest::qWait(50);
    EXPECT_TRUE(window.rows().empty());
    EXPECT_EQ(window.move_button()->text(), "MOVE CROSSHAIR: OFF");
}

}  // namespace
}  // namespace trelvo::test
