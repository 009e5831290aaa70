// Writes the whole X screen, as the root window shows it, to a PNG file.
//
//   x11_screenshot [--settled] OUT.png
//
// With --settled it first waits, for at most five seconds, until two grabs a tenth of a second
// apart are the same, so that windows still being painted are caught finished.
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>

namespace {

QImage grab_screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

QImage grab_settled() {
    QDeadlineTimer deadline(5000);
    QImage last = grab_screen();
    while (!deadline.hasExpired()) {
        QThread::msleep(100);
        QImage next = grab_screen();
        if (next == last) return next;
        last = std::move(next);
    }
    return last;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const bool settled = argc == 3 && QByteArray(argv[1]) == "--settled";
    if (argc != 2 && !settled) {
        std::fprintf(stderr, "usage: %s [--settled] OUT.png\n", argv[0]);
        return 2;
    }
    const QImage shot = settled ? grab_settled() : grab_screen();
    return shot.save(QString::fromLocal8Bit(argv[argc - 1])) ? 0 : 1;
}
