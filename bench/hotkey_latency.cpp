// Latency from a bound key pressed in another program to the overlay showing the new slot, as
// the X server shows it: the overlay's size as the server's events report it, and its centre
// pixel read back. Run on a display of its own:
//
//   tests/x11/run_under_xvfb.sh 1920x1080 -- build-test/bench/hotkey_latency
//
// Printed: p50 and p99 over 200 presses until the pixel was read back, beside the budget; and
// when the server had shown it. The server announces each change of the window (its size, its
// shape, and the first drawing after the damage is taken away between presses) with an event as
// it makes it; once the pixel read back shows the new slot and no event came in with the
// reply, the last event taken is when, and the read-back only the proof. Fails only when a
// press never showed.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "focused_window.h"
#include "latency_stats.h"
#include "overlay/crosshair.h"
#include "overlay/overlay_window.h"
#include "overlay_watch.h"
#include "platform/latency_trace.h"
#include "platform/window_effects.h"
#include "profiles/profile_session.h"
#include "test_profiles.h"
#include "trace_split.h"
#include "ui/dialogs.h"
#include "ui/theme.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;
using trelvo::test::FocusedWindow;

constexpr int presses = 200;
// A frame at 360 Hz is 2.8 ms.
constexpr double budget_p50_ms = 1.0, budget_p99_ms = 3.0;
constexpr auto give_up = std::chrono::seconds(2);

struct Look {
    int side;
    unsigned long centre;  // 0xRRGGBB
};

/// Whether the server shows the overlay at side × side around the screen's centre, with the
/// given centre pixel: its size as the watch's events report it, its pixel read back.
bool shows(const trelvo::bench::OverlayWatch& watch, const Look& look) {
    if (watch.width() != look.side || watch.height() != look.side) return false;
    Display* dpy = watch.display();
    const int cx = DisplayWidth(dpy, DefaultScreen(dpy)) / 2;
    const int cy = DisplayHeight(dpy, DefaultScreen(dpy)) / 2;
    XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), cx, cy, 1, 1, AllPlanes, ZPixmap);
    if (!img) return false;
    const unsigned long pixel = XGetPixel(img, 0, 0) & 0xFFFFFF;
    XDestroyImage(img);
    return pixel == look.centre;
}

/// The reference on the same server and load: a press until the focused window of another
/// connection receives it, with no part of the program involved.
std::vector<double> measure_reference(FocusedWindow& game) {
    std::vector<double> ms;
    for (int i = 0; i < presses; ++i) {
        const auto start = Clock::now();
        game.tap("9");
        if (!game.received("9")) return {};
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ms;
}

/// Presses alternately "6" (a custom slot: 200 pixels, white centre) and "1" (50, green) in a
/// focused window of another connection; the milliseconds until each was read back, or nothing.
/// press_ns gets when each was sent, shown_ms when the server's events had announced it.
std::vector<double> measure(FocusedWindow& game, Window overlay,
                            std::vector<std::int64_t>& press_ns, std::vector<double>& shown_ms) {
    std::vector<double> ms;
    trelvo::bench::OverlayWatch watch(overlay);
    if (!game.ready() || !watch.ready()) return ms;
    watch.rearm();
    const Look slot6{200, 0xFFFFFF}, slot1{50, 0x00FF00};
    for (int i = 0; i < presses; ++i) {
        const bool custom = i % 2 == 0;
        const auto start = Clock::now();
        press_ns.push_back(trelvo::trace::now_ns());
        game.tap(custom ? "6" : "1");
        if (!watch.wait_until([&] { return shows(watch, custom ? slot6 : slot1); },
                              start + give_up))
            return {};
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // An event that came with the reply may be the change itself: then only the reply
        // bounds it.
        shown_ms.push_back(watch.events_waiting()
                               ? ms.back()
                               : double(watch.last_event_ns() - press_ns.back()) / 1e6);
        // Idle between presses, as between weapon changes: the server and the program too.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        watch.rearm();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ms;
}

using trelvo::bench::percentile;

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    trelvo::apply_dark_theme(app);
    app.setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    {
        QFile config(dir.filePath(QStringLiteral("trelvo_config.json")));
        config.open(QIODevice::WriteOnly);
        config.write(trelvo::test::config_of(
            {{"Default", trelvo::test::live_with({1, 2, 3, 4, 5, 6}, {6})}}));
    }
    trelvo::ControlWindow root;
    trelvo::CrosshairApp crosshair(root, {.effects = trelvo::make_window_effects(),
                                          .dialogs = trelvo::make_qt_dialogs(),
                                          .app_dir = dir.path(),
                                          .resource_dir = trelvo::default_resource_dir(),
                                          .hook = trelvo::make_keyboard_hook()});
    root.move(0, 0);
    root.show();
    const Window overlay = crosshair.crosshair().window().winId();

    std::vector<double> ms, reference, shown_ms;
    std::vector<std::int64_t> press_ns;
    std::vector<trelvo::trace::Mark> marks;
    std::thread presser([&] {
        // The program is up and drawing before the first press.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        FocusedWindow game;
        trelvo::trace::start(presses * 16);
        ms = measure(game, overlay, press_ns, shown_ms);
        marks = trelvo::trace::stop();
        // Its presses are still queued for it; the reference starts with an empty queue.
        while (game.received("6", 0) || game.received("1", 0)) {
        }
        reference = measure_reference(game);
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    presser.join();

    if (ms.size() != presses || reference.size() != presses) {
        std::fprintf(stderr, "hotkey_latency: a press never showed on the server\n");
        return 1;
    }
    const double p50 = percentile(ms, 50), p99 = percentile(ms, 99);
    std::printf("bound key pressed -> overlay shows the new slot on the X server, %d presses\n",
                presses);
    std::printf(
        "  read back, its centre pixel: p50 %.2f ms   p99 %.2f ms   max %.2f ms   "
        "budget p50 <= %.0f ms, p99 <= %.0f ms: %s\n",
        p50, p99, *std::max_element(ms.begin(), ms.end()), budget_p50_ms, budget_p99_ms,
        p50 <= budget_p50_ms && p99 <= budget_p99_ms ? "within" : "OVER");
    std::printf("  as the server's events announced it: p50 %.2f ms   p99 %.2f ms   max %.2f ms\n",
                percentile(shown_ms, 50), percentile(shown_ms, 99),
                *std::max_element(shown_ms.begin(), shown_ms.end()));
    std::printf(
        "  reference, the same press reaching the focused window: p50 %.2f ms   p99 %.2f ms\n",
        percentile(reference, 50), percentile(reference, 99));
    trelvo::bench::print_trace_split(marks, press_ns, ms);
    return 0;
}
