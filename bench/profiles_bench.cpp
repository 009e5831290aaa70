// Saving and loading a configuration of 10 profiles with 10 custom 200 x 200 images each.
// Budget: a save (write-back of the current profile, the file's text, the atomic write)
// within 100 ms. And the start with N profiles: linear in N, shown as the ratio of the time
// per profile at 4N to that at N (1 is linear, 4 would be quadratic).
#include <benchmark/benchmark.h>

#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <ctime>

#include "pictures/image_codec.h"
#include "profiles/config_file.h"

namespace trelvo {
namespace {

constexpr int profile_count = 10;
constexpr int images_per_profile = 10;

// A studio-like crosshair: anti-aliased strokes with partial alpha and scattered noise, so
// that PNG has real work to do.
QImage crosshair_image(quint32 seed) {
    QImage image(200, 200, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    QRandomGenerator rng(seed);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromHsv(int(seed * 37 % 360), 255, 255, 200), 3 + seed % 4));
    painter.drawEllipse(QPoint(100, 100), 40 + int(seed % 40), 40 + int(seed % 40));
    painter.drawLine(100, 10, 100, 190);
    painter.drawLine(10, 100, 190, 100);
    painter.end();
    for (int i = 0; i < 4000; ++i) {
        image.setPixel(rng.bounded(200), rng.bounded(200), rng.generate());
    }
    return image;
}

LiveState live_with_images(quint32 seed) {
    LiveState live;
    for (int slot = 1; slot <= 5 + images_per_profile; ++slot) {
        live.active_slots.push_back(slot);
        live.keybinds.set(slot,
                          slot <= 9 ? std::optional<KeyName>(QString::number(slot)) : std::nullopt);
    }
    for (int i = 0; i < images_per_profile; ++i) {
        const QImage raw = crosshair_image(seed * 100 + quint32(i));
        live.custom_raw_images.set(6 + i, raw);
        live.custom_photos.set(6 + i, make_display_image(raw));
    }
    return live;
}

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath(config_file_name);
    ProfileTable table;
    QString current = QStringLiteral("Profile 1");
    LiveState live = live_with_images(1);

    Fixture() {
        for (int p = 1; p <= profile_count; ++p) {
            const LiveState other = p == 1 ? live : live_with_images(quint32(p));
            table.set(QStringLiteral("Profile %1").arg(p), record_from_live_state(other).value());
        }
        write_file_atomically(path, config_text(table, current));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// What the save button does once the player has confirmed.
void BM_SaveAllProfiles(benchmark::State& state) {
    Fixture& f = fixture();
    size_t bytes = 0;
    for (auto _ : state) {
        Result<Profile> record = record_from_live_state(f.live);
        if (!record) state.SkipWithError(qPrintable(record.error()));
        f.table.set(f.current, std::move(record.value()));
        const std::string text = config_text(f.table, f.current);
        if (write_file_atomically(f.path, text)) state.SkipWithError("write failed");
        bytes = text.size();
    }
    state.counters["file_MiB"] = double(bytes) / (1 << 20);
}
BENCHMARK(BM_SaveAllProfiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WriteBackCurrentProfile(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(record_from_live_state(f.live));
}
BENCHMARK(BM_WriteBackCurrentProfile)->Unit(benchmark::kMillisecond);

void BM_ConfigText(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(config_text(f.table, f.current));
}
BENCHMARK(BM_ConfigText)->Unit(benchmark::kMillisecond);

void BM_EncodeImage(benchmark::State& state) {
    const QImage image = crosshair_image(7);
    for (auto _ : state) benchmark::DoNotOptimize(encode_image(image));
}
BENCHMARK(BM_EncodeImage)->Unit(benchmark::kMillisecond);

// Start-up: parse the whole file and decode the current profile's images.
void BM_LoadStartState(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const StartState start = load_start_state(f.path);
        if (start.live.custom_raw_images.size() != images_per_profile) {
            state.SkipWithError("current profile not loaded");
        }
    }
}
BENCHMARK(BM_LoadStartState)->Unit(benchmark::kMillisecond);

// N profiles that all are refused (a colour of five digits), so that the start tries every
// one before it falls back to an empty "Default".
std::string refused_profiles_file(int n) {
    std::string text = R"({"current_profile": "P0", "profiles": {)";
    for (int i = 0; i < n; ++i) {
        text += (i ? ", " : "") + std::string(R"("P)") + std::to_string(i) +
                R"(": {"active_slots": [1, 2], "keybinds": {"1": "1"}, "color": "#00FF0", )"
                R"("images": {}})";
    }
    return text + "}}";
}

// CPU time of this thread: the machine is shared, and waiting for a core is not the start's
// own cost.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double seconds_to_start(const QString& path) {
    const double start = thread_seconds();
    const StartState state = load_start_state(path);
    benchmark::DoNotOptimize(state.profiles.size());
    return thread_seconds() - start;
}

void BM_StartIsLinearInProfiles(benchmark::State& state) {
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString small = dir.filePath("n.json"), large = dir.filePath("4n.json");
    write_file_atomically(small, refused_profiles_file(n));
    write_file_atomically(large, refused_profiles_file(4 * n));
    double per_small = 0, per_large = 0;
    for (auto _ : state) {
        per_small = seconds_to_start(small) / n;
        per_large = seconds_to_start(large) / (4 * n);
    }
    state.counters["us_per_profile_N"] = per_small * 1e6;
    state.counters["us_per_profile_4N"] = per_large * 1e6;
    state.counters["ratio_4N_to_N"] = per_large / per_small;
}
BENCHMARK(BM_StartIsLinearInProfiles)
    ->Arg(8000)
    ->Arg(25000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trelvo

BENCHMARK_MAIN();
