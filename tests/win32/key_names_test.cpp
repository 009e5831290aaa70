/*
 * Checks the Win32 mapping from key strokes and mouse buttons to the shared key names against the
 * hand-written table in key_table.h. The set of names must match exactly, and each table stroke
 * must give its row's name. Every other code must give a table name or nothing. Further cases pin
 * keypad keys with Num Lock off, generic modifier codes told apart by scan code and the extended
 * flag, strokes that must be ignored, and the mouse buttons' names.
 */
#include "platform/key_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "key_table.h"
#include "platform/win32/win32_key_names.h"

namespace trelvo::win32::test {
namespace {

// Compared as sets, so order and duplicates don't count: a name that key_names() has and
// expected_keys() lacks fails just as the reverse does.
TEST(KeyNames, EveryRowOfTheSharedTableHasItsKey) {
    std::set<std::string> expected;
    for (const NamedKey& k : expected_keys()) expected.insert(k.name);
    std::set<std::string> table;
    for (std::string_view n : key_names()) table.insert(std::string(n));
    EXPECT_EQ(expected, table);
}

// Most table strokes carry scan 0 and only the modifier rows name a scan code, so this shows most
// keys are named from the virtual-key code and extended flag alone.
TEST(KeyNames, EachKeyIsNamedAsTheTableSays) {
    for (const NamedKey& k : expected_keys())
        EXPECT_EQ(key_name(k.stroke), k.name)
            << "vk 0x" << std::hex << k.stroke.vk << (k.stroke.extended ? " extended" : "");
}

// Sweeps all 256 codes with both flag values and five scan codes, the modifiers' and 0x21D among
// them, so no combination may produce a name the table doesn't have; an empty result means the key
// has no name.
TEST(KeyNames, EveryCodeGivesATableNameOrNone) {
    for (unsigned vk = 0; vk < 256; ++vk)
        for (bool extended : {false, true})
            for (unsigned scan : {0u, 0x1Du, 0x2Au, 0x36u, 0x21Du}) {
                // The braces follow KeyStroke's order: virtual key, scan code, extended flag.
                const std::string_view n = key_name({vk, scan, extended});
                EXPECT_TRUE(n.empty() || is_key_name(n)) << n;
            }
}

TEST(KeyNames, ShiftDoesNotChangeALetterOrADigit) {
    // Raw Input reports the key's code, which is the same with Shift held.
    EXPECT_EQ(key_name({'A', 0x1E, false}), "a");
    EXPECT_EQ(key_name({'2', 0x03, false}), "2");
}

TEST(KeyNames, TheKeypadKeepsItsNamesWithNumLockOff) {
    // These virtual codes are the ones the table gives insert, end and the arrows, but there they
    // are extended; here the flag is off, and that alone must turn them into keypad names.
    EXPECT_EQ(key_name({VK_INSERT, 0x52, false}), "num 0");
    EXPECT_EQ(key_name({VK_END, 0x4F, false}), "num 1");
    EXPECT_EQ(key_name({VK_DOWN, 0x50, false}), "num 2");
    EXPECT_EQ(key_name({VK_NEXT, 0x51, false}), "num 3");
    EXPECT_EQ(key_name({VK_LEFT, 0x4B, false}), "num 4");
    EXPECT_EQ(key_name({VK_CLEAR, 0x4C, false}), "num 5");
    EXPECT_EQ(key_name({VK_RIGHT, 0x4D, false}), "num 6");
    EXPECT_EQ(key_name({VK_HOME, 0x47, false}), "num 7");
    EXPECT_EQ(key_name({VK_UP, 0x48, false}), "num 8");
    EXPECT_EQ(key_name({VK_PRIOR, 0x49, false}), "num 9");
    EXPECT_EQ(key_name({VK_DELETE, 0x53, false}), "num .");
}

// VK_SHIFT tells left from right only by scan code (0x2A against 0x36), while VK_CONTROL and
// VK_MENU keep one scan code and differ only by the extended flag.
TEST(KeyNames, GenericModifierCodesAreToldApartByFlagAndScanCode) {
    EXPECT_EQ(key_name({VK_SHIFT, 0x2A, false}), "shift");
    EXPECT_EQ(key_name({VK_SHIFT, 0x36, false}), "right shift");
    EXPECT_EQ(key_name({VK_CONTROL, 0x1D, false}), "ctrl");
    EXPECT_EQ(key_name({VK_CONTROL, 0x1D, true}), "right ctrl");
    EXPECT_EQ(key_name({VK_MENU, 0x38, false}), "alt");
    EXPECT_EQ(key_name({VK_MENU, 0x38, true}), "alt gr");
}

TEST(KeyNames, TheKeysWindowsFakesHaveNoNameAndTheRealOnesKeepTheirs) {
    // An empty name means the stroke must be ignored, not named.
    const struct Row {
        KeyStroke stroke;
        const char* name;
    } rows[]{
        // The ctrl that alt gr brings on layouts that have it, by either code.
        {{VK_LCONTROL, 0x21D, false}, ""},
        {{VK_CONTROL, 0x21D, false}, ""},
        {{VK_RMENU, 0x38, true}, "alt gr"},
        {{VK_MENU, 0x38, true}, "alt gr"},
        // The shift around the keypad's keys with num lock on and around print screen: E0.
        {{VK_SHIFT, 0x2A, true}, ""},
        {{VK_SHIFT, 0x36, true}, ""},
        {{VK_SHIFT, 0x2A, false}, "shift"},
        {{VK_SHIFT, 0x36, false}, "right shift"},
        {{VK_CONTROL, 0x1D, false}, "ctrl"},
    };
    // The failure message prints scan and flag as well, because several rows share a virtual key.
    for (const Row& row : rows)
        EXPECT_EQ(key_name(row.stroke), row.name)
            << "vk 0x" << std::hex << row.stroke.vk << " scan 0x" << row.stroke.scan
            << (row.stroke.extended ? " E0" : "");
}

// Keys the table doesn't list, a mouse button's virtual key and code zero all give an empty name,
// never a fallback name.
TEST(KeyNames, KeysOutsideTheTableHaveNoName) {
    EXPECT_EQ(key_name({VK_VOLUME_UP, 0, true}), "");
    EXPECT_EQ(key_name({VK_OEM_102, 0x56, false}), "");
    EXPECT_EQ(key_name({VK_LBUTTON, 0, false}), "");
    EXPECT_EQ(key_name({0, 0, false}), "");
}

TEST(KeyNames, TheRightButtonIsTheAimAndTheOthersAreEachABindableButton) {
    EXPECT_EQ(button_name(MouseButton::right), aim_button_name);
    const struct {
        MouseButton button;
        const char* name;
    } bindable[]{{MouseButton::middle, "mouse3"},
                 {MouseButton::back, "mouse4"},
                 {MouseButton::forward, "mouse5"}};
    // Collects the names seen here, to compare them with the names the mapping offers for binding.
    std::set<std::string> named;
    for (const auto& b : bindable) {
        EXPECT_EQ(button_name(b.button), b.name);
        named.insert(std::string(button_name(b.button)));
    }
    // Every bindable button is reachable.
    std::set<std::string> table;
    for (std::string_view n : mouse_button_names()) table.insert(std::string(n));
    // So mouse_button_names() lists exactly mouse3, mouse4 and mouse5, no more and no fewer.
    EXPECT_EQ(named, table);
}

}  // namespace
}  // namespace trelvo::win32::test
