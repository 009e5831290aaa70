// "+ Add Photo" with files that are not what they claim, and the largest photo accepted: each
// is refused, or read, without waiting for it and without memory beyond what its pixels need.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <atomic>
#include <functional>
#include <thread>

#include "app_harness.h"
#include "peak_memory.h"
#include "png_fixtures.h"
#include "studio/studio_window.h"

namespace trelvo::test {
namespace {

QString write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

/// A header of 2 × 1 pixels, then a text chunk that declares 2 GiB (less one byte, the most PNG
/// allows) and ends the file: 41 bytes.
QByteArray text_chunk_of_two_gib() {
    const QByteArray header = be32(2) + be32(1) + QByteArray("\x08\x06\0\0\0", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) + be32(0x7fffffffu) +
           QByteArray("tEXt");
}

/// Two grey pixels with alpha, 16 bits a channel: (200, 255) and (10, 100) in 8 bits.
QByteArray grey_alpha_16() {
    return png_file(2, 1, 16, 4, QByteArray("\0\xc8\xc8\xff\xff\x0a\x0a\x64\x64", 9));
}

/// The largest photo accepted, 8192 × 8192 at 16 bits a channel with alpha, streamed through
/// zlib row by row so that the fixture itself needs little memory. Pixel (x, y) is
/// (x mod 256, 40, 200, 255) in 8 bits, each 16-bit sample v·257.
QString write_largest_16_bit(const QString& path) {
    constexpr quint32 side = 8192;
    QByteArray zlib_data;
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 1), Z_OK);
    QByteArray row(1 + side * 8, '\0');
    for (quint32 x = 0; x < side; ++x) {
        const uchar v[4] = {uchar(x % 256), 40, 200, 255};
        for (int c = 0; c < 4; ++c) row[1 + x * 8 + c * 2] = row[2 + x * 8 + c * 2] = char(v[c]);
    }
    QByteArray out(1 << 20, '\0');
    for (quint32 y = 0; y <= side; ++y) {
        const bool last = y == side;
        z.next_in = reinterpret_cast<Bytef*>(last ? nullptr : row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            zlib_data.append(out.constData(), out.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    const QByteArray header = be32(side) + be32(side) + QByteArray("\x10\x06\0\0\0", 5);
    return write_file(path, QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) +
                                png_chunk("IDAT", zlib_data) + png_chunk("IEND", {}));
}

/// Notices a reader that opened the FIFO at path and waits for a writer: opening the write end
/// without blocking succeeds only then. Opening it also lets such a reader go on (to an empty
/// file), so a test that would hang fails instead.
class FifoWatch {
public:
    explicit FifoWatch(const QString& path)
        : thread_([this, name = QFile::encodeName(path)] {
              while (!stop_) {
                  const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      waited_ = true;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          }) {}
    ~FifoWatch() { stop(); }
    bool stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return waited_;
    }

private:
    std::atomic<bool> stop_{false}, waited_{false};
    std::thread thread_;
};

struct GateCase {
    const char* name;
    std::function<QString(const QDir&)> make;  // the file chosen in the dialog
    QSize added;                               // the photo layer's size, or empty for none
    QColor at_1_0 = {};                        // the added photo's pixel (1, 0)
    qint64 max_rise_mib = 64;                  // the peak over the memory in use before
};

const GateCase gate_cases[] = {
    {"text_chunk_declaring_2_gib",
     [](const QDir& d) { return write_file(d.filePath("text.png"), text_chunk_of_two_gib()); },
     {}},
    {"fifo",
     [](const QDir& d) {
         const QString path = d.filePath("pipe.png");
         EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         return path;
     },
     {}},
    {"folder",
     [](const QDir& d) {
         d.mkdir("folder.png");
         return d.filePath("folder.png");
     },
     {}},
    {"missing", [](const QDir& d) { return d.filePath("missing.png"); }, {}},
    {"grey_with_alpha_16_bits",
     [](const QDir& d) { return write_file(d.filePath("ga.png"), grey_alpha_16()); },
     {2, 1},
     QColor(10, 10, 10, 100)},
    // The photo budget: at most 512 MiB over what the program held before.
    {"largest_16_bit_rgba",
     [](const QDir& d) { return write_largest_16_bit(d.filePath("large.png")); },
     {8192, 8192},
     QColor(1, 40, 200),
     512},
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class PhotoGate : public testing::TestWithParam<GateCase> {};

TEST_P(PhotoGate, RefusesWhatIsNoPictureWithoutWaitingOrAllocating) {
    const GateCase& c = GetParam();
    AppHarness h;
    const QString path = c.make(QDir(h.dir.path()));
    h.app->open_crosshair_studio(6);
    QPointer<StudioWindow> s = h.app->studio_window();
    ASSERT_TRUE(s);
    QPushButton* add = nullptr;
    for (auto* b : s->findChildren<QPushButton*>())
        if (b->text() == "+ Add Photo") add = b;
    ASSERT_TRUE(add);

    const bool is_fifo =
        QFileInfo(path).exists() && !QFileInfo(path).isFile() && !QFileInfo(path).isDir();
    std::optional<FifoWatch> watch;
    if (is_fifo) watch.emplace(path);
    const PeakMemory peak;
    ASSERT_TRUE(peak.usable());
    h.dialogs->open_answers.push_back(path);
    add->click();
    QDeadlineTimer deadline(30000);
    while (s->loading() && !deadline.hasExpired()) QTest::qWait(5);
    EXPECT_FALSE(s->loading());
    if (watch) {
        EXPECT_FALSE(watch->stop()) << "the photo path waited for a writer";
    }
    EXPECT_LE(peak.rise_mib(), c.max_rise_mib)
        << "a file of " << QFileInfo(path).size() << " bytes";

    if (c.added.isEmpty()) {
        EXPECT_TRUE(s->layers().empty());
    } else {
        ASSERT_EQ(s->layers().layers().size(), 1u);
        const QImage& img = s->layers().layers()[0].img;
        EXPECT_EQ(img.size(), c.added);
        EXPECT_EQ(img.format(), QImage::Format_RGBA8888);
        EXPECT_EQ(img.pixelColor(1, 0), c.at_1_0);
    }
    EXPECT_TRUE(h.dialogs->errors.empty()) << "a refused photo shows no message";
}

INSTANTIATE_TEST_SUITE_P(Files, PhotoGate, testing::ValuesIn(gate_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelvo::test
