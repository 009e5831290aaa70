// Latency from the right button pressed in another program to the crosshair gone from the
// screen, with "Hold right mouse button" set: the overlay's map state as the X server reports
// it. Run on a display of its own:
//
//   tests/x11/run_under_xvfb.sh 1920x1080 -- build-test/bench/aim_latency
//
// Prints p50 and p99 over 200 presses beside the budget; fails only when a press never hid the
// crosshair or a release never brought it back.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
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
#include "trace_split.h"
#include "ui/dialogs.h"
#include "ui/theme.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using Clock = std::chrono::steady_clock;
using trelvo::bench::percentile;

constexpr int presses = 200;
constexpr double budget_p99_ms = 8.0;
constexpr auto give_up = std::chrono::seconds(2);
constexpr unsigned right_button = 3;

/// Right presses over the focused window of another connection; the milliseconds until each
/// unmapped the overlay, or nothing when one never did. press_ns gets when each was sent.
std::vector<double> measure(const trelvo::test::FocusedWindow& game, Window overlay,
                            std::vector<std::int64_t>& press_ns) {
    std::vector<double> ms;
    trelvo::bench::OverlayWatch watch(overlay);
    Display* dpy = watch.display();
    if (!game.ready() || !watch.ready()) return ms;
    // The pointer over the game, away from the crosshair, as a player aims.
    XWarpPointer(dpy, None, game.window(), 0, 0, 0, 0, 20, 20);
    XSync(dpy, False);
    const auto hidden = [&] { return !watch.mapped(); };
    const auto shown = [&] { return watch.mapped(); };
    for (int i = 0; i < presses; ++i) {
        auto start = Clock::now();
        press_ns.push_back(trelvo::trace::now_ns());
        XTestFakeButtonEvent(dpy, right_button, True, CurrentTime);
        XFlush(dpy);
        if (!watch.wait_until(hidden, start + give_up)) break;
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        start = Clock::now();
        press_ns.push_back(trelvo::trace::now_ns());
        XTestFakeButtonEvent(dpy, right_button, False, CurrentTime);
        XFlush(dpy);
        if (!watch.wait_until(shown, start + give_up)) {
            ms.clear();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ms;
}

/// The reference on the same server and load: a right press until the focused window of
/// another connection receives it, with no part of the program involved.
std::vector<double> measure_reference(trelvo::test::FocusedWindow& game) {
    std::vector<double> ms;
    for (int i = 0; i < presses; ++i) {
        const auto start = Clock::now();
        game.button(right_button, true);
        if (!game.received_button(right_button)) return {};
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        game.button(right_button, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    trelvo::apply_dark_theme(app);
    app.setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    {
        QFile settings(dir.filePath(QStringLiteral("trelvo_settings.json")));
        settings.open(QIODevice::WriteOnly);
        settings.write(R"({"hide_while_aiming": "hold"})");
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

    std::vector<double> ms, reference;
    std::vector<std::int64_t> press_ns;
    std::vector<trelvo::trace::Mark> marks;
    std::thread presser([&] {
        trelvo::test::FocusedWindow game;
        // The program has seen the game take the focus (Qt tells of it after a short delay).
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        trelvo::trace::start(presses * 2 * 16);
        ms = measure(game, overlay, press_ns);
        marks = trelvo::trace::stop();
        // The presses the game got meanwhile are still queued for it.
        while (game.received_button(right_button, 0)) {
        }
        reference = measure_reference(game);
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    presser.join();

    if (ms.size() != presses || reference.size() != presses) {
        std::fprintf(stderr,
                     "aim_latency: a press never hid the crosshair (or a release never "
                     "showed it)\n");
        return 1;
    }
    const double p50 = percentile(ms, 50), p99 = percentile(ms, 99);
    std::printf("right button pressed -> overlay unmapped on the X server, %d presses\n", presses);
    std::printf("  p50 %.2f ms   p99 %.2f ms   max %.2f ms   budget p99 <= %.0f ms: %s\n", p50, p99,
                *std::max_element(ms.begin(), ms.end()), budget_p99_ms,
                p99 <= budget_p99_ms ? "within" : "OVER");
    std::printf(
        "  reference, the same press reaching the focused window: p50 %.2f ms   p99 %.2f ms\n",
        percentile(reference, 50), percentile(reference, 99));
    // Presses only: each release that follows one is its own press in the trace.
    std::vector<std::int64_t> presses_only;
    std::vector<trelvo::trace::Mark> press_marks;
    for (std::size_t i = 0; i < press_ns.size(); i += 2) presses_only.push_back(press_ns[i]);
    for (const auto& m : marks) {
        const auto after = std::upper_bound(press_ns.begin(), press_ns.end(), m.ns);
        if (after != press_ns.begin() && (after - press_ns.begin() - 1) % 2 == 0)
            press_marks.push_back(m);
    }
    trelvo::bench::print_trace_split(press_marks, presses_only, ms);
    return 0;
}
