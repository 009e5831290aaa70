// The overlay on two screens of different scales side by side, on the offscreen platform: DP-1
// (1920 × 1080 at 96 dpi, primary) and DP-2 (3840 × 2160 at 144 dpi, 150 %) to its right at
// x = 1920. What is checked is what the window system was given: the platform window's own
// rectangle and the pixels of its backing store, not Qt's logical geometry mapped back.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QWindow>
#include <optional>
#include <qpa/qplatformbackingstore.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include "app_harness.h"
#include "settings/settings_window.h"
#include "test_profiles.h"

// Rectangles in failures as x,y w×h.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace trelvo::test {
namespace {

QScreen* screen_named(const QString& name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name) return s;
    return nullptr;
}

/// Runs what Qt and the program queued after a change of screens.
void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

/// Gives a screen another logical dpi, as a player who changes its scale in the system's
/// settings does; the offscreen platform reports it as the system would.
void set_dpi(const QString& name, int dpi) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    ASSERT_NE(native, nullptr);
    using Get = QJsonObject (*)(QPlatformNativeInterface*);
    using Set = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    auto get = reinterpret_cast<Get>(native->nativeResourceForIntegration("configuration"));
    auto set = reinterpret_cast<Set>(native->nativeResourceForIntegration("setConfiguration"));
    ASSERT_TRUE(get && set) << "the offscreen platform cannot be configured";
    QJsonObject config = get(native);
    QJsonArray screens = config["screens"].toArray();
    for (auto it = screens.begin(); it != screens.end(); ++it) {
        QJsonObject s = it->toObject();
        if (s["name"].toString() == name) s["logicalDpi"] = dpi;
        *it = s;
    }
    config["screens"] = screens;
    set(config, native);
    settle();
}

/// Restores the screens of the run whatever a test left.
struct DpiGuard {
    ~DpiGuard() {
        set_dpi(QStringLiteral("DP-1"), 96);
        set_dpi(QStringLiteral("DP-2"), 144);
    }
};

QRect native_rect(const AppHarness& h) {
    const QWindow* w = h.app->crosshair().window().windowHandle();
    return w && w->handle() ? w->handle()->geometry() : QRect();
}

/// The overlay's pixels as the window system holds them, after a fresh paint.
QImage held_pixels(OverlayWindow& overlay) {
    overlay.repaint();
    QBackingStore* store = overlay.backingStore();
    return store && store->handle() ? store->handle()->toImage() : QImage();
}

/// Whether the window system holds frame one for one: same size, every pixel the same.
void expect_one_to_one(OverlayWindow& overlay) {
    const QImage held = held_pixels(overlay);
    const QImage& frame = overlay.frame();
    ASSERT_EQ(held.size(), frame.size()) << "the skin is scaled";
    int wrong = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            wrong += (held.pixel(x, y) & 0xFFFFFF) != (frame.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0) << "pixels differ from the skin's";
}

void choose(QComboBox& menu, const QString& text) {
    const int index = menu.findText(text);
    ASSERT_GE(index, 0) << qPrintable(text);
    menu.setCurrentIndex(index);
    Q_EMIT menu.activated(index);
    settle();
}

QComboBox* centre_menu(AppHarness& h) {
    h.app->open_settings();
    return h.app->settings_window() ? h.app->settings_window()->centre_on() : nullptr;
}

/// Where the overlay should be: centred on centre with side size.
QRect around(QPoint centre, int size) {
    return {centre - QPoint(size / 2, size / 2), QSize(size, size)};
}

constexpr QPoint dp1_centre{960, 540};
constexpr QPoint dp2_centre{1920 + 1920, 1080};

TEST(MixedScales, TheScreensAreThoseOfTheRun) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    QScreen* dp2 = screen_named(QStringLiteral("DP-2"));
    ASSERT_NE(dp2, nullptr);
    EXPECT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);
    EXPECT_EQ(dp2->devicePixelRatio(), 1.5);
    EXPECT_EQ(dp2->geometry(), QRect(1920, 0, 2560, 1440)) << "Qt keeps the corner, scales the size";
}

TEST(MixedScales, EveryCentreOnChoiceLandsOnItsOwnPixels) {
    AppHarness h(config_of({{"Default", live_with({1, 6}, {6})}}));
    QComboBox* menu = centre_menu(h);
    ASSERT_NE(menu, nullptr);

    struct Step {
        const char* choice;
        std::optional<QRect> game_window;
        SlotNumber slot;
        QRect target;
        const char* screen;
    };
    const Step steps[] = {
        {"Primary screen", std::nullopt, 1, around(dp1_centre, 50), "DP-1"},
        {"DP-2", std::nullopt, 1, around(dp2_centre, 50), "DP-2"},
        {"DP-2", std::nullopt, 6, around(dp2_centre, 200), "DP-2"},
        {"DP-1", std::nullopt, 6, around(dp1_centre, 200), "DP-1"},
        {"DP-2", std::nullopt, 1, around(dp2_centre, 50), "DP-2"},
        {"Primary screen", std::nullopt, 1, around(dp1_centre, 50), "DP-1"},
        // A game window on the scaled screen, then one on the other, then back.
        {"Active window", QRect(2000, 102, 1000, 800), 1, around({2500, 502}, 50), "DP-2"},
        {"Active window", QRect(100, 200, 800, 600), 6, around({500, 500}, 200), "DP-1"},
        {"Active window", QRect(2000, 102, 1000, 800), 6, around({2500, 502}, 200), "DP-2"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.choice) + " slot " + std::to_string(s.slot));
        if (menu->currentText() != QString::fromUtf8(s.choice))
            choose(*menu, QString::fromUtf8(s.choice));
        if (s.game_window) h.active_window->set_window(s.game_window);
        h.app->change_skin(s.slot);
        settle();
        EXPECT_EQ(native_rect(h), s.target);
        EXPECT_EQ(h.effects->last_placed, s.target);
        EXPECT_EQ(h.app->crosshair().window().device_geometry(), s.target);
        ASSERT_NE(h.app->crosshair().window().screen(), nullptr);
        EXPECT_EQ(h.app->crosshair().window().screen()->name(), QString::fromUtf8(s.screen));
        EXPECT_EQ(h.app->crosshair().window().frame().devicePixelRatio(),
                  h.app->crosshair().window().devicePixelRatioF());
        expect_one_to_one(h.app->crosshair().window());
    }
}

TEST(MixedScales, APixelThatLogicalPlacesCannotReachIsAskedOfTheSystemExactly) {
    // At 150 % whole logical numbers reach two pixels of three; the platform layer is asked
    // for the exact place (Windows moves the window there), Qt's own place is the nearest.
    AppHarness h;
    QComboBox* menu = centre_menu(h);
    ASSERT_NE(menu, nullptr);
    choose(*menu, QStringLiteral("DP-2"));
    const QRect start = around(dp2_centre, 50);
    for (int dx : {1, 2, 3}) {
        SCOPED_TRACE(dx);
        h.app->nudge_centre(1, 0);
        const QRect want = start.translated(dx, 0);
        EXPECT_EQ(h.effects->last_placed, want);
        const QRect got = native_rect(h);
        EXPECT_EQ(got.size(), want.size());
        EXPECT_LE(std::abs(got.x() - want.x()), 1);
        EXPECT_EQ(got.y(), want.y());
        expect_one_to_one(h.app->crosshair().window());
    }
}

TEST(MixedScales, AChangeOfScaleKeepsThePlaceAndTheSkinsPixels) {
    DpiGuard restore;
    AppHarness h(config_of({{"Default", live_with({1, 6}, {6})}}));
    QComboBox* menu = centre_menu(h);
    ASSERT_NE(menu, nullptr);

    struct Step {
        const char* choice;
        const char* screen;
        int dpi;
        QPoint centre;
        qreal ratio;
    };
    const Step steps[] = {
        {"DP-2", "DP-2", 120, dp2_centre, 1.25},
        {"DP-2", "DP-2", 144, dp2_centre, 1.5},
        {"Primary screen", "DP-1", 144, dp1_centre, 1.5},
        {"Primary screen", "DP-1", 96, dp1_centre, 1.0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.screen) + " at " + std::to_string(s.dpi));
        if (menu->currentText() != QString::fromUtf8(s.choice))
            choose(*menu, QString::fromUtf8(s.choice));
        for (SlotNumber slot : {1, 6}) {
            // The skin is shown first, then the scale changes under it.
            h.app->change_skin(slot);
            settle();
            set_dpi(QString::fromUtf8(s.screen), s.dpi);
            SCOPED_TRACE(slot);
            const QRect target = around(s.centre, slot == 6 ? 200 : 50);
            EXPECT_EQ(h.app->crosshair().window().devicePixelRatioF(), s.ratio);
            EXPECT_EQ(native_rect(h), target);
            EXPECT_EQ(h.app->crosshair().window().frame().devicePixelRatio(), s.ratio);
            expect_one_to_one(h.app->crosshair().window());
        }
    }
}

TEST(MixedScales, AfterAResumeOrADisplayChangeTheOverlayIsPlacedAgain) {
    AppHarness h;
    QComboBox* menu = centre_menu(h);
    ASSERT_NE(menu, nullptr);
    choose(*menu, QStringLiteral("DP-2"));
    const QRect target = around(dp2_centre, 50);
    ASSERT_EQ(native_rect(h), target);
    // The system put the window somewhere else meanwhile, as a display change may.
    h.app->crosshair().window().windowHandle()->setGeometry(QRect(2000, 10, 40, 40));
    settle();
    ASSERT_NE(native_rect(h), target);
    h.effects->last_placed = QRect();

    h.effects->restore();
    settle();
    EXPECT_EQ(native_rect(h), target);
    EXPECT_EQ(h.effects->last_placed, target);
    expect_one_to_one(h.app->crosshair().window());
}

}  // namespace
}  // namespace trelvo::test
