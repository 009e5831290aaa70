// The studio's preview work with five layers, one of them a 4000 × 3000 photo: slider moves
// (x, y, opacity) and scale sweeps through the real studio window on the offscreen platform,
// the same steps replayed with Pillow by studio_pillow.py in the same run, and the peak memory
// of the program with that photo open in the studio.
//
//   studio_bench [PILLOW_SCRIPT]
//
// Budgets: a move p50 <= 1 ms and >= 50x faster than Pillow; a scale change p50 <= 16 ms and
// >= 20x faster than Pillow's Lanczos. A scale change of the big photo is resized on a worker
// thread, so it is timed twice: the UI thread's part, and until the preview shows the new size.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "platform/fake/fake_window_effects.h"
#include "queued_pictures.h"
#include "studio/layer.h"
#include "studio/studio_window.h"
#include "ui/dialogs.h"
#include "ui/real_slider.h"

namespace trelvo {
namespace {

constexpr int photo_w = 4000, photo_h = 3000;
constexpr int our_move_steps = 2000, pillow_move_steps = 30;

/// A photo-like picture: smooth light and colour with fine detail, so that PNG and the
/// resampler both have real work.
QImage synthetic_photo(int w, int h, bool alpha) {
    QImage img(w, h, QImage::Format_RGBA8888);
    quint32 noise = 12345;
    for (int y = 0; y < h; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < w; ++x, p += 4) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 28);
            p[0] = uchar(std::clamp(x * 255 / w + n - 8, 0, 255));
            p[1] = uchar(std::clamp(y * 255 / h + n - 8, 0, 255));
            p[2] = uchar(((x / 40 + y / 40) % 2) ? 200 : 60);
            p[3] = alpha ? uchar(std::clamp(255 - (x + y) * 255 / (w + h), 0, 255)) : 255;
        }
    }
    return img;
}

struct Step {
    int layer;
    LayerProp prop;
    double value;
};

const char* prop_name(LayerProp p) {
    switch (p) {
        case LayerProp::X: return "x";
        case LayerProp::Y: return "y";
        case LayerProp::Scale: return "scale";
        case LayerProp::Opacity: return "opacity";
    }
    return "";
}

std::vector<Step> move_steps(int n) {
    std::vector<Step> steps;
    const LayerProp props[] = {LayerProp::X, LayerProp::Y, LayerProp::Opacity};
    for (int i = 0; i < n; ++i) {
        const LayerProp p = props[i % 3];
        const double v =
            p == LayerProp::Opacity ? 0.1 + (i * 7 % 90) / 100.0 : (i * 37 % 201) - 100 + 0.3;
        steps.push_back({i % 5, p, v});
    }
    return steps;
}

/// Up from 10 to 400 and back down, on the big photo.
std::vector<Step> scale_steps() {
    std::vector<Step> steps;
    for (int s = 10; s <= 400; s += 13) steps.push_back({0, LayerProp::Scale, s + 0.5});
    for (int s = 387; s >= 10; s -= 13) steps.push_back({0, LayerProp::Scale, s + 0.5});
    return steps;
}

/// "+ Add Photo" with the next queued file, until its layer has landed (it is read off the UI
/// thread).
void add_photo(StudioWindow& studio) {
    studio.studio_add_png();
    while (studio.loading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

struct Timings {
    std::vector<double> ui;     // the slider's handler on the UI thread
    std::vector<double> shown;  // until the preview shows the step's values
};

Timings run_ours(StudioWindow& studio, const std::vector<Step>& steps) {
    Timings t;
    const QStringList names = studio.layers().names();
    for (const Step& s : steps) {
        studio.change_active_layer(names[s.layer]);
        RealSlider* slider = studio.slider(s.prop);
        const int to = slider->position_of(s.value);
        const auto start = std::chrono::steady_clock::now();
        slider->setValue(to);
        t.ui.push_back(ms_since(start));
        while (studio.resizing()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        t.shown.push_back(ms_since(start));
    }
    return t;
}

QJsonArray plan_steps(const std::vector<Step>& steps, std::size_t n) {
    QJsonArray out;
    for (std::size_t i = 0; i < std::min(n, steps.size()); ++i)
        out.append(QJsonArray{steps[i].layer, prop_name(steps[i].prop), steps[i].value});
    return out;
}

std::vector<double> numbers(const QJsonValue& v) {
    std::vector<double> out;
    for (const QJsonValue& x : v.toArray()) out.push_back(x.toDouble());
    return out;
}

/// Peak and current memory of a fresh process holding the program with the photo in a studio.
int measure_memory(const QString& photo) {
    int argc = 1;
    char name[] = "studio_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ControlWindow root;
    auto dialogs = std::make_unique<QueuedPictures>();
    dialogs->files = {photo};
    QTemporaryDir dir;
    CrosshairApp crosshair(
        root, {std::make_unique<FakeWindowEffects>(), std::move(dialogs), dir.path(), dir.path()});
    root.show();
    crosshair.open_crosshair_studio(6);
    auto* studio = root.findChild<StudioWindow*>();
    add_photo(*studio);
    studio->studio_add_dot();
    studio->studio_add_cross();
    QCoreApplication::processEvents();
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM") || line.startsWith("VmRSS"))
            std::printf("%s\n", line.simplified().constData());
    return 0;
}

void report(const char* what, const std::vector<double>& ours, const std::vector<double>& pillow,
            double budget_ms, double budget_ratio) {
    const double p50 = percentile(ours, 0.5), p99 = percentile(ours, 0.99);
    const double ref = percentile(pillow, 0.5);
    std::printf(
        "%-22s ours p50 %8.3f ms  p99 %8.3f ms (%zu steps) | Pillow p50 %9.3f ms (%zu "
        "steps) | %6.1fx faster   budget p50 <= %g ms, >= %gx\n",
        what, p50, p99, ours.size(), ref, pillow.size(), ref / p50, budget_ms, budget_ratio);
}

int run(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString script = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QStringLiteral(TRELVO_BENCH_DIR "/studio_pillow.py");
    QTemporaryDir dir;
    const QString big = dir.filePath("photo_4000x3000.png");
    const QStringList files = {big, dir.filePath("wide.png"), dir.filePath("alpha.png"),
                               dir.filePath("dot.png"), dir.filePath("cross.png")};
    synthetic_photo(photo_w, photo_h, false).save(files[0], "PNG", 90);
    synthetic_photo(300, 100, false).save(files[1], "PNG");
    synthetic_photo(640, 480, true).save(files[2], "PNG");
    draw_dot(QColor("#00FF00")).save(files[3], "PNG");
    draw_cross(QColor("#00FF00")).save(files[4], "PNG");

    QueuedPictures dialogs;
    dialogs.files = {files.begin(), files.end()};
    StudioWindow studio(nullptr, 6, {dialogs, [] { return QColor("#00FF00"); }, {}});
    const auto add_start = std::chrono::steady_clock::now();
    add_photo(studio);
    const double add_ms = ms_since(add_start);
    for (int i = 1; i < 5; ++i) add_photo(studio);
    if (studio.layers().layers().size() != 5) {
        std::fprintf(stderr, "studio_bench: the layers did not load\n");
        return 1;
    }
    const std::vector<Step> moves = move_steps(our_move_steps), scales = scale_steps();
    const std::vector<double> our_moves = run_ours(studio, moves).shown;
    Timings our_scales;
    for (int round = 0; round < 3; ++round) {
        const Timings t = run_ours(studio, scales);
        our_scales.ui.insert(our_scales.ui.end(), t.ui.begin(), t.ui.end());
        our_scales.shown.insert(our_scales.shown.end(), t.shown.begin(), t.shown.end());
    }

    QJsonArray layer_files;
    for (const QString& f : files) layer_files.append(QJsonObject{{"path", f}});
    const QJsonObject plan{{"layers", layer_files},
                           {"runs", QJsonObject{{"moves", plan_steps(moves, pillow_move_steps)},
                                                {"scale", plan_steps(scales, scales.size())}}}};
    const QString plan_path = dir.filePath("plan.json");
    QFile plan_file(plan_path);
    plan_file.open(QIODevice::WriteOnly);
    plan_file.write(QJsonDocument(plan).toJson());
    plan_file.close();

    QProcess pillow;
    pillow.start(QStringLiteral("/usr/bin/python3"), {script, plan_path});
    if (!pillow.waitForFinished(600000) || pillow.exitCode() != 0) {
        std::fprintf(stderr, "studio_bench: Pillow run failed: %s\n",
                     pillow.readAllStandardError().constData());
        return 1;
    }
    const QJsonObject ref = QJsonDocument::fromJson(pillow.readAllStandardOutput()).object();

    std::printf(
        "five layers: a %dx%d photo, a 300x100 photo, a 640x480 photo with alpha, a dot "
        "and a cross\n",
        photo_w, photo_h);
    std::printf("adding the big photo (decode, first resize, first preview): %.0f ms\n", add_ms);
    report("move (x, y, opacity)", our_moves, numbers(ref["moves"]), 1, 50);
    report("scale, UI thread", our_scales.ui, numbers(ref["scale"]), 16, 20);
    report("scale, until shown", our_scales.shown, numbers(ref["scale"]), 16, 20);

    QProcess memory;
    memory.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), big});
    memory.waitForFinished(120000);
    std::printf("memory with the %dx%d photo open in the studio (one process, offscreen):\n%s",
                photo_w, photo_h, memory.readAllStandardOutput().constData());
    return 0;
}

}  // namespace
}  // namespace trelvo

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--memory")
        return trelvo::measure_memory(QString::fromLocal8Bit(argv[2]));
    return trelvo::run(argc, argv);
}
