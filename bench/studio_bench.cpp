// The studio's preview work with five layers, one of them a 4000 × 3000 photo: slider moves
// (x, y, opacity) and scale sweeps through the real studio window on the offscreen platform,
// the same steps replayed with Pillow by studio_pillow.py in the same run (a naive pipeline
// that resizes every layer on every step, and a tuned one that resizes only the changed layer,
// reduced first), and the peak memory of the program with that photo open in the studio.
//
//   studio_bench [PILLOW_SCRIPT]
//
// A scale change of the big photo shows at once from its reduced copies, and its exact resize
// follows from a worker thread; it is timed on the UI thread, until the preview shows the new
// scale, and until the preview shows it exactly ("shows": the preview label holds the new
// picture; painting it, once a frame, is not timed, as Pillow shows nothing). Every figure is
// printed beside its budget, the ratios also in CPU time, which other programs on a shared
// machine change less than the time that passes.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "platform/fake/fake_window_effects.h"
#include "photo_like.h"
#include "source_tree.h"
#include "queued_pictures.h"
#include "studio/lanczos.h"
#include "studio/layer.h"
#include "studio/layer_stack.h"
#include "studio/studio_window.h"
#include "ui/dialogs.h"
#include "ui/real_slider.h"

namespace trelvo {
namespace {

constexpr int photo_w = 4000, photo_h = 3000;
constexpr int our_move_steps = 2000, pillow_move_steps = 30, tuned_move_steps = 300;

/// A photo-like picture, so that PNG and the resampler both have real work.
QImage synthetic_photo(int w, int h, bool alpha) {
    return photo_like(w, h, {.square = 40, .alpha_fall = alpha ? 255 : 0, .seed = 12345});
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

/// Runs the event loop, asleep between events, until done() holds; false after 60 s without.
template <class Done>
bool wait_for(Done done) {
    if (done()) return true;
    const auto start = std::chrono::steady_clock::now();
    QTimer tick;  // an event now and then, so that the deadline is looked at
    tick.start(100);
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

/// The CPU time of the calling thread, which other programs on the machine change less than
/// the time that passes.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

/// Whether the last preview showed layer index at the scale it has now.
bool shows_its_scale(const StudioWindow& studio, std::size_t index) {
    return studio.layers().shown_scale(index) == studio.layers().layers()[index].scale;
}

struct Timings {
    std::vector<double> ui;      // the slider's handler on the UI thread
    std::vector<double> ui_cpu;  // the same in CPU time
    std::vector<double> shown;   // until the preview shows the step's values
    std::vector<double> exact;   // until it shows them exactly
    void append(const Timings& t) {
        for (auto [to, from] : {std::pair{&ui, &t.ui}, std::pair{&ui_cpu, &t.ui_cpu},
                                std::pair{&shown, &t.shown}, std::pair{&exact, &t.exact}})
            to->insert(to->end(), from->begin(), from->end());
    }
};

Timings run_ours(StudioWindow& studio, const std::vector<Step>& steps) {
    Timings t;
    const QStringList names = studio.layers().names();
    for (const Step& s : steps) {
        studio.change_active_layer(names[s.layer]);
        RealSlider* slider = studio.slider(s.prop);
        const int to = slider->position_of(s.value);
        const std::size_t index = std::size_t(s.layer);
        const auto start = std::chrono::steady_clock::now();
        const double start_cpu = thread_cpu_ms();
        slider->setValue(to);
        t.ui_cpu.push_back(thread_cpu_ms() - start_cpu);
        t.ui.push_back(ms_since(start));
        if (!wait_for([&] { return shows_its_scale(studio, index); }))
            std::fprintf(stderr, "studio_bench: a step was never shown\n");
        t.shown.push_back(ms_since(start));
        if (!wait_for([&] { return !studio.resizing(); }))
            std::fprintf(stderr, "studio_bench: a resize never ended\n");
        t.exact.push_back(ms_since(start));
    }
    return t;
}

/// "+ Add Photo" with the next queued file (it is read off the UI thread): the time until its
/// layer first shows, and until it shows exactly with its reduced copies made.
std::pair<double, double> add_photo(StudioWindow& studio) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t before = studio.layers().layers().size();
    studio.studio_add_png();
    const bool landed = wait_for([&] {
        return studio.layers().layers().size() > before && shows_its_scale(studio, before);
    });
    const double shown = landed ? ms_since(start) : -1;
    wait_for([&] { return !studio.loading() && !studio.resizing(); });
    return {shown, ms_since(start)};
}

struct Drift {
    int worst = -1;  // in any channel
    std::size_t scales = 0;
};

/// The largest difference between the resize from the photo's reduced copies, which the
/// preview shows first, and the exact one, over the scales of the steps.
Drift approximation_error(const QImage& photo, const std::vector<Step>& steps) {
    const PreparedPicture prepared = LayerStack::prepare(photo);
    if (!prepared.copies) return {};
    std::vector<int> scales;
    for (const Step& s : steps) scales.push_back(int(s.value));
    std::sort(scales.begin(), scales.end());
    scales.erase(std::unique(scales.begin(), scales.end()), scales.end());
    int worst = 0;
    for (int scale : scales) {
        const QImage approximate = prepared.copies->resize(scale, QRect(0, 0, scale, scale));
        const QImage exact = lanczos3_resize(photo, scale, scale);
        for (int y = 0; y < scale; ++y) {
            const uchar* a = approximate.constScanLine(y);
            const uchar* e = exact.constScanLine(y);
            for (int x = 0; x < scale * 4; ++x) worst = std::max(worst, std::abs(a[x] - e[x]));
        }
    }
    return {worst, scales.size()};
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

/// A pipeline's times for one run of steps, as they passed and in CPU time.
struct Reference {
    std::vector<double> wall, cpu;
};

Reference pillow_run(const QJsonObject& ref, const char* pipeline, const char* run) {
    const QJsonValue times = ref[QLatin1String(pipeline)][QLatin1String(run)];
    return {numbers(times[QLatin1String("wall")]), numbers(times[QLatin1String("cpu")])};
}

void report(const char* what, const std::vector<double>& ours, double budget_p50,
            double budget_p99 = 0, const std::vector<double>& cpu = {}) {
    const double p50 = percentile(ours, 0.5), p99 = percentile(ours, 0.99);
    std::printf("%-22s ours p50 %8.3f ms  p99 %8.3f ms (%zu steps)", what, p50, p99, ours.size());
    if (!cpu.empty()) std::printf(", CPU p50 %.3f ms", percentile(cpu, 0.5));
    if (budget_p50 > 0) std::printf("   budget p50 <= %g ms", budget_p50);
    if (budget_p99 > 0) std::printf(", p99 <= %g ms", budget_p99);
    std::printf("\n");
}

/// Our p50 against Pillow's naive and tuned pipelines, as the times passed and in CPU time (our
/// steps' work is all on the UI thread, as Pillow's is on its one thread).
void compare(const std::vector<double>& ours, const std::vector<double>& ours_cpu,
             const QJsonObject& ref, const char* run) {
    const double p50 = percentile(ours, 0.5), cpu_p50 = percentile(ours_cpu, 0.5);
    const std::pair<const char*, double> pipelines[] = {{"naive", 50}, {"tuned", 5}};
    for (const auto& [name, budget] : pipelines) {
        const Reference pillow = pillow_run(ref, name, run);
        const double wall = percentile(pillow.wall, 0.5), cpu = percentile(pillow.cpu, 0.5);
        std::printf(
            "%-22s   Pillow %s p50 %9.3f ms, CPU %9.3f ms (%zu steps) | %7.1fx faster, "
            "%7.1fx in CPU time   budget >= %gx\n",
            "", name, wall, cpu, pillow.wall.size(), wall / p50, cpu / cpu_p50, budget);
    }
}

int run(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString script = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : trelvo::test::source_dir() + QStringLiteral("/bench/studio_pillow.py");
    QTemporaryDir dir;
    const QString big = dir.filePath("photo_4000x3000.png");
    const QStringList files = {big, dir.filePath("wide.png"), dir.filePath("alpha.png"),
                               dir.filePath("dot.png"), dir.filePath("cross.png")};
    const QImage photo = synthetic_photo(photo_w, photo_h, false);
    photo.save(files[0], "PNG", 90);
    synthetic_photo(300, 100, false).save(files[1], "PNG");
    synthetic_photo(640, 480, true).save(files[2], "PNG");
    draw_dot(QColor("#00FF00")).save(files[3], "PNG");
    draw_cross(QColor("#00FF00")).save(files[4], "PNG");

    // The file is read once here first, so that both runs find it in the page cache; and what
    // adding it costs, step by step.
    auto step_start = std::chrono::steady_clock::now();
    const bool decoded = load_photo(big).has_value();
    const double decode_ms = ms_since(step_start);
    step_start = std::chrono::steady_clock::now();
    const PreparedPicture first = LayerStack::first_look(photo);
    const double first_look_ms = ms_since(step_start);
    step_start = std::chrono::steady_clock::now();
    const bool copied = LayerStack::copies_of(photo) != nullptr;
    const double copies_ms = ms_since(step_start);

    QueuedPictures dialogs;
    dialogs.files = {files.begin(), files.end()};
    StudioWindow studio(nullptr, 6, {dialogs, [] { return QColor("#00FF00"); }, {}});
    const auto [add_shown_ms, add_exact_ms] = add_photo(studio);
    for (int i = 1; i < 5; ++i) add_photo(studio);
    if (!decoded || first.first_look.isNull() || !copied || studio.layers().layers().size() != 5) {
        std::fprintf(stderr, "studio_bench: the layers did not load\n");
        return 1;
    }
    const std::vector<Step> moves = move_steps(our_move_steps), scales = scale_steps();
    const Timings our_moves = run_ours(studio, moves);
    Timings our_scales;
    for (int round = 0; round < 3; ++round) our_scales.append(run_ours(studio, scales));

    QJsonArray layer_files;
    for (const QString& f : files) layer_files.append(QJsonObject{{"path", f}});
    const QJsonObject plan{
        {"layers", layer_files},
        {"runs", QJsonObject{{"moves", plan_steps(moves, pillow_move_steps)},
                             {"scale", plan_steps(scales, scales.size())}}},
        {"tuned_runs", QJsonObject{{"moves", plan_steps(moves, tuned_move_steps)},
                                   {"scale", plan_steps(scales, scales.size())}}}};
    const QString plan_path = dir.filePath("plan.json");
    QFile plan_file(plan_path);
    plan_file.open(QIODevice::WriteOnly);
    plan_file.write(QJsonDocument(plan).toJson());
    plan_file.close();

    QProcess pillow;
    pillow.start(QStringLiteral("/usr/bin/python3"), {script, plan_path});
    if (!pillow.waitForFinished(900000) || pillow.exitCode() != 0) {
        std::fprintf(stderr, "studio_bench: Pillow run failed: %s\n",
                     pillow.readAllStandardError().constData());
        return 1;
    }
    const QJsonObject ref = QJsonDocument::fromJson(pillow.readAllStandardOutput()).object();
    const Drift drift = approximation_error(photo, scales);

    std::printf(
        "five layers: a %dx%d photo, a 300x100 photo, a 640x480 photo with alpha, a dot "
        "and a cross\n",
        photo_w, photo_h);
    std::printf(
        "adding the big photo: first shown %.0f ms (budget <= 250 ms), exactly and with its "
        "reduced copies %.0f ms; alone, reading and decoding the file take %.0f ms, the first "
        "look %.0f ms, the reduced copies %.0f ms\n",
        add_shown_ms, add_exact_ms, decode_ms, first_look_ms, copies_ms);
    report("move (x, y, opacity)", our_moves.shown, 1, 0, our_moves.ui_cpu);
    compare(our_moves.shown, our_moves.ui_cpu, ref, "moves");
    report("scale, UI thread", our_scales.ui, 16, 0, our_scales.ui_cpu);
    report("scale, until shown", our_scales.shown, 16, 33);
    compare(our_scales.shown, our_scales.ui_cpu, ref, "scale");
    report("scale, until exact", our_scales.exact, 0);
    std::printf(
        "approximate scale vs exact: max difference %d in any channel over the sweep's %zu "
        "scales (budget <= 8)\n",
        drift.worst, drift.scales);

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
