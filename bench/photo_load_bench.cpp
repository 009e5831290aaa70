// Adding the largest photo the studio accepts (8192 × 8192) in each PNG pixel format, through
// "+ Add Photo" of the real studio window on the offscreen platform, each in a fresh process:
// the peak memory over the program's idle memory, beside the 512 MiB budget, and how long the
// window stops answering after the file is chosen, beside the 100 ms budget.
//
//   photo_load_bench
#include <png.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "platform/fake/fake_window_effects.h"
#include "queued_pictures.h"
#include "studio/layer.h"
#include "studio/studio_window.h"

namespace trelvo {
namespace {

constexpr int side = 8192;
constexpr double memory_budget_mib = 512, answer_budget_ms = 100;

struct Format {
    const char* name;
    int bit_depth;
    int colour_type;
    int channels;
};

const Format formats[] = {
    {"8-bit RGBA", 8, PNG_COLOR_TYPE_RGB_ALPHA, 4},
    {"16-bit RGBA", 16, PNG_COLOR_TYPE_RGB_ALPHA, 4},
    {"palette", 8, PNG_COLOR_TYPE_PALETTE, 1},
    {"grey", 8, PNG_COLOR_TYPE_GRAY, 1},
};

/// Smooth gradients with a checker, written row by row so that the writer itself stays small.
bool write_photo(const QString& path, const Format& f) {
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out) return false;
    const int bytes = f.bit_depth / 8;
    std::vector<png_byte> row(std::size_t(side) * f.channels * bytes);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, side, side, f.bit_depth, f.colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = {png_byte(i), png_byte(255 - i), png_byte(i / 2)};
    if (f.colour_type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            for (int c = 0; c < f.channels; ++c) {
                const int v = c == 3 ? 255 - (x + y) / 64
                                     : ((x * (c + 1) + y) / 32 + (x / 512 ^ y / 512) * 40) % 256;
                png_byte* p = &row[(std::size_t(x) * f.channels + c) * bytes];
                p[0] = png_byte(v);
                if (bytes == 2) p[1] = png_byte(x);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
}

qint64 status_kib(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ')[0].toLongLong();
    return -1;
}

/// Answers the file dialog and notes when it did: the moment the player chose the file.
class TimedChoice final : public QueuedPictures {
public:
    using QueuedPictures::QueuedPictures;
    QElapsedTimer chosen;
    std::optional<QString> open_file(QWidget* parent, const QString& filter) override {
        chosen.start();
        return QueuedPictures::open_file(parent, filter);
    }
};

/// In a process of its own: the program idle with the studio open, then the photo added.
/// Prints "peak_mib answer_ms longest_gap_ms shown_ms layers".
int measure_one(const QString& photo) {
    int argc = 1;
    char name[] = "photo_load_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ControlWindow root;
    auto owned = std::make_unique<TimedChoice>(std::deque<QString>{photo});
    TimedChoice* dialogs = owned.get();
    QTemporaryDir dir;
    CrosshairApp crosshair(
        root, {std::make_unique<FakeWindowEffects>(), std::move(owned), dir.path(), dir.path()});
    root.show();
    crosshair.open_crosshair_studio(6);
    auto* studio = root.findChild<StudioWindow*>();
    QPushButton* add = nullptr;
    for (auto* b : studio->findChildren<QPushButton*>())
        if (b->text() == "+ Add Photo") add = b;
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    const qint64 idle_kib = status_kib("VmRSS:");
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) return 2;
    clear.close();

    double answer_ms = -1, longest_gap_ms = 0, shown_ms = -1;
    QElapsedTimer gap;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest_gap_ms = std::max(longest_gap_ms, gap.nsecsElapsed() / 1e6);
        gap.restart();
        if (shown_ms < 0 && !studio->loading() && !studio->resizing() &&
            !studio->layers().empty()) {
            shown_ms = dialogs->chosen.nsecsElapsed() / 1e6;
            QCoreApplication::quit();
        }
    });
    QTimer::singleShot(0, [&] {
        add->click();
        answer_ms = dialogs->chosen.nsecsElapsed() / 1e6;
        gap.start();
        ticker.start();
    });
    QTimer::singleShot(120000, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    const double peak_mib = (status_kib("VmHWM:") - idle_kib) / 1024.0;
    std::printf("%.1f %.1f %.1f %.1f %zu\n", peak_mib, answer_ms, longest_gap_ms, shown_ms,
                studio->layers().layers().size());
    return 0;
}

int run() {
    QTemporaryDir dir;
    std::printf("the largest photo the studio accepts, %dx%d, added through \"+ Add Photo\"\n",
                side, side);
    std::printf("%-12s %9s  %14s  %16s  %14s  %12s\n", "format", "file", "peak over idle",
                "chosen->answering", "longest stall", "layer shown");
    int status = 0;
    for (const Format& f : formats) {
        const QString path = dir.filePath(QStringLiteral("photo.png"));
        if (!write_photo(path, f)) return 1;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), path});
        child.waitForFinished(300000);
        const QList<QByteArray> v = child.readAllStandardOutput().simplified().split(' ');
        if (child.exitCode() != 0 || v.size() != 5 || v[4] != "1") {
            std::printf("%-12s the photo did not load (%s)\n", f.name,
                        child.readAllStandardError().constData());
            status = 1;
            continue;
        }
        std::printf("%-12s %6.1f MB  %9.0f MiB  %13.0f ms  %11.0f ms  %9.0f ms\n", f.name,
                    QFile(path).size() / 1e6, v[0].toDouble(), v[1].toDouble(), v[2].toDouble(),
                    v[3].toDouble());
        QFile::remove(path);
    }
    std::printf(
        "budgets: peak over idle <= %.0f MiB; chosen->answering and every stall <= %.0f ms\n",
        memory_budget_mib, answer_budget_ms);
    return status;
}

}  // namespace
}  // namespace trelvo

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--one")
        return trelvo::measure_one(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    return trelvo::run();
}
