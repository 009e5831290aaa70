// Latency under Wine from a bound key typed on the X server to the Windows program's overlay
// showing the new slot, beside the same kind of press reaching a Wine window (the key sink,
// whose window procedure writes each key to its log at once). Both are seen from outside: the
// overlay's X window configured to the new slot's size on the X server's events, the sink's
// log written as inotify reports it. Run by
// bench/wine_input_bench.sh, with the program's zip and the sink:
//
//   TRELVO_WINDOWS_ZIP=... TRELVO_KEY_SINK=... WINEPREFIX=... wine_hotkey_latency
//
// Wine's figures are not Windows': the reference carries Wine's own path from the X server to
// a window procedure, which Windows does not have, and the program's share is what the bound
// key takes beyond it. Fails only when a press never showed.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "latency_stats.h"
#include "x11_client.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using Clock = std::chrono::steady_clock;
using trelvo::test::X11Client;
using trelvo::test::XWindow;

constexpr int presses = 100;
constexpr auto give_up = std::chrono::seconds(3);

QByteArray config_text() {
    QImage img(200, 200, QImage::Format_RGBA8888);
    img.fill(QColor(0x20, 0x40, 0xff));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return "{\"current_profile\": \"Wine\", \"profiles\": {\"Wine\": {\"active_slots\": "
           "[1, 2, 3, 4, 5, 6], \"keybinds\": {\"1\": \"1\", \"6\": \"6\"}, \"color\": "
           "\"#ff0000\", \"images\": {\"6\": \"" +
           png.toBase64() + "\"}}}}";
}

QProcess* start_wine(const QStringList& args) {
    auto* p = new QProcess;
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(QStringLiteral("wine"), args);
    return p;
}

std::optional<XWindow> wait_named(X11Client& client, const char* name, int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        if (auto w = client.find_named(name); w && client.is_viewable(*w)) return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

/// Taps the key of keysym on the server and waits for an event that done() accepts; the
/// milliseconds from the press to that event, or none.
template <typename Done>
std::optional<double> tap_until(Display* dpy, const char* keysym, Done done) {
    const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(keysym));
    while (XPending(dpy)) {
        XEvent stale;
        XNextEvent(dpy, &stale);
    }
    const auto start = Clock::now();
    XTestFakeKeyEvent(dpy, code, True, 0);
    XTestFakeKeyEvent(dpy, code, False, 0);
    XFlush(dpy);
    while (Clock::now() - start < give_up) {
        if (!XPending(dpy)) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            continue;
        }
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (done(ev))
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    return std::nullopt;
}

/// Taps the key of keysym and waits until the file watched by notify is written to.
std::optional<double> tap_until_written(Display* dpy, const char* keysym, int notify) {
    char events[4096];
    while (read(notify, events, sizeof events) > 0) {
    }
    const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(keysym));
    const auto start = Clock::now();
    XTestFakeKeyEvent(dpy, code, True, 0);
    XTestFakeKeyEvent(dpy, code, False, 0);
    XFlush(dpy);
    pollfd fd{notify, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(std::chrono::milliseconds(give_up).count())) != 1)
        return std::nullopt;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void print(const char* what, const std::vector<double>& ms) {
    std::printf("%-44s p50 %6.2f ms  p99 %6.2f ms  (%zu presses)\n", what,
                trelvo::bench::percentile(ms, 50), trelvo::bench::percentile(ms, 99), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    X11Client client;
    if (!client.connected()) return 2;
    QTemporaryDir folder;
    if (QProcess::execute(QStringLiteral("unzip"),
                          {QStringLiteral("-q"), qEnvironmentVariable("TRELVO_WINDOWS_ZIP"),
                           QStringLiteral("-d"), folder.path()}) != 0)
        return 2;
    const QString dir = QDir(folder.path()).filePath(QStringLiteral("trelvo-crosshair"));
    QFile config(QDir(dir).filePath(QStringLiteral("trelvo_config.json")));
    config.open(QIODevice::WriteOnly);
    config.write(config_text());
    config.close();

    std::unique_ptr<QProcess> program(
        start_wine({QDir(dir).filePath(QStringLiteral("trelvo_crosshair.exe"))}));
    // The control window takes the focus when it maps: the game is clicked only after that.
    const auto overlay = wait_named(client, "Trelvo Crosshair Overlay", 90);
    if (!overlay || !wait_named(client, "Trelvo Crosshair", 30)) {
        std::printf("the program's windows never showed\n");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const QString log = QDir(folder.path()).filePath(QStringLiteral("keys.txt"));
    std::unique_ptr<QProcess> sink(start_wine(
        {qEnvironmentVariable("TRELVO_KEY_SINK"), QStringLiteral("1300"), QStringLiteral("100"),
         QStringLiteral("Z:") + QString(log).replace('/', '\\')}));
    const auto sink_window = wait_named(client, "Key Sink", 30);
    if (!sink_window) {
        std::printf("the key sink never showed\n");
        return 1;
    }
    client.click(client.geometry(*sink_window)->center());
    // The sink writes "focus" once the click has given it the keyboard.
    const auto focus_by = Clock::now() + std::chrono::seconds(15);
    for (;;) {
        QFile f(log);
        if (f.open(QIODevice::ReadOnly) && f.readAll().split('\n').contains("focus")) break;
        if (Clock::now() > focus_by) {
            std::printf("the key sink never got the focus\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Wine gives the Win32 focus before the X server's.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    Display* dpy = XOpenDisplay(nullptr);
    XSelectInput(dpy, *overlay, StructureNotifyMask);
    const int notify = inotify_init1(IN_NONBLOCK);
    inotify_add_watch(notify, QFile::encodeName(log).constData(), IN_MODIFY);
    const auto sized = [&](int side) {
        return [&, side](const XEvent& ev) {
            return ev.type == ConfigureNotify && ev.xconfigure.window == *overlay &&
                   ev.xconfigure.width == side;
        };
    };

    std::vector<double> bound, reference;
    int lost = 0;
    for (int i = 0; i < presses; ++i) {
        for (auto [key, side] : {std::pair{"6", 200}, std::pair{"1", 50}}) {
            if (auto ms = tap_until(dpy, key, sized(side)))
                bound.push_back(*ms);
            else
                std::printf("press %d of \"%s\" never showed\n", ++lost, key);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        if (auto ms = tap_until_written(dpy, "9", notify))
            reference.push_back(*ms);
        else
            std::printf("the sink never wrote a key\n");
        std::fflush(stdout);
        if (lost > 5) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::printf("== under %s: a bound key on the X server until the overlay shows it\n",
                qPrintable(QString::fromLocal8Bit(qgetenv("WINE_VERSION"))));
    if (!bound.empty()) print("bound key -> overlay's X window resized", bound);
    if (!reference.empty()) print("reference: the press reaching a Wine window", reference);
    if (!bound.empty() && !reference.empty())
        std::printf(
            "the program's share at p50: %.2f ms\n",
            trelvo::bench::percentile(bound, 50) - trelvo::bench::percentile(reference, 50));
    XCloseDisplay(dpy);
    sink->kill();
    program->kill();
    sink->waitForFinished(5000);
    program->waitForFinished(5000);
    if (lost) std::printf("%d presses never showed\n", lost);
    return lost || bound.empty() ? 1 : 0;
}
