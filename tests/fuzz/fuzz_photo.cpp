// The studio's photo path: the bytes as a file chosen with "+ Add Photo", read through the
// bounded gate and decoded into RGBA. Beyond not crashing: whatever the file, the decode costs
// at most the photo budget of memory over what was in use before, and an accepted photo is
// RGBA within the pixel bound and came within the time bound.
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <chrono>

#include "fuzz_support.h"
#include "pictures/image_codec.h"
#include "png_crc_mutator.h"
#include "studio/layer.h"

TRELVO_PNG_CRC_MUTATOR

namespace {

// The studio's budget over idle for any photo, and for the decode of one under the sanitizers.
constexpr qint64 memory_budget_kib = 512 * 1024;
constexpr double time_budget_s = 30;

qint64 status_kib(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ')[0].toLongLong();
    return -1;
}

// The kernel's peak is brought down to the present use, so each input is measured alone.
void reset_peak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace trelvo;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    {
        QFile f(path);
        fuzz::require(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    reset_peak();
    const qint64 before_kib = status_kib("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    const std::optional<QImage> photo = load_photo(path);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fuzz::require(status_kib("VmHWM:") - before_kib <= memory_budget_kib);
    if (!photo) return 0;
    fuzz::require(seconds <= time_budget_s);
    fuzz::require(photo->format() == QImage::Format_RGBA8888);
    fuzz::require(qint64(photo->width()) * photo->height() <= max_photo_pixels);
    return 0;
}
