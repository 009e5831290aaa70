// Adding the largest photo the studio accepts (8192 × 8192) in each PNG pixel format, through
// "+ Add Photo" of the real studio window on the offscreen platform, each in a fresh process:
// the peak memory over the program's idle memory, beside the 512 MiB budget, and how long the
// window stops answering after the file is chosen, beside the 100 ms budget. Then the import of
// an exchange file holding the largest picture a profile takes: the window's answer, and the CPU
// time beside the 2 s budget.
//
//   photo_load_bench
#include <png.h>
#include <sys/resource.h>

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
#include "overlay/crosshair.h"
#include "platform/fake/fake_window_effects.h"
#include "profiles/profile_session.h"
#include "queued_pictures.h"
#include "studio/layer.h"
#include "studio/studio_window.h"

namespace trelvo {
namespace {

// The largest side, in pixels, that the studio accepts; every photo in the first table is this
// square.
constexpr int side = 8192;
// Printed beside the measurements only; nothing here fails a run that goes over them.
constexpr double memory_budget_mib = 512, answer_budget_ms = 100;

// One PNG pixel format: bit_depth is per sample and channels is per pixel, so bit_depth / 8 *
// channels gives the bytes per pixel.
struct Format {
    const char* name;
    int bit_depth;
    int colour_type;
    int channels;
    bool noise =
        false;  // incompressible: the largest file for the pixels, bytes and pixels at once
};

// The first table's rows, in order; formats[0] and formats[1] are also reused by the import cases.
const Format formats[] = {
    {"8-bit RGBA", 8, PNG_COLOR_TYPE_RGB_ALPHA, 4},
    {"16-bit RGBA", 16, PNG_COLOR_TYPE_RGB_ALPHA, 4},
    {"palette", 8, PNG_COLOR_TYPE_PALETTE, 1},
    {"grey", 8, PNG_COLOR_TYPE_GRAY, 1},
    {"16-bit grey, noise", 16, PNG_COLOR_TYPE_GRAY, 1, true},
};

/// Smooth gradients with a checker, written row by row so that the writer itself stays small.
/// flat: bands that compress to almost nothing; noise_rows: that many rows of noise on top.
bool write_photo(const QString& path, const Format& f, int side = trelvo::side, bool flat = false,
                 int noise_rows = 0) {
    // Writes the PNG with libpng row by row, so only one row of samples is ever held in memory.
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out) return false;
    const int bytes = f.bit_depth / 8;
    // One row of samples; for 16-bit RGBA at side 8192 that is 8192 * 4 * 2 = 65536 bytes.
    std::vector<png_byte> row(std::size_t(side) * f.channels * bytes);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any error after this point, so the write struct is freed and the
    // file closed before returning false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    // Flat pictures get the strongest compression so they fit in small exchange files; the big
    // photos use level 1, which is faster to write.
    png_set_compression_level(png, flat ? 9 : 1);
    png_set_IHDR(png, info, side, side, f.bit_depth, f.colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    // All 256 palette entries are set, because every byte value written into a palette row is used
    // directly as an index.
    for (int i = 0; i < 256; ++i) palette[i] = {png_byte(i), png_byte(255 - i), png_byte(i / 2)};
    if (f.colour_type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 256);
    // Whenever noise is written, only the None filter is used, for the whole picture.
    if (f.noise || noise_rows > 0) png_set_filter(png, 0, PNG_FILTER_NONE);
    png_write_info(png, info);
    // A fixed seed, so each run writes the same noise and the same file.
    quint32 noise = 12345;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            for (int c = 0; c < f.channels; ++c) {
                // Alpha fades with x + y: 255 at the top-left corner down to 255 - 16382 / 64 = 0
                // at the bottom-right. The colour channels are gradients plus 40 on alternating
                // 512-pixel squares; for example x = 600, y = 0, c = 0 gives 18 + 40 = 58.
                const int v = c == 3 ? 255 - (x + y) / 64
                                     : ((x * (c + 1) + y) / 32 + (x / 512 ^ y / 512) * 40) % 256;
                png_byte* p = &row[(std::size_t(x) * f.channels + c) * bytes];
                // In flat mode each band of 512 rows holds one value per channel, so the rows
                // repeat and compress to almost nothing.
                p[0] = png_byte(flat ? (y / 512) * 30 + c : v);
                // PNG stores 16-bit samples high byte first, so p[1] is the low byte.
                if (bytes == 2) p[1] = png_byte(flat ? 0 : x);
                if (f.noise || y < noise_rows) {
                    // A linear congruential step; the high bytes are taken because they vary more
                    // than the low ones.
                    noise = noise * 1664525u + 1013904223u;
                    p[0] = png_byte(noise >> 24);
                    if (bytes == 2) p[1] = png_byte(noise >> 16);
                }
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose reports errors from data that was still buffered, so its result decides success.
    return std::fclose(out) == 0;
}

// Reads a kB field from /proc/self/status, for example "VmHWM:  204800 kB" gives 204800; returns
// -1 when the field is absent.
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
    // Started as the dialog hands over the file; every time in the child process is measured from
    // this moment.
    QElapsedTimer chosen;
    // These stay -1 until the prompt or the success message appears, and the parent treats a
    // negative succeeded_ms as a failed import.
    double prompted_ms = -1, succeeded_ms = -1;
    std::optional<QString> open_file(QWidget* parent, const QString& filter) override {
        chosen.start();
        return QueuedPictures::open_file(parent, filter);
    }
    // An import's name prompt takes the proposed name.
    std::optional<QString> ask_text(QWidget*, const QString&, const QString&,
                                    const QString& initial) override {
        prompted_ms = chosen.nsecsElapsed() / 1e6;
        return initial;
    }
    void show_info(QWidget*, const QString&, const QString&) override {
        succeeded_ms = chosen.nsecsElapsed() / 1e6;
    }
};

// User plus system time of the whole process across all its threads, so work moved off the UI
// thread still counts.
double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// In a process of its own: "📥 IMPORT .TRV" with the file, the proposed name accepted.
/// Prints "answer_ms longest_gap_ms prompted_ms succeeded_ms cpu_s".
int measure_import(const QString& trv) {
    // QApplication keeps references to argc and argv, so they must outlive it; both therefore live
    // in this frame.
    int argc = 1;
    char name[] = "photo_load_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ControlWindow root;
    // The dialog hands out this one queued file. Ownership moves into CrosshairApp, and the raw
    // pointer is kept to read the timings.
    auto owned = std::make_unique<TimedChoice>(std::deque<QString>{trv});
    TimedChoice* dialogs = owned.get();
    QTemporaryDir dir;
    CrosshairApp crosshair(
        root, {std::make_unique<FakeWindowEffects>(), std::move(owned), dir.path(), dir.path()});
    root.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    double answer_ms = -1, longest_gap_ms = 0;
    const double cpu_before = cpu_seconds();
    QElapsedTimer gap;
    QTimer ticker;
    // A 2 ms ticker: the longest time between ticks is the longest time the event loop was
    // blocked.
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest_gap_ms = std::max(longest_gap_ms, gap.nsecsElapsed() / 1e6);
        gap.restart();
        if (dialogs->succeeded_ms >= 0) QCoreApplication::quit();
    });
    // Clicking from a zero timer means the click runs inside exec(). answer_ms is how long the
    // click kept the UI thread, counted from when the file was chosen.
    QTimer::singleShot(0, [&] {
        crosshair.control_window().import_button()->click();
        answer_ms = dialogs->chosen.nsecsElapsed() / 1e6;
        gap.start();
        ticker.start();
    });
    // A 120 s guard; if it fires first, succeeded_ms is printed as -1.
    QTimer::singleShot(120000, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    // Five numbers separated by spaces, which run() splits and checks for a count of 5.
    std::printf("%.1f %.1f %.1f %.1f %.2f\n", answer_ms, longest_gap_ms, dialogs->prompted_ms,
                dialogs->succeeded_ms, cpu_seconds() - cpu_before);
    return 0;
}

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
    // Finds the button by its text; if several match, the last one is kept.
    for (auto* b : studio->findChildren<QPushButton*>())
        if (b->text() == "+ Add Photo") add = b;
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // The idle baseline, taken after settling and before the click.
    const qint64 idle_kib = status_kib("VmRSS:");
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs resets the peak resident size, so VmHWM afterwards counts only from
    // here; if this fails, the child exits with 2.
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) return 2;
    clear.close();

    double answer_ms = -1, longest_gap_ms = 0, shown_ms = -1;
    QElapsedTimer gap;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest_gap_ms = std::max(longest_gap_ms, gap.nsecsElapsed() / 1e6);
        gap.restart();
        // A layer counts as shown once loading and resizing have both ended and at least one layer
        // exists; quitting stops the loop at that moment.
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
    // Peak minus idle, converted from kB to MiB; for example (700000 - 200000) / 1024 = 488.3.
    const double peak_mib = (status_kib("VmHWM:") - idle_kib) / 1024.0;
    std::printf("%.1f %.1f %.1f %.1f %zu\n", peak_mib, answer_ms, longest_gap_ms, shown_ms,
                studio->layers().layers().size());
    return 0;
}

int run() {
    QTemporaryDir dir;
    std::printf("the largest photo the studio accepts, %dx%d, added through \"+ Add Photo\"\n",
                side, side);
    std::printf("%-19s %9s  %14s  %16s  %14s  %12s\n", "format", "file", "peak over idle",
                "chosen->answering", "longest stall", "layer shown");
    int status = 0;
    for (const Format& f : formats) {
        // The same path is rewritten for every format and removed after a successful row.
        const QString path = dir.filePath(QStringLiteral("photo.png"));
        if (!write_photo(path, f)) return 1;
        QProcess child;
        // Runs this same binary with --one, so each format's peak memory comes from a fresh
        // process.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), path});
        child.waitForFinished(300000);
        const QList<QByteArray> v = child.readAllStandardOutput().simplified().split(' ');
        if (child.exitCode() != 0 || v.size() != 5 || v[4] != "1") {
            std::printf("%-19s the photo did not load (%s)\n", f.name,
                        child.readAllStandardError().constData());
            status = 1;
            continue;
        }
        // The file column is in MB (1e6 bytes), while the memory column is in MiB.
        std::printf("%-19s %6.1f MB  %9.0f MiB  %13.0f ms  %11.0f ms  %9.0f ms\n", f.name,
                    QFile(path).size() / 1e6, v[0].toDouble(), v[1].toDouble(), v[2].toDouble(),
                    v[3].toDouble());
        QFile::remove(path);
    }
    std::printf(
        "budgets: peak over idle <= %.0f MiB; chosen->answering and every stall <= %.0f ms\n",
        memory_budget_mib, answer_budget_ms);

    // Exchange files of at most 1 MiB that cost the most to import: the largest picture a
    // profile holds, the same with as much noise as the file bound leaves room for, and the
    // most pictures a file holds within the profile's pixel bound.
    std::printf("\nimport through \"\U0001F4E5 IMPORT .TRV\", the proposed name accepted\n");
    std::printf("%-48s %8s  %17s  %13s  %11s  %14s  %6s\n", "exchange file", "file",
                "chosen->answering", "longest stall", "name prompt", "Import Success", "CPU");
    struct ImportCase {
        const char* name;
        Format format;
        int side, pictures, noise_rows;
    };
    const ImportCase cases[] = {
        {"one 4096x4096 16-bit picture, flat", formats[1], 4096, 1, 0},
        {"one 4096x4096 8-bit picture, 1 MiB with noise", formats[0], 4096, 1, 42},
        {"995 pictures of 129x129, 8-bit", formats[0], 129, 995, 0},
    };
    for (const ImportCase& c : cases) {
        const QString picture = dir.filePath(QStringLiteral("picture.png"));
        // Exchange pictures are always flat, with noise only on the first noise_rows rows.
        if (!write_photo(picture, c.format, c.side, true, c.noise_rows)) return 1;
        QFile png(picture);
        png.open(QIODevice::ReadOnly);
        // Base64 makes the text 4/3 the size of the PNG, which is why this counts towards the 1
        // MiB file bound.
        const QByteArray text = png.readAll().toBase64();
        QByteArray slots, images;
        // Slots run from 1 to pictures + 5 and images are keyed from 6; for 995 pictures that
        // gives slots 1..1000 and images "6".."1000".
        for (int i = 0; i < c.pictures + 5; ++i) slots += (i ? ", " : "") + QByteArray::number(i + 1);
        for (int i = 0; i < c.pictures; ++i)
            images += (i ? ", \"" : "\"") + QByteArray::number(i + 6) + "\": \"" + text + '"';
        const QByteArray trv =
            R"({"type": "trelvo_full_profile", "profile_name": "Shared", "data": )"
            R"({"active_slots": [)" + slots + R"(], "keybinds": {"1": "1", "6": "6"}, )"
            R"("color": "#00FF00", "images": {)" + images + "}}}";
        const QString trv_path = dir.filePath(QStringLiteral("shared.trv"));
        QFile out(trv_path);
        out.open(QIODevice::WriteOnly);
        out.write(trv);
        out.close();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import"), trv_path});
        child.waitForFinished(300000);
        const QList<QByteArray> v = child.readAllStandardOutput().simplified().split(' ');
        // A negative succeeded_ms means the success message never appeared.
        if (child.exitCode() != 0 || v.size() != 5 || v[3].toDouble() < 0) {
            std::printf("%-48s did not succeed (%s)\n", c.name,
                        child.readAllStandardError().constData());
            status = 1;
            continue;
        }
        // The size is measured on the text itself, and files over 1 MiB are marked because they
        // fall outside the budget.
        std::printf("%-48s %5.0f KB  %14.0f ms  %10.0f ms  %8.0f ms  %11.0f ms  %4.2f s%s\n",
                    c.name, trv.size() / 1024.0, v[0].toDouble(), v[1].toDouble(),
                    v[2].toDouble(), v[3].toDouble(), v[4].toDouble(),
                    trv.size() > (1 << 20) ? "  (over 1 MiB: not a budget case)" : "");
    }
    std::printf("budgets: answering and every stall <= %.0f ms; CPU <= 2 s for a file of at most "
                "1 MiB\n",
                answer_budget_ms);
    return status;
}

}  // namespace
}  // namespace trelvo

int main(int argc, char** argv) {
    // Uses the offscreen platform unless the caller has already chosen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--one")
        return trelvo::measure_one(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && QByteArray(argv[1]) == "--import")
        return trelvo::measure_import(QString::fromLocal8Bit(argv[2]));
    // The parent needs no widgets, so a QCoreApplication is enough here; only the child processes
    // build a QApplication.
    QCoreApplication app(argc, argv);
    return trelvo::run();
}
