// Capturing key binds through the control window, with presses delivered from the fake hook's
// own thread, as a real hook delivers them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app_harness.h"
#include "slots/bind_table.h"
#include "slots/slot_rules.h"
#include "test_profiles.h"
#include "ui/switch_button.h"
#include "ui/typing_watch.h"

namespace trelvo::test {
namespace {

// One action of a capture scenario. The kind picks what run() does: slot is read only for click
// and remove, key only for press, and the other kinds read neither.
struct Step {
    enum Kind { click, press, switch_to, remove, add_slot, settle } kind;
    SlotNumber slot = 0;
    std::string key = {};
};

// Each helper fills only the fields its kind needs. The rest keep their defaults: slot 0 and an
// empty key.
Step click_bind(SlotNumber s) { return {Step::click, s}; }
Step press(std::string key) { return {Step::press, 0, std::move(key)}; }
Step switch_profile() { return {Step::switch_to}; }
Step delete_slot(SlotNumber s) { return {Step::remove, s}; }
Step add_slot() { return {Step::add_slot}; }
// Past the re-registration that a finished capture schedules.
Step settle() { return {Step::settle}; }

// One parameter of BindCapture. The expected captions start as every bind button's caption before
// the steps, and the entries here overwrite them. listening is the slot still waiting for a key at
// the end, or nullopt. When a capture still waits, the cases expect no hotkeys at all.
struct CaptureCase {
    const char* name;
    std::vector<Step> steps;
    std::map<SlotNumber, QString> captions;  // bind buttons after the steps; others as they were
    std::optional<SlotNumber> listening;
    std::vector<std::string> hotkeys;  // registered at the end, in order
};

// The registration the cases expect from the harness's default profile: slots 1 to 6 bound to "1"
// to "6", in slot order. A case uses it when it must end with no bind changed.
const std::vector<std::string> default_hotkeys{"1", "2", "3", "4", "5", "6"};

// Worked example, first case: slot 6 captures "2". Slot 2 loses its bind and shows "[NONE]", and
// slot 6 shows "[2]". The registered list drops slot 2's entry and ends with slot 6's new key:
// {"1","3","4","5","2"}.
const CaptureCase capture_cases[] = {
    {"a key held by another slot moves to this one",
     {click_bind(6), press("2"), settle()},
     {{2, "[NONE]"}, {6, "[2]"}},
     std::nullopt,
     {"1", "3", "4", "5", "2"}},
    {"esc clears the bind",
     {click_bind(3), press("esc"), settle()},
     {{3, "[NONE]"}},
     std::nullopt,
     {"1", "2", "4", "5", "6"}},
    {"the same key again keeps it and changes no other slot",
     {click_bind(4), press("4"), settle()},
     {},
     std::nullopt,
     default_hotkeys},
    {"a second bind button during a capture takes over, the first keeping its bind",
     {click_bind(2), click_bind(5)},
     {{5, "..."}},
     5,
     {}},
    {"the capture that took over takes the next key, the first bind as it was",
     {click_bind(2), click_bind(5), press("x"), settle()},
     {{5, "[X]"}},
     std::nullopt,
     {"1", "2", "3", "4", "x", "6"}},
    {"the same bind button clicked again listens on",
     {click_bind(4), click_bind(4), press("q"), settle()},
     {{4, "[Q]"}},
     std::nullopt,
     {"1", "2", "3", "q", "5", "6"}},
    {"a modifier alone ends the capture and becomes the bind",
     {click_bind(1), press("shift"), settle()},
     {{1, "[SHIFT]"}},
     std::nullopt,
     {"shift", "2", "3", "4", "5", "6"}},
    {"a profile switch ends the capture without a bind",
     {click_bind(6), switch_profile(), press("9"), settle()},
     {},
     std::nullopt,
     default_hotkeys},
    {"after a switch a click starts a capture again",
     {click_bind(6), switch_profile(), click_bind(6), press("9"), settle()},
     {{6, "[9]"}},
     std::nullopt,
     {"1", "2", "3", "4", "5", "9"}},
    {"deleting another slot ends the capture and restores its button",
     {add_slot(), click_bind(6), delete_slot(7), press("9"), settle()},
     {},
     std::nullopt,
     default_hotkeys},
    {"deleting the capturing slot leaves no capture waiting",
     {add_slot(), click_bind(7), delete_slot(7), click_bind(3), press("q"), settle()},
     {{3, "[Q]"}},
     std::nullopt,
     {"1", "2", "q", "4", "5", "6"}},
    {"a click within the 50 ms after a capture starts one that the re-registration keeps",
     {click_bind(6), press("2"), click_bind(3), settle()},
     {{2, "[NONE]"}, {6, "[2]"}, {3, "..."}},
     3,
     {}},
    {"and that capture takes the next key",
     {click_bind(6), press("2"), click_bind(3), settle(), press("q"), settle()},
     {{2, "[NONE]"}, {6, "[2]"}, {3, "[Q]"}},
     std::nullopt,
     {"1", "q", "4", "5", "2"}},
};

// gtest prints the parameter with this, so a failure names the case by its sentence instead of
// dumping its bytes.
void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class BindCapture : public ::testing::TestWithParam<CaptureCase> {};

// Performs one step on h. settle waits 120 ms, longer than the 50 ms after a capture that the case
// names speak of, so a scheduled re-registration has run by then.
void run(AppHarness& h, const Step& step) {
    switch (step.kind) {
        // at() throws when the slot has no bind button, which fails the test rather than clicking
        // nothing.
        case Step::click: h.app->control_window().bind_buttons().at(step.slot)->click(); break;
        case Step::press:
            h.hook->press(step.key);
            // The captions it posted at 0 ms.
            QCoreApplication::processEvents();
            break;
        case Step::switch_to: h.app->switch_profile(default_profile_name); break;
        // row_button returns null when no button's caption starts with the bin, so a wrong slot
        // crashes the case here.
        case Step::remove: h.row_button(step.slot, "🗑️")->click(); break;
        case Step::add_slot: h.app->control_window().add_slot_button()->click(); break;
        case Step::settle: QTest::qWait(120); break;
    }
}

// Starting expected from every button's caption means a button that no case entry names must end
// unchanged. Comparing whole maps also catches a button that appears or vanishes. For example,
// "deleting another slot" adds slot 7 and deletes it again, so the final map must equal the first.
TEST_P(BindCapture, EndsWithTheseButtonsAndHotkeys) {
    const CaptureCase& c = GetParam();
    AppHarness h;
    std::map<SlotNumber, QString> expected;
    for (const auto& [slot, button] : h.app->control_window().bind_buttons())
        expected[slot] = button->text();
    for (const Step& step : c.steps) run(h, step);
    for (const auto& [slot, text] : c.captions) expected[slot] = text;

    std::map<SlotNumber, QString> shown;
    for (const auto& [slot, button] : h.app->control_window().bind_buttons())
        shown[slot] = button->text();
    EXPECT_EQ(shown, expected);
    // Every button not waiting for a key must also carry the colour "#0044cc" in its style sheet.
    // A waiting button, shown as "...", is checked elsewhere for its own look.
    for (const auto& [slot, text] : expected) {
        // The caption always agrees with the table it comes from.
        if (text == "...") continue;
        EXPECT_EQ(bind_caption(h.app->session().live().keybinds.find(slot)), text)
            << "slot " << slot;
        EXPECT_TRUE(
            h.app->control_window().bind_buttons().at(slot)->styleSheet().contains("#0044cc"));
    }
    // The hook's registration must match the capture state. any_presses is 1 exactly while a slot
    // is listening and 0 otherwise.
    EXPECT_EQ(h.app->bind_table().listening_for(), c.listening);
    const HookCallbacks::Registered registered = h.hook->registered();
    EXPECT_EQ(registered.hotkeys, c.hotkeys);
    EXPECT_EQ(registered.any_presses, c.listening ? 1 : 0);
}

// gtest accepts only letters, digits and underscores in test names, so the cases are named by
// index. PrintTo supplies the sentence.
INSTANTIATE_TEST_SUITE_P(Steps, BindCapture, ::testing::ValuesIn(capture_cases),
                         [](const auto& info) { return std::to_string(info.index); });

// Closing asks whether the profiles differ from the file, which reads the binds that a capture
// writes on the hook's thread at the same time.
TEST(BindCapture, WhatIsNotSavedIsReadSafelyWhileTheHooksThreadBinds) {
    // Slot 7 is new and unbound, so the capture adds a bind where the keybinds had none. The press
    // comes from a second thread, as the hook's thread delivers it.
    AppHarness h;
    EXPECT_FALSE(h.app->session().has_unsaved_changes());
    // A new slot, bound to nothing: the capture writes a bind where there was none.
    h.app->control_window().add_slot_button()->click();
    h.app->control_window().bind_buttons().at(7)->click();
    // Atomic, so the reading loop sees the thread finish without a race of its own. The do-while
    // reads at least once even if the press ends first.
    std::atomic<bool> bound{false};
    std::thread player([&] {
        h.hook->press("q");
        bound = true;
    });
    // Read at least once while the capture may be writing: ThreadSanitizer reports any read
    // that the keybinds' lock does not order against the hook's write, overlapping or not.
    do {
        (void)h.app->session().has_unsaved_changes();
    } while (!bound);
    player.join();
    EXPECT_TRUE(h.app->session().has_unsaved_changes());
    EXPECT_EQ(*h.app->session().live().keybinds.find(7), QString("q"));
}

// One click must turn the button into its listening look. The test expects the focus to stay on
// the control window itself.
TEST(BindCapture, TheWaitingButtonShowsItsListeningLook) {
    AppHarness h;
    h.app->control_window().bind_buttons().at(4)->click();
    const QString style = h.app->control_window().bind_buttons().at(4)->styleSheet();
    EXPECT_EQ(h.app->control_window().bind_buttons().at(4)->text(), "...");
    EXPECT_TRUE(style.contains("#aa0000") && style.contains("#ff0000")) << style.toStdString();
    EXPECT_EQ(h.root.focusWidget(), &h.root);
}

// The press of "2" ends the capture and binds it to slot 3 without switching. A press of "4" in
// the following 50 ms still switches nothing. After 120 ms the hotkeys are back, and "2" now
// selects slot 3.
TEST(Hotkeys, SwitchTheSlotExceptDuringACaptureAndTheFiftyMsAfter) {
    AppHarness h(config_of({{"Default", live_with({1, 2, 3, 4, 5, 6}, {6})}}));
    h.hook->press("6");
    QCoreApplication::processEvents();
    EXPECT_EQ(h.app->crosshair().current_slot(), 6);
    EXPECT_EQ(h.app->crosshair().size(), 200);

    h.app->control_window().bind_buttons().at(3)->click();
    h.hook->press("2");  // ends the capture: binds 2 to slot 3 and switches nothing
    QCoreApplication::processEvents();
    EXPECT_EQ(h.app->crosshair().current_slot(), 6);
    h.hook->press("4");  // before the hotkeys are back
    QCoreApplication::processEvents();
    EXPECT_EQ(h.app->crosshair().current_slot(), 6);

    QTest::qWait(120);
    h.hook->press("2");
    QCoreApplication::processEvents();
    EXPECT_EQ(h.app->crosshair().current_slot(), 3);
    EXPECT_EQ(h.app->crosshair().size(), 50);
}

// Turning the switch off must neither act on hotkeys nor change their registration. The same
// registration works again once the switch is back on.
TEST(Hotkeys, ChangeNothingWhileTheSwitchIsOffAndComeBackWithoutReRegistering) {
    AppHarness h;
    h.app->control_window().visibility_switch()->click();
    ASSERT_FALSE(h.app->crosshair().switched_on());
    const auto before = h.hook->registered().hotkeys;
    h.hook->press("3");
    QCoreApplication::processEvents();
    EXPECT_EQ(h.app->crosshair().current_slot(), 1);
    EXPECT_EQ(h.hook->registered().hotkeys, before);

    h.app->control_window().visibility_switch()->click();
    h.hook->press("3");
    QCoreApplication::processEvents();
    EXPECT_EQ(h.app->crosshair().current_slot(), 3);
}

// Slots 1 and 2 both have "1", so it is registered twice. Slot 3's "mouse 4" is not registered,
// though its button still shows it. The press posts a switch to slot 1 and then to slot 2, so slot
// 2 is current at the end.
TEST(Hotkeys, AKeyOfTwoSlotsSwitchesForBothAndAnUnknownNameIsSkipped) {
    LiveState live = live_with({1, 2, 3});
    live.keybinds.set(2, QStringLiteral("1"));
    live.keybinds.set(3, QStringLiteral("mouse 4"));
    AppHarness h(config_of({{"Default", live}}));
    EXPECT_EQ(h.hook->registered().hotkeys, (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(h.app->control_window().bind_buttons().at(3)->text(), "[MOUSE 4]");
    h.app->change_skin(3);
    h.hook->press("1");
    // Both changes were posted, in the map's order: slot 1, then slot 2.
    QCoreApplication::processEvents();
    EXPECT_EQ(h.app->crosshair().current_slot(), 2);
}

// The switch can change without a click: the keyboard, an accessibility action, any caller.
// The overlay and the flag the hook reads follow its state every time.
TEST(VisibilitySwitch, TheOverlayFollowsTheSwitchHoweverItChanges) {
    // Each way is applied twice: the first round turns the switch off and the second turns it back
    // on. The check of round 0 therefore needs the switch on at the start.
    AppHarness h;
    QAccessibleInterface* a11y =
        QAccessible::queryAccessibleInterface(h.app->control_window().visibility_switch());
    ASSERT_NE(a11y, nullptr);
    ASSERT_NE(a11y->actionInterface(), nullptr);
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"accessibility toggle",
         [&] { a11y->actionInterface()->doAction(QAccessibleActionInterface::toggleAction()); }},
        {"toggle()", [&] { h.app->control_window().visibility_switch()->toggle(); }},
        {"setChecked",
         [&] {
             h.app->control_window().visibility_switch()->setChecked(
                 !h.app->crosshair().switched_on());
         }},
        {"click", [&] { h.app->control_window().visibility_switch()->click(); }},
    };
    // After every flip, the checked state, the overlay window, the crosshair's flag and the
    // accessible state must all agree.
    for (const auto& [name, flip] : ways) {
        for (int round = 0; round < 2; ++round) {
            flip();
            const bool on = h.app->control_window().visibility_switch()->isChecked();
            EXPECT_EQ(round == 0, !on) << name;
            EXPECT_EQ(h.app->crosshair().window().isVisible(), on) << name;
            EXPECT_EQ(h.app->crosshair().switched_on(), on) << name;
            EXPECT_EQ(a11y->state().checked, on) << name;
        }
    }
}

}  // namespace
}  // namespace trelvo::test

namespace trelvo::test {
namespace {

// Typing into a text field of the program's own windows: "#ff8800" typed into the colour
// dialog must not equip slot 3. The same keys act again once the focus leaves the field.
struct TextField {
    // One toolkit dialog whose text field must hold back the hotkeys while it has the focus.
    const char* name;
    std::function<QDialog*()> open;  // a dialog of the toolkit's own, shown
    const char* field;               // the object name of its text field; empty: the first
};

void PrintTo(const TextField& f, std::ostream* os) { *os << f.name; }

// The colour dialog and the file dialog are forced to Qt's own widgets, so findChild can reach
// their line edits. The file dialog's field is named so that its name field is found, not
// whichever line edit comes first.
const TextField text_fields[] = {
    {"the colour dialog's hex field",
     [] {
         auto* d = new QColorDialog(QColor("#00ff00"));
         d->setOption(QColorDialog::DontUseNativeDialog);
         return d;
     },
     ""},
    {"the import name prompt",
     [] {
         auto* d = new QInputDialog;
         d->setLabelText(QStringLiteral("Name this profile:"));
         return d;
     },
     ""},
    {"a file dialog's name field",
     [] {
         auto* d = new QFileDialog;
         d->setOption(QFileDialog::DontUseNativeDialog);
         d->setAcceptMode(QFileDialog::AcceptSave);
         return d;
     },
     "fileNameEdit"},
};

class TypingInAField : public testing::TestWithParam<TextField> {};

// The dialog is owned here and closed before the harness ends. The wait for the field to become
// the focus widget matters because the typing flag changes only when the application's focus
// changes.
TEST_P(TypingInAField, SwitchesNothingUntilTheFocusLeavesIt) {
    AppHarness h;
    std::unique_ptr<QDialog> dialog(GetParam().open());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->activateWindow();
    auto* field = *GetParam().field ? dialog->findChild<QLineEdit*>(GetParam().field)
                                    : dialog->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));

    // "3" alone would equip slot 3 if the hook acted on it. The other keys complete the typed
    // colour.
    for (const char* key : {"3", "f", "8", "0"}) {
        h.hook->press(key);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(h.app->crosshair().current_slot(), 1)
        << "a key typed into " << GetParam().name << " switched";

    dialog->close();
    h.root.activateWindow();
    // The key must act again only after the focus has moved off every field that takes text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !accepts_typing(QApplication::focusWidget()); }));
    h.hook->press("3");
    QCoreApplication::processEvents();
    EXPECT_EQ(h.app->crosshair().current_slot(), 3) << "the key does not act again after the field";
}

INSTANTIATE_TEST_SUITE_P(Fields, TypingInAField, testing::ValuesIn(text_fields));

// A spin box and an editable menu take text. A read-only line edit, a plain menu, a button and a
// null widget do not.
TEST(TypingInAField, OnlyFieldsThatTakeTextCount) {
    QLineEdit line;
    QLineEdit read_only;
    read_only.setReadOnly(true);
    QSpinBox spin;
    QComboBox menu, editable;
    editable.setEditable(true);
    QPushButton button;
    EXPECT_TRUE(accepts_typing(&line));
    EXPECT_TRUE(accepts_typing(&spin));
    EXPECT_TRUE(accepts_typing(&editable));
    EXPECT_FALSE(accepts_typing(&read_only));
    EXPECT_FALSE(accepts_typing(&menu));
    EXPECT_FALSE(accepts_typing(&button));
    EXPECT_FALSE(accepts_typing(nullptr));
}

}  // namespace
}  // namespace trelvo::test
