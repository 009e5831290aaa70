// MOVE CROSSHAIR's nudge kept in the settings file and applied at the next start, "Reset to
// Centre", the nudge kept on its screen when it is placed afresh, and the program's open
// windows moved out of the crosshair's way when it goes elsewhere. On two offscreen screens
// side by side: DP-1 (1920 × 1080, primary) and HDMI-1 (1280 × 1024) to its right.
#include <gtest/gtest.h>
#include <qpa/qplatformnativeinterface.h>

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QScreen>

#include "app/centre_keeper.h"
#include "app_harness.h"
#include "settings/settings_file.h"
#include "settings/settings_window.h"
#include "studio/studio_window.h"
#include "test_profiles.h"

namespace trelvo::test {
namespace {

constexpr QPoint dp_centre{960, 540};
constexpr QPoint hdmi_centre{1920 + 640, 512};

QPoint overlay_centre_point(const AppHarness& h) {
    const QRect g = h.app->crosshair().window().device_geometry();
    return g.topLeft() + QPoint(g.width() / 2, g.height() / 2);
}

/// The offset as the file on disk holds it; none when the file or the member is missing.
std::optional<QPoint> offset_on_disk(const AppHarness& h) {
    const QJsonObject file = h.settings_on_disk();
    if (!file.contains(QStringLiteral("offset"))) return std::nullopt;
    const QJsonArray pair = file[QStringLiteral("offset")].toArray();
    return QPoint(pair.at(0).toInt(), pair.at(1).toInt());
}

QByteArray settings_bytes(const AppHarness& h) {
    QFile f(h.dir.filePath(QStringLiteral("trelvo_settings.json")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void arrows(AppHarness& h, Qt::Key key, int times, Qt::KeyboardModifiers mods = {}) {
    for (int i = 0; i < times; ++i) QTest::keyClick(&h.root, key, mods);
}

void choose(QComboBox& menu, const QString& text) {
    const int index = menu.findText(text);
    ASSERT_GE(index, 0) << qPrintable(text);
    menu.setCurrentIndex(index);
    Q_EMIT menu.activated(index);
}

/// The offscreen platform's screens replaced, as a player who plugs one out or in; the run's
/// own screens come back when the guard goes.
class Screens {
public:
    Screens() { original_ = configuration(); }
    ~Screens() { apply(original_); }

    void only_the_primary() {
        QJsonObject config = original_;
        QJsonArray screens = config[QStringLiteral("screens")].toArray();
        while (screens.size() > 1) screens.removeLast();
        config[QStringLiteral("screens")] = screens;
        apply(config);
    }
    void as_at_start() { apply(original_); }

private:
    using Get = QJsonObject (*)(QPlatformNativeInterface*);
    using Set = void (*)(const QJsonObject&, QPlatformNativeInterface*);

    static QPlatformNativeInterface* native() { return QGuiApplication::platformNativeInterface(); }
    static QJsonObject configuration() {
        auto get = reinterpret_cast<Get>(native()->nativeResourceForIntegration("configuration"));
        return get ? get(native()) : QJsonObject();
    }
    static void apply(const QJsonObject& config) {
        auto set =
            reinterpret_cast<Set>(native()->nativeResourceForIntegration("setConfiguration"));
        if (set) set(config, native());
        // The crosshair is placed again once Qt has moved its windows off a screen that went.
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }

    QJsonObject original_;
};

// How a nudge ends: the move mode turned off, or the arrow keys left to rest.
struct EndCase {
    const char* name;
    bool by_move_button;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class NudgeEnds : public testing::TestWithParam<EndCase> {};

TEST_P(NudgeEnds, KeptInTheFileOnlyThenAndAppliedAtTheNextStart) {
    QByteArray kept;
    {
        AppHarness h;
        h.app->control_window().move_button()->click();
        arrows(h, Qt::Key_Right, 3);
        arrows(h, Qt::Key_Up, 1, Qt::ShiftModifier);
        EXPECT_EQ(overlay_centre_point(h), dp_centre + QPoint(3, -5));
        EXPECT_EQ(offset_on_disk(h), std::nullopt) << "written while the keys were pressed";
        if (GetParam().by_move_button) {
            h.app->control_window().move_button()->click();
            EXPECT_EQ(offset_on_disk(h), QPoint(3, -5));
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return offset_on_disk(h).has_value(); },
                                        CentreKeeper::nudge_rest_ms + 5000))
                << "the keys rested and nothing was kept";
            EXPECT_EQ(offset_on_disk(h), QPoint(3, -5));
            EXPECT_TRUE(h.app->crosshair().moving()) << "the rest ended the move mode";
        }
        EXPECT_EQ(h.app->settings().settings().offset, QPoint(3, -5));
        kept = settings_bytes(h);
    }
    AppHarness next({}, source_resources(), kept);
    EXPECT_EQ(overlay_centre_point(next), dp_centre + QPoint(3, -5)) << "not applied at start";
    EXPECT_EQ(next.app->nudge(), QPoint(3, -5));
    SettingsWindow* window = next.open_settings();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->offset()->text(), QStringLiteral("3 px right, 5 px up"));
    // A slot of the other side keeps the nudged centre.
    next.app->change_skin(2);
    EXPECT_EQ(overlay_centre_point(next), dp_centre + QPoint(3, -5));
}

INSTANTIATE_TEST_SUITE_P(Table, NudgeEnds,
                         testing::Values(EndCase{"move_button", true}, EndCase{"keys_rest", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A nudge that comes back to where it started writes nothing: neither a file that was not
// there nor the bytes of one that was.
TEST(Nudge, AnUnchangedOffsetWritesNothing) {
    for (const QByteArray& before : {QByteArray(), QByteArray(R"({"offset": [2, 2], "x": 1})")}) {
        SCOPED_TRACE(before.toStdString());
        AppHarness h({}, source_resources(), before);
        h.app->control_window().move_button()->click();
        arrows(h, Qt::Key_Left, 2);
        arrows(h, Qt::Key_Right, 2);
        h.app->control_window().move_button()->click();
        EXPECT_EQ(settings_bytes(h), before);
    }
}

// Set on a larger screen, or farther than the screen reaches: applied as far as the crosshair's
// centre stays on its screen, while the file keeps what the player set.
struct StartCase {
    const char* name;
    QByteArray settings;
    QPoint base;  // the centre without the nudge
    QPoint centre;
    QPoint stored;
    const char* shown;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class NudgeAtStart : public testing::TestWithParam<StartCase> {};

TEST_P(NudgeAtStart, IsKeptOnTheScreen) {
    const StartCase& c = GetParam();
    AppHarness h({}, source_resources(), c.settings);
    EXPECT_EQ(overlay_centre_point(h), c.centre);
    EXPECT_EQ(h.app->nudge(), c.stored);
    SettingsWindow* window = h.open_settings();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->offset()->text(), QString::fromUtf8(c.shown));
    // The next key moves it from where it shows.
    h.app->control_window().move_button()->click();
    arrows(h, Qt::Key_Down, 1);
    h.app->control_window().move_button()->click();
    EXPECT_EQ(overlay_centre_point(h), c.centre + QPoint(0, 1));
    EXPECT_EQ(offset_on_disk(h), c.centre + QPoint(0, 1) - c.base) << "not kept as shown";
}

INSTANTIATE_TEST_SUITE_P(
    Table, NudgeAtStart,
    testing::Values(
        StartCase{"within_the_screen",
                  R"({"offset": [-40, 25]})",
                  dp_centre,
                  dp_centre + QPoint(-40, 25),
                  {-40, 25},
                  "40 px left, 25 px down"},
        StartCase{"past_the_right_edge",
                  R"({"offset": [5000, -20]})",
                  dp_centre,
                  {1919, 520},
                  {5000, -20},
                  "5000 px right, 20 px up"},
        StartCase{"past_the_top_of_the_named_screen",
                  R"({"centre_on": "HDMI-1", "offset": [100, -3000]})",
                  hdmi_centre,
                  {hdmi_centre.x() + 100, 0},
                  {100, -3000},
                  "100 px right, 3000 px up"},
        StartCase{
            "wrong_and_so_none", R"({"offset": [1.5, 2]})", dp_centre, dp_centre, {}, "Not moved"}),
    [](const auto& info) { return std::string(info.param.name); });

// "Reset to Centre" in the Settings window: back on the centre at once, in the file too, also
// in the middle of a nudge that has not ended.
TEST(Nudge, ResetToCentreFromTheSettingsWindow) {
    AppHarness h({}, source_resources(), R"({"offset": [40, -25]})");
    SettingsWindow* window = h.open_settings();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->reset_to_centre()->text(), QStringLiteral("Reset to Centre"));
    EXPECT_EQ(window->offset()->text(), QStringLiteral("40 px right, 25 px up"));
    window->reset_to_centre()->click();
    EXPECT_EQ(overlay_centre_point(h), dp_centre);
    EXPECT_EQ(offset_on_disk(h), QPoint(0, 0));
    EXPECT_EQ(window->offset()->text(), QStringLiteral("Not moved"));

    h.app->control_window().move_button()->click();
    arrows(h, Qt::Key_Left, 4);
    window->reset_to_centre()->click();
    EXPECT_EQ(overlay_centre_point(h), dp_centre);
    // The keys' rest comes and goes, and the move mode ends: the reset holds.
    QTest::qWait(CentreKeeper::nudge_rest_ms + 200);
    h.app->control_window().move_button()->click();
    EXPECT_EQ(offset_on_disk(h), QPoint(0, 0));
    EXPECT_EQ(h.app->nudge(), QPoint(0, 0));
    EXPECT_EQ(overlay_centre_point(h), dp_centre);

    // A nudge kept while the window is open shows there.
    h.app->control_window().move_button()->click();
    arrows(h, Qt::Key_Right, 7);
    h.app->control_window().move_button()->click();
    EXPECT_EQ(window->offset()->text(), QStringLiteral("7 px right"));
}

// A screen that goes and comes back: the crosshair on the primary meanwhile, its nudge kept on
// the screen, and the stored nudge back in full on its own screen.
TEST(Nudge, KeptOnTheScreenWhenScreensChange) {
    Screens screens;
    AppHarness h({}, source_resources(), R"({"centre_on": "HDMI-1", "offset": [900, 0]})");
    EXPECT_EQ(overlay_centre_point(h), QPoint(1920 + 1280 - 1, 512)) << "past HDMI-1's edge";
    screens.only_the_primary();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    EXPECT_EQ(overlay_centre_point(h), dp_centre + QPoint(900, 0));
    screens.as_at_start();
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    EXPECT_EQ(overlay_centre_point(h), QPoint(1920 + 1280 - 1, 512));
    EXPECT_EQ(h.app->settings().settings().offset, QPoint(900, 0)) << "what the player set";
}

// The program's open windows that the crosshair would cover once it has gone elsewhere are
// placed beside it, as they open; those it leaves clear stay where they are.
struct AwayCase {
    const char* name;
    QByteArray settings;
    QPoint goes_to;  // the crosshair's centre afterwards
    std::function<void(AppHarness&, Screens&)> move;
};

void PrintTo(const AwayCase& c, std::ostream* os) { *os << c.name; }

class WindowsMoveAway : public testing::TestWithParam<AwayCase> {};

TEST_P(WindowsMoveAway, ThoseUnderTheCrosshairAndNoOthers) {
    const AwayCase& c = GetParam();
    Screens screens;
    AppHarness h(config_of({{"Default", live_with({1, 6}, {6})}}), source_resources(), c.settings);
    ASSERT_NE(h.open_settings(), nullptr);
    h.app->open_crosshair_studio(6);
    h.app->show_help();
    ASSERT_TRUE(h.app->studio_window() && h.app->help_window());
    QWidget* const under[] = {h.app->settings_window().data(), h.app->studio_window().data(),
                              h.app->help_window().data()};
    for (QWidget* w : under) {
        w->move(c.goes_to -
                QPoint(w->frameGeometry().width() / 2, w->frameGeometry().height() / 2));
        ASSERT_TRUE(w->frameGeometry().contains(c.goes_to)) << w->windowTitle().toStdString();
    }
    QWidget* const all[] = {&h.root, under[0], under[1], under[2]};
    std::vector<QRect> before;
    for (QWidget* w : all) before.push_back(w->frameGeometry());

    c.move(h, screens);
    ASSERT_EQ(overlay_centre_point(h), c.goes_to);
    const QRect area = h.app->keep_clear_area();
    ASSERT_TRUE(area.contains(c.goes_to));
    for (std::size_t i = 0; i < std::size(all); ++i) {
        const QWidget& w = *all[i];
        SCOPED_TRACE(w.windowTitle().toStdString());
        EXPECT_FALSE(w.frameGeometry().intersects(area)) << "still under the crosshair";
        if (!before[i].intersects(area)) {
            EXPECT_EQ(w.frameGeometry(), before[i]) << "moved though it was clear";
        }
        EXPECT_TRUE(w.screen()->availableGeometry().contains(w.frameGeometry()));
    }
}

SettingsWindow& settings_of(AppHarness& h) { return *h.app->settings_window(); }

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsMoveAway,
    testing::Values(AwayCase{"centre_on_another_screen",
                             {},
                             hdmi_centre,
                             [](AppHarness& h, Screens&) {
                                 choose(*settings_of(h).centre_on(), QStringLiteral("HDMI-1"));
                             }},
                    AwayCase{"a_nudge_once_it_ends",
                             {},
                             dp_centre + QPoint(150, 0),
                             [](AppHarness& h, Screens&) {
                                 h.app->control_window().move_button()->click();
                                 arrows(h, Qt::Key_Right, 30, Qt::ShiftModifier);
                                 // Not on every key: the windows stay until the nudge ends.
                                 EXPECT_TRUE(h.app->studio_window()->frameGeometry().intersects(
                                     h.app->keep_clear_area()));
                                 h.app->control_window().move_button()->click();
                             }},
                    AwayCase{
                        "reset_to_centre", R"({"offset": [300, 0]})", dp_centre,
                        [](AppHarness& h, Screens&) { settings_of(h).reset_to_centre()->click(); }},
                    AwayCase{"its_screen_goes", R"({"centre_on": "HDMI-1"})", dp_centre,
                             [](AppHarness&, Screens& screens) { screens.only_the_primary(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelvo::test
