// Watches the screen for the program's overlay, as another X client would.
//
//   overlay_probe launch PROGRAM [ARGS...]  starts PROGRAM, prints the milliseconds from its
//                                           start to the first overlay frame on screen, then
//                                           stops it
//   overlay_probe wait                      returns once the overlay's frame and the control
//                                           window are on screen
//   overlay_probe game X Y WIDTH HEIGHT     maps a window there and makes it the active one,
//                                           as a windowed game whose WM_CLASS is "benchgame";
//                                           prints "ready" once the crosshair shows on its
//                                           centre, then stays until ended
//
// The first frame is there when the screen's centre pixel, the centre of the starting
// crosshair, reads #00FF00 from the root window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto timeout = std::chrono::seconds(10);
constexpr unsigned long green = 0x00FF00;
const char* const control_title = "Trelvo Crosshair";

unsigned long pixel_at(Display* dpy, int x, int y) {
    XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return value & 0xFFFFFF;  // a 24-bit TrueColor screen, as Xvfb's
}

unsigned long centre_pixel(Display* dpy) {
    const int screen = DefaultScreen(dpy);
    return pixel_at(dpy, DisplayWidth(dpy, screen) / 2, DisplayHeight(dpy, screen) / 2);
}

// Blocks until the connection has input or the wait ends; false when nothing came.
bool wait_for_input(Display* dpy, int wait_ms) {
    if (XPending(dpy)) return true;
    pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
    return poll(&fd, 1, wait_ms) > 0;
}

// Takes queued events; true when one of them mapped a window.
bool took_a_map(Display* dpy) {
    bool mapped = false;
    while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        mapped |= ev.type == MapNotify;
    }
    return mapped;
}

// Until a window is mapped there is nothing to read; after that the frame is painted within
// moments, so the pixel is read again and again.
bool wait_for_frame(Display* dpy, Clock::time_point deadline) {
    bool any_mapped = false;
    while (Clock::now() < deadline) {
        if (!any_mapped) {
            if (wait_for_input(dpy, 50)) any_mapped = took_a_map(dpy);
            continue;
        }
        if (centre_pixel(dpy) == green) return true;
        took_a_map(dpy);
        usleep(200);  // leaves the server and the program the processor between reads
    }
    return false;
}

bool has_title(Display* dpy, Window w, const char* title) {
    char* name = nullptr;
    const bool same = XFetchName(dpy, w, &name) && name && std::strcmp(name, title) == 0;
    if (name) XFree(name);
    return same;
}

// The window manager frames the control window, so it is looked for one level down as well.
bool titled_window_viewable(Display* dpy, Window parent, const char* title, int depth) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, parent, &root, &up, &children, &count)) return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
        found = has_title(dpy, children[i], title) ||
                (depth > 0 && titled_window_viewable(dpy, children[i], title, depth - 1));
    }
    if (children) XFree(children);
    return found;
}

pid_t start(char** argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv);
        std::perror(argv[0]);
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

int launch(Display* dpy, char** argv) {
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, True);
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = start(argv);
    if (pid < 0) return 1;
    const bool shown = wait_for_frame(dpy, t0 + timeout);
    const Clock::time_point t1 = Clock::now();
    stop(pid);
    if (!shown) {
        std::fprintf(stderr, "overlay_probe: no overlay frame within %lld s\n",
                     static_cast<long long>(timeout.count()));
        return 1;
    }
    std::printf("%.1f\n", std::chrono::duration<double, std::milli>(t1 - t0).count());
    return 0;
}

int wait_shown(Display* dpy) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (centre_pixel(dpy) == green &&
            titled_window_viewable(dpy, DefaultRootWindow(dpy), control_title, 1))
            return 0;
        usleep(10'000);
    }
    std::fprintf(stderr, "overlay_probe: the program's windows did not show\n");
    return 1;
}

bool mapped(Display* dpy, Window w, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        if (!wait_for_input(dpy, 50)) continue;
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == MapNotify && ev.xmap.window == w) return true;
    }
    return false;
}

int play_game(Display* dpy, int x, int y, int width, int height) {
    const int screen = DefaultScreen(dpy);
    const Window w =
        XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), x, y, unsigned(width), unsigned(height), 0,
                            BlackPixel(dpy, screen), WhitePixel(dpy, screen));
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = width;
    hints.height = height;
    XSetWMNormalHints(dpy, w, &hints);
    XStoreName(dpy, w, "windowed game");
    char instance[] = "benchgame", class_name[] = "BenchGame";
    XClassHint hint{instance, class_name};
    XSetClassHint(dpy, w, &hint);
    XSelectInput(dpy, w, StructureNotifyMask);
    XMapWindow(dpy, w);
    const Clock::time_point deadline = Clock::now() + timeout;
    if (!mapped(dpy, w, deadline)) {
        std::fprintf(stderr, "overlay_probe: the game window was not mapped\n");
        return 1;
    }
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2;  // from a pager: the window manager does as asked
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSync(dpy, False);
    // The window manager may have placed it elsewhere: its centre is asked of the server.
    while (Clock::now() < deadline) {
        int cx = 0, cy = 0;
        Window child = 0;
        XWindowAttributes a{};
        if (XGetWindowAttributes(dpy, w, &a) &&
            XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), a.width / 2, a.height / 2, &cx,
                                  &cy, &child) &&
            pixel_at(dpy, cx, cy) == green) {
            std::printf("ready\n");
            std::fflush(stdout);
            for (;;) pause();
        }
        usleep(10'000);
    }
    std::fprintf(stderr, "overlay_probe: the crosshair did not come onto the game window\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "launch" && argc > 2) || (mode == "wait" && argc == 2) ||
          (mode == "game" && argc == 6))) {
        std::fprintf(stderr,
                     "usage: %s launch PROGRAM [ARGS...] | %s wait | %s game X Y WIDTH HEIGHT\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "overlay_probe: cannot open display\n");
        return 1;
    }
    const int status = mode == "launch" ? launch(dpy, argv + 2)
                       : mode == "wait" ? wait_shown(dpy)
                                        : play_game(dpy, std::atoi(argv[2]), std::atoi(argv[3]),
                                                    std::atoi(argv[4]), std::atoi(argv[5]));
    XCloseDisplay(dpy);
    return status;
}
